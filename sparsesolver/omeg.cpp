// Relaxation-factor estimation of the symmetric SOR methods.
//
// Model: for the unit-diagonal scaled matrix the Jacobi matrix B = L + U has
// largest eigenvalue estimate CME and L U has spectral radius estimate BETAB;
// from them follow the OMEGA that minimises the SSOR spectral radius and that
// radius SPECR.  When CME reaches 4 BETAB the limiting factor OMEGA-STAR =
// 2 / (1 + sqrt(1 - 4 BETAB)) is taken and adaptation ends.
//
// omeg never takes a factor of 2 or more: the estimates give one when
// BETAB is stuck at its floor 1/4 while CME has crept up to 1 (the
// Chebyshev estimate overshoots on a badly estimated BETAB), and with it
// SPECR = 1.  Then OMEGA and SPECR stay as in use (CME keeps its new
// estimate) and the adaptation ends (ADAPT and PARTAD false), as at
// OMEGA-STAR: the solve goes on with a factor below 2 and the SPECR that
// was estimated for it.  (omgstr's OMEGA-STAR is below 2 for every
// BETAB < 1/4.)
//
//   omeg(numerator, flag)  new CME (flag other than 1), OMEGA and SPECR
//   omgstr(method)         switch to OMEGA-STAR when it converges as fast
//   omgchg()               whether OMEGA should change (symmetric SOR with
//                          conjugate gradients)
//   pbeta(n, ia, ja, a, v, w1, w2)  (v, L U v), w1 and w2 scratch
//   ssor_renew(n, ia, ja, a, d, w1, w2)  a renewal from the pseudo-residual
//                          d: BETAB from (d, L U d) / PSRES_SQ (while
//                          BETADT), then omeg with the Rayleigh numerator
//                          of d (|B d|^2 with ICASE = 2); w1, w2 scratch
//   ssor_start(n, ia, ja, a, w1, w2, w3)  the adaptive start of the
//                          symmetric SOR drivers: BETAB from (1, L U 1) / n
//                          (while BETADT), then OMEGA and SPECR from CME
//                          and BETAB; w1 .. w3 scratch
#include <algorithm>
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

// A factor of 2 or more (or none at all) from the estimates: the sweeps
// would not converge and SPECR = OMEGA - 1 = 1 would void the stopping
// test.  OMEGA and SPECR stay as in use and the adaptation ends.
void keep_factor(State& st) {
  st.ADAPT = false;
  st.PARTAD = false;
}

}  // namespace

void omeg(State& st, double dnrm, int iflag) {
  double zm1 = 0.0;
  double zm2 = 0.0;
  if (iflag != 1) {
    const double om = st.OMEGA;
    zm1 = ((1.0 - st.SPRIME) * (1.0 + st.BETAB * (om * om)) - om * (2.0 - om)) / (om * (om - 1.0 - st.SPRIME));
    zm2 = st.CASEII ? std::sqrt(std::fabs(dnrm / st.PSRES_SQ)) : dnrm / st.PSRES_SQ;
    st.CME = std::max({st.CME, zm1, zm2});
  }
  st.ITCHG = st.ITER + 1;
  st.PSRES_OLD = st.PSRES_NEW;

  if (st.CME >= 4.0 * st.BETAB) {
    const double omega = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - 4.0 * st.BETAB)));
    if (omega < 2.0) {
      st.OMEGA = omega;
      st.CME = 2.0 * std::sqrt(std::fabs(st.BETAB));
      st.SPECR = st.OMEGA - 1.0;
      st.ADAPT = false;
      st.PARTAD = false;
    } else {
      keep_factor(st);
    }
  } else {
    const double t = std::sqrt(std::fabs(1.0 - 2.0 * st.CME + 4.0 * st.BETAB));
    const double omega = std::max(2.0 / (1.0 + t), 1.0);
    if (omega < 2.0) {
      st.OMEGA = omega;
      const double q = (1.0 - st.CME) / t;
      st.SPECR = (1.0 - q) / (1.0 + q);
      if (std::fabs(st.OMEGA - 1.0) < st.DRELPR) st.SPECR = 0.0;
    } else {
      keep_factor(st);
    }
  }
  if (st.LEVEL >= 2)
    out(st,
        "(/30X,'PARAMETERS WERE CHANGED AT ITERATION NO.',I5/35X,'NEW ESTIMATE OF BETAB            =',D15.7/35X,'SOLUTION TO CHEBYSHEV EQN.       =',D15.7/35X,'SOLUTION TO RAYLEIGH QUOTIENT    =',D15.7/35X,'NEW ESTIMATE FOR CME             =',D15.7/35X,'NEW ESTIMATE FOR OMEGA           =',D15.7/35X,'NEW ESTIMATE FOR SPECTRAL RADIUS =',D15.7/)",
        st.ITER, st.BETAB, zm1, zm2, st.CME, st.OMEGA, st.SPECR);
}

namespace {

// log |(1 - sqrt|1 - x|) / (1 + sqrt|1 - x|)|
double log_rate(double x) {
  const double root = std::sqrt(std::fabs(1.0 - x));
  return std::log(std::fabs((1.0 - root) / (1.0 + root)));
}

}  // namespace

