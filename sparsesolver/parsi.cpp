// The adaptive procedure of the Chebyshev semi-iterative methods.
//
// The methods select their variant by a class number: 1 Jacobi, 2 reduced
// system, 3 SSOR; any other value counts as 1.
//
//   parsi(c1, c2, c3, class)   coefficients of the next recurrence step:
//                              new = c1 pseudo-residual + c2 current
//                                    + c3 previous iterate
//   tstchg(class)              true when the parameters should change
//   cheby(qa, qt, r, p, e1, e2)  solution of the Chebyshev equation
//   chgsi(numerator, class)    new estimate and restart of the recurrence
//   si_step(n, fresh, d, u, u1, class)   the next iterate u1 from u and its
//                              pseudo-residual d: u + GAMMA d at a fresh
//                              start, else the recurrence of parsi
#include <algorithm>
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

void parsi(State& st, double& c1, double& c2, double& c3, int ibmth) {
  const int ip = st.ITER - st.ITCHG;
  if (ip == 0) {
    if (ibmth == 2) {
      const double e = st.CME * st.CME;
      st.GAMMA = 2.0 / (2.0 - e);
      st.SIGMA = e / (2.0 - e);
      const double root = std::sqrt(std::fabs(1.0 - e));
      st.RATEFAC = (1.0 - root) / (1.0 + root);
    } else if (ibmth == 3) {
      st.SIGMA = st.SPECR / (2.0 - st.SPECR);
      st.GAMMA = 2.0 / (2.0 - st.SPECR);
      const double root = std::sqrt(std::fabs(1.0 - st.SIGMA * st.SIGMA));
      st.RATEFAC = (1.0 - root) / (1.0 + root);
    } else {
      if (st.CASEII) st.SME = -st.CME;
      st.GAMMA = 2.0 / (2.0 - st.CME - st.SME);
      st.SIGMA = (st.CME - st.SME) / (2.0 - st.CME - st.SME);
    }
    st.RHO = 1.0;
    c1 = st.GAMMA;
    c2 = 1.0;
    c3 = 0.0;
    return;
  }
  if (ip == 1)
    st.RHO = 1.0 / (1.0 - st.SIGMA * st.SIGMA * 0.5);
  else
    st.RHO = 1.0 / (1.0 - st.SIGMA * st.SIGMA * st.RHO * 0.25);
  c1 = st.RHO * st.GAMMA;
  c2 = st.RHO;
  c3 = 1.0 - st.RHO;
}

bool tstchg(State& st, int ibmth) {
  int ip = st.ITER - st.ITCHG;
  if (ibmth == 2) ip *= 2;
  if (st.ITER == 0) return true;
  if (ip < 3) return false;
  st.QA = std::sqrt(std::fabs(st.PSRES_NEW / st.PSRES_OLD));
  const double rp = ipow(st.RATEFAC, ip);
  st.QT = 2.0 * std::sqrt(std::fabs(rp)) / (1.0 + rp);
  if (st.QA >= 1.0) return false;
  if (st.QA < std::pow(st.QT, st.FF)) return false;
  return true;
}

double cheby(double qa, double qt, double rrr, int ip, double cme, double sme) {
  // The exponent 1/p is a single-precision quotient.
  const double exponent = static_cast<double>(1.0F / static_cast<float>(ip));
  const double base = (1.0 + ipow(rrr, ip)) * (qa + std::sqrt(std::fabs(qa * qa - qt * qt))) / 2.0;
  const double x = std::pow(base, exponent);
  return 0.5 * (cme + sme + (x + rrr / x) / (1.0 + rrr) * (2.0 - cme - sme));
}

namespace {

void report_cme_too_large(const State& st) {
  if (st.LEVEL >= 2)
    out(st,
        "(/10X,'ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   '/15X,'MATRIX (CME) TOO LARGE'/10X,'ADAPTIVE PROCEDURE TURNED OFF AT ITERATION ',I5/10X,'FINAL ESTIMATE OF MAXIMUM EIGENVALUE =',D15.7/)",
        st.ITER, st.CME);
}

}  // namespace

