// dfault: default parameters of the package; echout: the parameter intake
// that every driver runs first; the package's state record.
//
//   iparm  12 integer parameters (out): ITMAX, LEVEL, IRESET, NOUT, ISYM,
//          IADAPT, ICASE, NWKSP, NB, IREMOVE, ITIME, IDGTS
//   rparm  12 real parameters (out): ZETA, CME, SME, FF, OMEGA, SPECR, BETAB,
//          TOL, TIME1, TIME2, DIGIT1, DIGIT2
#include "sparsesolver/package.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

State& package_state() {
  static State state;
  return state;
}

void dfault(int* iparm, double* rparm) {
  State& st = package_state();
  // The machine-precision constant is a single-precision literal.
  st.DRELPR = static_cast<double>(1.0e-15F);

  iparm[0] = 100;  // ITMAX
  iparm[1] = 0;    // LEVEL
  iparm[2] = 0;    // IRESET
  iparm[3] = 6;    // NOUT
  iparm[4] = 0;    // ISYM
  iparm[5] = 1;    // IADAPT
  iparm[6] = 1;    // ICASE
  iparm[7] = 0;    // NWKSP
  iparm[8] = -1;   // NB
  iparm[9] = 0;    // IREMOVE
  iparm[10] = 0;   // ITIME
  iparm[11] = 0;   // IDGTS

  rparm[0] = 5.0e-6;            // ZETA
  rparm[1] = 0.0;               // CME
  rparm[2] = 0.0;               // SME
  rparm[3] = 0.75;              // FF
  rparm[4] = 1.0;               // OMEGA
  rparm[5] = 0.0;               // SPECR
  rparm[6] = 0.25;              // BETAB
  rparm[7] = 100.0 * st.DRELPR; // TOL
  rparm[8] = 0.0;               // TIME1
  rparm[9] = 0.0;               // TIME2
  rparm[10] = 0.0;              // DIGIT1
  rparm[11] = 0.0;              // DIGIT2
}

// Takes the caller's parameters into the state and clears the iteration
// slots.  DRELPR and NOUT are left alone.  The method code selects nothing
// here; it is part of the common calling form of the intake.
void echout(State& st, const int* iparm, const double* rparm, int /*method*/) {
  st.ZETA = rparm[0];
  st.CME = rparm[1];
  st.FF = rparm[3];
  st.OMEGA = rparm[4];
  st.SPECR = rparm[5];
  st.BETAB = rparm[6];
  st.ITMAX = iparm[0];
  st.LEVEL = iparm[1];
  st.ISYM = iparm[4];

  const int iadapt = iparm[5];
  st.ADAPT = iadapt == 1 || iadapt == 3;
  st.BETADT = iadapt == 1;
  st.PARTAD = iadapt == 2;
  st.CASEII = iparm[6] == 2;

  if (st.CASEII) {
    st.SME = -st.CME;
  } else {
    st.SME = rparm[2];
    if (st.SME == 0.0) st.SME = -1.0;
  }
  st.SPRIME = st.SME;

  st.ITER = 0;
  st.ITCHG = 0;
  st.CONVERGED = false;
  st.PSRES_SQ = 0.0;
  st.PSRES_NEW = 0.0;
  st.PSRES_OLD = 0.0;
  st.GAMMA = 0.0;
  st.QA = 0.0;
  st.QT = 0.0;
  st.RHO = 0.0;
  st.RATEFAC = 0.0;
  st.SIGMA = 0.0;
  st.STOPVAL = 0.0;
  st.UNORM_SQ = 0.0;
}

double ipow(double x, int p) {
  const bool invert = p < 0;
  unsigned int e = invert ? 0U - static_cast<unsigned int>(p) : static_cast<unsigned int>(p);
  double result = 1.0;
  while (e != 0U) {
    if ((e & 1U) != 0U) result *= x;
    e >>= 1U;
    if (e != 0U) x *= x;
  }
  return invert ? 1.0 / result : result;
}

}  // namespace zodude