bool omgstr(State& st, int /*ind*/) {
  if (st.BETAB >= 0.25 || !st.ADAPT) return false;
  const double omstar = 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - 4.0 * st.BETAB)));
  const double sstar = omstar - 1.0;
  if (omstar > 1.0 && st.SPECR > 0.0) {
    const double r1 = log_rate(sstar);
    const double r2 = log_rate(st.SPECR);
    if (st.FF > r1 / r2) return false;
  }
  st.SPECR = sstar;
  st.OMEGA = omstar;
  st.ADAPT = false;
  st.PARTAD = false;
  st.CME = 2.0 * std::sqrt(std::fabs(st.BETAB));
  const double v = std::sqrt(std::fabs(st.SPECR));
  const double f = (1.0 - v) / (1.0 + v);
  st.RATEFAC = f * f;
  st.GAMMA = 2.0 / (2.0 - st.SPECR);
  st.SIGMA = st.SPECR / (2.0 - st.SPECR);
  st.RHO = 1.0;
  st.ITCHG = st.ITER + 1;
  st.PSRES_OLD = st.PSRES_NEW;
  if (st.LEVEL >= 2)
    out(st,
        "(/30X,'OMEGA-STAR, AN ALTERNATE ESTIMATE OF',' OMEGA, WAS CHOSEN AT ITERATION',I5/35X,'NEW ESTIMATE FOR CME             =',D15.7/35X,'NEW ESTIMATE FOR OMEGA           =',D15.7/35X,'NEW ESTIMATE FOR SPECTRAL RADIUS =',D15.7/)",
        st.ITER, st.CME, st.OMEGA, st.SPECR);
  return true;
}

bool omgchg(const State& st) {
  if (st.ITER - st.ITCHG <= 2) return false;
  if (st.SPECR == 0.0) return true;
  if (st.SPECR >= st.SPRIME) return false;
  const double b = std::sqrt(std::fabs(1.0 - st.SPECR));
  const double e = std::sqrt(std::fabs(1.0 - st.SPECR / st.SPRIME));
  const double x = std::log(std::fabs(((1.0 - b) / (1.0 + b)) / ((1.0 - e) / (1.0 + e))));
  const double y = log_rate(st.SPRIME);
  return x / y < st.FF;
}

double pbeta(const State& st, int n, IVec ia, IVec ja, DVec a, DVec v, DVec w1, DVec w2) {
  if (n <= 0) return 0.0;
  double result = 0.0;
  if (st.ISYM == 0) {
    // |U v|^2, which equals (v, L U v) for a symmetric matrix.
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      const int jend = ia(i + 1) - 1;
      for (int j = ia(i); j <= jend; ++j) sum -= a(j) * v(ja(j));
      result += sum * sum;
    }
    return result;
  }

  // w1 takes U v row by row in place of v, so that the columns below the
  // diagonal already read U v when w2 = L (U v) is formed.
  for (int i = 1; i <= n; ++i) w1(i) = v(i);
  {
    double sum = 0.0;
    const int jend = ia(2) - 1;
    for (int j = ia(1); j <= jend; ++j) sum -= a(j) * w1(ja(j));
    w1(1) = sum;
    w2(1) = 0.0;
  }
  for (int i = 2; i <= n - 1; ++i) {
    double upper = 0.0;
    double lower = 0.0;
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) {
      const int col = ja(j);
      if (col > i)
        upper -= a(j) * w1(col);
      else
        lower -= a(j) * w1(col);
    }
    w1(i) = upper;
    w2(i) = lower;
  }
  {
    double sum = 0.0;
    const int jend = ia(n + 1) - 1;
    for (int j = ia(n); j <= jend; ++j) sum -= a(j) * w1(ja(j));
    w2(n) = sum;
  }
  for (int i = 1; i <= n; ++i) result += v(i) * w2(i);
  return result;
}

void ssor_renew(State& st, int n, IVec ia, IVec ja, DVec a, DVec d, DVec w1, DVec w2) {
  if (st.BETADT) st.BETAB = std::max({st.BETAB, 0.25, pbeta(st, n, ia, ja, a, d, w1, w2) / st.PSRES_SQ});
  double numerator = 0.0;
  if (st.CASEII) {
    vfill(n, w1, 0.0);
    pjac(st, n, ia, ja, a, d, w1);
    numerator = ddot(n, w1.p, w1.p);
  } else {
    numerator = pvtbv(st, n, ia, ja, a, d);
  }
  omeg(st, numerator, 3);
}

void ssor_start(State& st, int n, IVec ia, IVec ja, DVec a, DVec w1, DVec w2, DVec w3) {
  if (!st.ADAPT) return;
  if (st.BETADT) {
    vfill(n, w1, 1.0);
    // The order enters as a single-precision count.
    const double b = pbeta(st, n, ia, ja, a, w1, w2, w3) / static_cast<double>(static_cast<float>(n));
    st.BETAB = std::max({st.BETAB, 0.25, b});
  }
  omeg(st, 0.0, 1);
  st.ITCHG = 0;
}

}  // namespace zodude
