// pstop: the stopping test of every iteration of the package.
//
//   n      order
//   u      iterate judged
//   dnrm   residual measure (an inner product of pseudo-residuals)
//   ccon   convergence constant (spectral-radius estimate)
//   iflag  <= 0 at iteration 0: no test (STOPVAL = 1000); 2 reduced system
//   q1     stabilisation flag (in/out): while true the norm of u is frozen
//
// Sets STOPVAL and CONVERGED; recomputes UNORM_SQ at iterations 0 to 5 and
// every fifth one after, unless the norm is frozen.  The test bounds the
// error by the residual measure times 1 / (1 - ccon): a constant of 1 or
// more (or not a number) bounds nothing, so it never sets CONVERGED; with 1
// STOPVAL still reports 1/|u|, above 1 the quotient as formed.
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

void pstop(State& st, int n, DVec u, double dnrm, double ccon, int iflag, bool& q1) {
  st.CONVERGED = false;
  double old = st.UNORM_SQ;
  if (st.ITER <= 0) {
    q1 = false;
    if (iflag <= 0) {
      st.UNORM_SQ = 1.0;
      st.STOPVAL = 1000.0;
      return;
    }
    old = 1.0;
  }
  if (!q1 && !(st.ITER > 5 && st.ITER % 5 != 0)) {
    double unew = n > 0 ? ddot(n, u.p, u.p) : 0.0;
    if (unew == 0.0) unew = 1.0;
    st.UNORM_SQ = unew;
    if (st.ITER > 5 && std::fabs(unew - old) <= st.ZETA * unew) q1 = true;
  }
  double tr = std::sqrt(st.UNORM_SQ);
  double tl = 1.0;
  if (ccon != 1.0) {
    if (iflag == 2) {
      tl = std::sqrt(2.0 * dnrm);
      tr = tr * (1.0 - ccon * ccon);
    } else {
      tl = std::sqrt(dnrm);
      tr = tr * (1.0 - ccon);
    }
  }
  st.STOPVAL = tl / tr;
  st.CONVERGED = ccon < 1.0 && tl < st.ZETA * tr;
}

}  // namespace zodude
