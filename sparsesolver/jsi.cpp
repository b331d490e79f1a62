// jsi: the Jacobi method with Chebyshev semi-iteration (method 2); itjsi:
// one of its iterations; chgsme: the change of the smallest-eigenvalue
// estimate.
//
// jsi takes the arguments of every driver (see zodude.hpp).  After the
// scaling the Jacobi matrix is G = I - A; the semi-iteration needs CME and
// SME, estimates of its largest and smallest eigenvalues.  While adaptive,
// CME is re-estimated by the semi-iterative procedure whenever its change
// test fires, and (unless ICASE = 2 ties SME to -CME) SME is lowered when
// the pseudo-residual grows although the convergence factor says it should
// not.  WORK needs 2n reals: WORK(1..n) the second solution vector,
// WORK(n+1..2n) the pseudo-residual.  IWORK needs 3n integers with
// red-black ordering (IPARM(9) >= 0) and n with row removal.
//
// itjsi(n, ia, ja, a, rhs, u, u1, d, icnt)
//   n, ia, ja, a, rhs  the scaled system
//   u       the solution after ITER iterations (in)
//   u1      the solution after ITER-1 iterations (in); the new one (out)
//   d       the pseudo-residual of u (out)
//   icnt    iterations since the last change of SME in which the SME test
//           found a growing pseudo-residual (set to 0 at ITER = 0)
//
// chgsme(oldnrm, icnt)   true when SME has been changed (with the
//   semi-iteration parameters); oldnrm is the squared pseudo-residual norm
//   of the preceding iteration, icnt is counted up here
#include <algorithm>
#include <cmath>

#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

bool chgsme(State& st, double oldnrm, int& icnt) {
  const double rn = std::sqrt(st.PSRES_NEW / oldnrm);
  if (!(st.QA > 1.0 && rn > 1.0)) return false;
  if (st.ITER <= st.ITCHG + 2) return false;
  ++icnt;
  if (icnt < 3) return false;

  double sm1 = 0.0;
  double sm2 = 0.0;
  if (st.SME < st.CME) {
    const int ip = st.ITER - st.ITCHG;
    const double r = st.RATEFAC;
    const double rip = ipow(r, ip);
    double q = st.QA * (1.0 + rip) / (2.0 * std::sqrt(rip));
    const double z = std::pow(q + std::sqrt(q * q - 1.0), 1.0 / static_cast<double>(static_cast<float>(ip)));
    double wp = (z * z + 1.0) / (2.0 * z);
    sm1 = 0.5 * ((st.CME + st.SME) - wp * (st.CME - st.SME));
    q = rn * (1.0 + rip) / ((1.0 + ipow(r, ip - 1)) * std::sqrt(r));
    wp = (q * q + 1.0) / (2.0 * q);
    sm2 = 0.5 * ((st.CME + st.SME) - wp * (st.CME - st.SME));
  }

  st.SME = std::min({1.25 * sm1, 1.25 * sm2, st.SME, -1.0});
  st.SIGMA = (st.CME - st.SME) / (2.0 - st.CME - st.SME);
  st.GAMMA = 2.0 / (2.0 - st.CME - st.SME);
  const double root = std::sqrt(1.0 - st.SIGMA * st.SIGMA);
  st.RATEFAC = (1.0 - root) / (1.0 + root);
  st.ITCHG = st.ITER;
  st.PSRES_OLD = st.PSRES_NEW;
  st.RHO = 1.0;
  if (st.LEVEL >= 2)
    out(st,
        "(/30X,'ESTIMATE OF SMALLEST EIGENVALUE OF JACOBI'/37X,'MATRIX (SME) CHANGED AT ITERATION ',I5/35X,'FIRST ESTIMATE OF SME            =',D15.7/35X,'SECOND ESTIMATE OF SME           =',D15.7/35X,'NEW ESTIMATE OF SME              =',D15.7/)",
        st.ITER, sm1, sm2, st.SME);
  return true;
}

void itjsi(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec d, int& icnt) {
  if (st.ITER == 0) icnt = 0;

  // The pseudo-residual G u + k - u.
  dcopy(n, rhs.p, d.p);
  pjac(st, n, ia, ja, a, u, d);
  vevmw(n, d, u);

  const double oldnrm = st.PSRES_NEW;
  st.PSRES_NEW = ddot(n, d.p, d.p);
  bool q1 = false;
  pstop(st, n, u, st.PSRES_NEW, st.CME, 1, q1);

  if (!st.CONVERGED) {
    // A parameter change starts a new Chebyshev sequence with u + GAMMA d.
    bool fresh_start = false;
    if (st.ADAPT) {
      if (tstchg(st, 1)) {
        chgsi(st, pvtbv(st, n, ia, ja, a, d), 1);
        fresh_start = st.ADAPT;
      } else if (!st.CASEII && chgsme(st, oldnrm, icnt)) {
        icnt = 0;
        fresh_start = true;
      }
    }
    si_step(st, n, fresh_start, d, u, u1, 1);
  }
  iterm(st, n, a, u, d, 2);
}

namespace {

long long jsi_workspace(int n, int /*nb*/, int /*itmax*/, int /*isym*/) { return 2LL * n; }

void jsi_iterate(State& st, const DriverCall& c) {
  const int n = c.n;
  const DVec u1 = c.work;
  const DVec d = c.work.at(n + 1);
  int icnt = 0;
  iteration_loop(st, [&](bool even) {
    if (even)
      itjsi(st, n, c.ia, c.ja, c.a, c.rhs, c.u, u1, d, icnt);
    else
      itjsi(st, n, c.ia, c.ja, c.a, c.rhs, u1, c.u, d, icnt);
    return true;
  });
}

const DriverKind& jsi_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(2, "JSI");
    k.banner = true;
    k.workspace = jsi_workspace;
    k.iterate = jsi_iterate;
    return k;
  }();
  return kind;
}

}  // namespace

void jsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier) {
  run_driver(jsi_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm), ier);
}

}  // namespace zodude
