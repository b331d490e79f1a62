// echall: parameter intake with the echo of the parameters and, at print
// level 5 and above, of the whole system.
//
//   n, ia, ja, a, rhs   the system as the caller passed it
//   iparm, rparm        the caller's parameter arrays
//   icall               1 at the start of a driver (intake, then the echo of
//                       the initial parameters), other values at its end
//                       (echo of the final parameters)
//
// The echo shows LEVEL, NOUT, ISYM and ZETA .. BETAB as the state holds them
// and every other slot from the arrays.
#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

template <class T>
void write_array(std::string_view layout, int count, Vec<T> v) {
  if (count < 0) return;
  rt::OutFile& con = rt::console();
  rt::RecordWriter w(con.buffer(), layout);
  for (int i = 1; i <= count; ++i) w.put(v(i));
  w.finish();
  con.commit();
}

}  // namespace

void echall(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, const int* iparm, const double* rparm,
            int icall) {
  if (icall == 1) {
    echout(st, iparm, rparm, 0);
    // The system is echoed only for an order that can be read: N < 0 has
    // no row starts.
    if (st.LEVEL >= 5 && n >= 0) {
      const int nzro = ia(n + 1) - 1;
      out(st, "(///30X,'THE LINEAR SYSTEM IS AS FOLLOWS')");
      out(st, "(/2X,'IA ARRAY')");
      write_array("(2X,10(2X,I8))", n + 1, ia);
      out(st, "(/2X,'JA ARRAY')");
      write_array("(2X,10(2X,I8))", nzro, ja);
      out(st, "(/2X,' A ARRAY')");
      write_array("(2X,5(2X,D20.13))", nzro, a);
      out(st, "(/2X,'RHS ARRAY')");
      write_array("(2X,5(2X,D20.13))", n, rhs);
    }
    out(st, "(///30X,'INITIAL ITERATIVE PARAMETERS')");
  } else {
    out(st, "(///30X,'FINAL ITERATIVE PARAMETERS')");
  }
  out(st,
      "(35X,'IPARM(1)  =',I15,4X,'(ITMAX)'/35X,'IPARM(2)  =',I15,4X,'(LEVEL) '/35X,'IPARM(3)  =',I15,4X,'(IRESET)'/35X,'IPARM(4)  =',I15,4X,'(NOUT)  '/35X,'IPARM(5)  =',I15,4X,'(ISYM)  '/35X,'IPARM(6)  =',I15,4X,'(IADAPT)')",
      iparm[0], st.LEVEL, iparm[2], st.NOUT, st.ISYM, iparm[5]);
  out(st,
      "(35X,'IPARM(7)  =',I15,4X,'(ICASE)'/35X,'IPARM(8)  =',I15,4X,'(NWKSP)'/35X,'IPARM(9)  =',I15,4X,'(NB)    '/35X,'IPARM(10) =',I15,4X,'(IREMOVE)'/35X,'IPARM(11) =',I15,4X,'(ITIME)'/35X,'IPARM(12) =',I15,4X,'(IDGTS)')",
      iparm[6], iparm[7], iparm[8], iparm[9], iparm[10], iparm[11]);
  out(st,
      "(35X,'RPARM(1)  =',D15.8,4X,'(ZETA)  '/35X,'RPARM(2)  =',D15.8,4X,'(CME)   '/35X,'RPARM(3)  =',D15.8,4X,'(SME)   '/35X,'RPARM(4)  =',D15.8,4X,'(FF)    '/35X,'RPARM(5)  =',D15.8,4X,'(OMEGA) '/35X,'RPARM(6)  =',D15.8,4X,'(SPECR) ')",
      st.ZETA, st.CME, st.SME, st.FF, st.OMEGA, st.SPECR);
  out(st,
      "(35X,'RPARM(7)  =',D15.8,4X,'(BETAB) '/35X,'RPARM(8)  =',D15.8,4X,'(TOL)'/35X,'RPARM(9)  =',D15.8,4X,'(TIME1)'/35X,'RPARM(10) =',D15.8,4X,'(TIME2)'/35X,'RPARM(11) =',D15.8,4X,'(DIGIT1)'/35X,'RPARM(12) =',D15.8,4X,'(DIGIT2)')",
      st.BETAB, rparm[7], rparm[8], rparm[9], rparm[10], rparm[11]);
}

}  // namespace zodude