void chgsi(State& st, double dtnrm, int ibmth) {
  double zm1 = 0.0;
  double zm2 = 0.0;
  if (ibmth == 3) {
    if (st.SPECR == 0.0) st.SPECR = 0.171572875;
    if (st.ITER == 0) {
      st.SPRIME = st.SPECR;
      zm1 = st.SPECR;
    } else {
      zm1 = cheby(st.QA, st.QT, st.RATEFAC, st.ITER - st.ITCHG, st.SPECR, 0.0);
    }
    zm2 = dtnrm / st.PSRES_NEW;
    if (st.ADAPT) {
      st.SPRIME = std::max({zm1, zm2, st.SPRIME});
      return;
    }
    st.PSRES_OLD = st.PSRES_NEW;
    st.ITCHG = st.ITER + 1;
    st.SPECR = std::max({zm1, zm2, st.SPECR});
    if (st.LEVEL >= 2)
      out(st,
          "(/30X,'PARAMETERS WERE CHANGED AT ITERATION NO.',I5/35X,'SOLUTION TO CHEBYSHEV EQN.       =',D15.7/35X,'SOLUTION TO RAYLEIGH QUOTIENT    =',D15.7/35X,'NEW ESTIMATE FOR CME             =',D15.7/35X,'NEW ESTIMATE FOR SPECTRAL RADIUS =',D15.7/)",
          st.ITER, zm1, zm2, st.CME, st.SPECR);
    return;
  }

  double cmold = 0.0;
  if (ibmth == 2) {
    zm1 = st.ITER == 0 ? st.CME : cheby(st.QA, st.QT, st.RATEFAC, 2 * (st.ITER - st.ITCHG), 0.0, 0.0);
    zm2 = std::sqrt(std::fabs(dtnrm / st.PSRES_NEW));
    cmold = std::max({zm1, zm2, st.CME});
    if (cmold >= 1.0) {
      st.ADAPT = false;
      report_cme_too_large(st);
      return;
    }
    st.CME = cmold;
    st.ITCHG = st.ITER;
    const double e = cmold * cmold;
    st.SIGMA = e / (2.0 - e);
    st.GAMMA = 2.0 / (2.0 - e);
    const double root = std::sqrt(std::fabs(1.0 - e));
    st.RATEFAC = (1.0 - root) / (1.0 + root);
  } else {
    zm1 = st.ITER == 0 ? st.CME : cheby(st.QA, st.QT, st.RATEFAC, st.ITER - st.ITCHG, st.CME, st.SME);
    zm2 = dtnrm / st.PSRES_NEW;
    cmold = std::max({zm1, zm2, st.CME});
    if (cmold >= 1.0) {
      st.ADAPT = false;
      report_cme_too_large(st);
      return;
    }
    st.CME = cmold;
    if (st.CASEII) st.SME = -cmold;
    st.ITCHG = st.ITER;
    st.SIGMA = (st.CME - st.SME) / (2.0 - st.CME - st.SME);
    st.GAMMA = 2.0 / (2.0 - st.CME - st.SME);
    const double root = std::sqrt(std::fabs(1.0 - st.SIGMA * st.SIGMA));
    st.RATEFAC = (1.0 - root) / (1.0 + root);
  }
  st.PSRES_OLD = st.PSRES_NEW;
  st.RHO = 1.0;
  if (st.LEVEL >= 2)
    out(st,
        "(/30X,'PARAMETERS WERE CHANGED AT ITERATION NO.',I5/35X,'SOLUTION TO CHEBYSHEV EQN.       =',D15.7/35X,'SOLUTION TO RAYLEIGH QUOTIENT    =',D15.7/35X,'NEW ESTIMATE FOR CME             =',D15.7/35X,'NEW ESTIMATE FOR GAMMA           =',D15.7/35X,'NEW ESTIMATE FOR SPECTRAL RADIUS =',D15.7/)",
        st.ITER, zm1, zm2, st.CME, st.GAMMA, st.CME);
}

void si_step(State& st, int n, bool fresh_start, DVec d, DVec u, DVec u1, int ibmth) {
  if (fresh_start) {
    dcopy(n, u.p, u1.p);
    daxpy(n, st.GAMMA, d.p, u1.p);
    return;
  }
  double c1 = 0.0;
  double c2 = 0.0;
  double c3 = 0.0;
  parsi(st, c1, c2, c3, ibmth);
  sum3(n, c1, d, c2, u, c3, u1);
}

}  // namespace zodude
