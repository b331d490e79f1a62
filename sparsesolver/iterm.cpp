// iterm: the per-iteration report of every iteration routine.
//
//   n       order (for the reduced-system methods: the black order)
//   a       scaled values; a(1..n) holds the square roots of the diagonal
//   u       the iterate the iteration started from
//   wk      n-long scratch vector (overwritten at print level 4 and above)
//   method  1 JCG, 2 JSI, 3 SOR, 4 SSORCG, 5 SSORSI, 6 RSCG, 7 RSSI
//
// Level 2 prints the table line (its heading at iteration 0), level 4 also
// the unscaled iterate.
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

void iterm(const State& st, int n, DVec a, DVec u, DVec wk, int method) {
  if (st.LEVEL < 2) return;
  const int iter = st.ITER;
  const double qtff = std::pow(st.QT, st.FF);
  switch (method) {
    case 2:
    case 7: {
      if (iter <= 0)
        out(st,
            "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',4X,'CONVERGENCE',7X,'PARAMETER CHANGE TEST',10X,'RHO'/' ITERATIONS',3X,'TEST ',11X,'LHS(QA)',7X,'RHS(QT**FF)'//)");
      int ip = iter - st.ITCHG;
      if (method == 7) ip *= 2;
      if (ip < 3)
        out(st, "(4X,I5,3X,D15.7,30X,D15.7)", iter, st.STOPVAL, st.RHO);
      else
        out(st, "(4X,I5,3X,5D15.7)", iter, st.STOPVAL, st.QA, qtff, st.RHO);
      break;
    }
    case 3:
      if (iter <= 0)
        out(st,
            "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',4X,'CONVERGENCE',6X,'CME ',9X,'OMEGA',7X,'SPECTRAL'/' ITERATIONS',3X,'TEST',38X,'RADIUS'//)");
      out(st, "(4X,I5,3X,4D14.7)", iter, st.STOPVAL, st.CME, st.OMEGA, st.SPECR);
      break;
    case 4:
      if (iter <= 0)
        out(st,
            "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',4X,'CONVERGENCE',3X,' SPECTRAL',6X,'S-PRIME',9X,'RHO',10X,'GAMMA'/' ITERATIONS',3X,'TEST ',10X,'RADIUS'//)");
      out(st, "(4X,I5,3X,5D14.7)", iter, st.STOPVAL, st.SPECR, st.SPRIME, st.RHO, st.GAMMA);
      break;
    case 5: {
      if (iter <= 0)
        out(st,
            "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',4X,'CONVERGENCE',7X,'PARAMETER CHANGE TEST',10X,'RHO',12X,'GAMMA'/' ITERATIONS',3X,'TEST ',11X,'LHS(QA)',7X,'RHS(QT**FF)'//)");
      const int ip = iter - st.ITCHG;
      if (ip < 3)
        out(st, "(4X,I5,3X,D15.7,30X,2D15.7)", iter, st.STOPVAL, st.RHO, st.GAMMA);
      else
        out(st, "(4X,I5,3X,5D15.7)", iter, st.STOPVAL, st.QA, qtff, st.RHO, st.GAMMA);
      break;
    }
    default:  // 1, 6 and any other code
      if (iter <= 0)
        out(st,
            "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',5X,'CONVERGENCE',7X,'CME ',11X,'RHO',12X,'GAMMA'/' ITERATIONS',4X,'TEST '//)");
      out(st, "(4X,I5,3X,4D15.7)", iter, st.STOPVAL, st.CME, st.RHO, st.GAMMA);
      break;
  }
  if (st.LEVEL < 4) return;

  if (method == 6 || method == 7)
    out(st, "('0',2X,'ESTIMATE OF SOLUTION AT BLACK POINTS ','AT ITERATION ',I5)", iter);
  else
    out(st, "('0',2X,'ESTIMATE OF SOLUTION AT ITERATION ',I5)", iter);
  for (int i = 1; i <= n; ++i) wk(i) = u(i) / a(i);
  rt::OutFile& con = rt::console();
  rt::RecordWriter w(con.buffer(), "(2X,5(2X,D20.13))");
  for (int i = 1; i <= n; ++i) w.put(wk(i));
  w.finish();
  con.commit();
  out(st, "(//)");
}

}  // namespace zodude
