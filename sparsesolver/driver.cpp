// run_driver: the common sequence of the package's drivers.
//
//   kind  what the driver adds to the frame (messages, workspace, iteration)
//   st    the state record
//   call  the caller's twelve arguments
//   ier   error code (out); not written when IPARM(1) <= 0
//
// An early exit (invalid order, workspace, scaling) skips timing, error
// analysis and write-back and goes to the exit, which stores the code and
// prints the final echo at level 3 and above.
#include <climits>

#include "sparsesolver/driver.hpp"

namespace zodude {

void run_driver(const DriverKind& kind, State& st, const DriverCall& c, int& ier) {
  IVec iparm = c.iparm;
  DVec rparm = c.rparm;
  const int n = c.n;
  const DriverMessages& msg = kind.messages;

  st.LEVEL = iparm(2);
  st.NOUT = iparm(4);
  if (kind.ssor && iparm(9) >= 0) iparm(6) = 2;
  if (iparm(1) <= 0) return;

  int code = 0;
  const bool timing = iparm(11) == 0;
  const float call_start = timing ? timer() : 0.0F;

  if (st.LEVEL >= 3)
    echall(st, n, c.ia, c.ja, c.a, c.rhs, iparm.p, rparm.p, 1);
  else
    echout(st, iparm.p, rparm.p, kind.method);

  const double zeta_floor = 500.0 * st.DRELPR;
  if (!(st.ZETA >= zeta_floor)) {
    if (st.LEVEL >= 1) out(st, msg.zeta_warning, st.ZETA, st.DRELPR, zeta_floor);
    st.ZETA = zeta_floor;
  }

  double time1 = rparm(9);
  double time2 = rparm(10);
  double digit1 = rparm(11);
  double digit2 = rparm(12);

  DVec w1 = c.work;
  const int nb = iparm(9);

  if (n <= 0) {
    code = kind.code_base + 1;
    if (st.LEVEL >= 0) out(st, msg.invalid_order, n);
    goto exit;
  }

  if (iparm(10) != 0) {
    code = ier_not_built;
    if (st.LEVEL >= 0) out(st, msg.row_removal_not_built, code);
    goto exit;
  }

  {
    // A requirement beyond the 32-bit range is more than any NW can give.
    const long long need = kind.workspace(n, st.ITMAX, st.ISYM);
    const int need32 = need > INT_MAX ? INT_MAX : static_cast<int>(need);
    iparm(8) = need32;
    if (need > INT_MAX || c.nw < need32) {
      code = kind.code_base + 2;
      if (st.LEVEL >= 0) out(st, msg.workspace, c.nw, need32);
      goto exit;
    }
  }

  if (nb >= 0) {
    code = ier_not_built;
    if (st.LEVEL >= 0) out(st, msg.red_black_not_built, code);
    goto exit;
  }

  vfill(iparm(8), c.work, 0.0);

  {
    int scal_code = 0;
    scal(n, c.ia, c.ja, c.a, c.rhs, c.u, w1, st.LEVEL, st.NOUT, scal_code);
    if (scal_code != 0) {
      code = scal_code;
      if (st.LEVEL >= 0) out(st, msg.scaling_error, code);
      goto exit;
    }
  }

  if (st.LEVEL >= 3 && !kind.legend.empty()) out(st, kind.legend);

  {
    const float loop_start = timing ? timer() : 0.0F;
    kind.iterate(st, c);
    if (timing) time1 = static_cast<double>(timer() - loop_start);
  }

  if (st.CONVERGED) {
    if (st.LEVEL >= 1) out(st, msg.converged, st.ITER);
  } else {
    if (st.LEVEL >= 1) out(st, msg.no_convergence, st.ITMAX);
    code = kind.code_base + 3;
    if (iparm(3) == 0) rparm(1) = st.STOPVAL;
  }

  kind.take_solution(st, c);

  unscal(n, c.ia, c.ja, c.a, c.rhs, c.u, w1);
  if (iparm(12) >= 0) {
    const int idgts = iparm(2) <= 0 ? 0 : iparm(12);
    perror(st, n, c.ia, c.ja, c.a, c.rhs, c.u, w1, digit1, digit2, idgts);
  }
  if (timing) time2 = static_cast<double>(timer() - call_start);

  if (iparm(3) == 0) {
    iparm(1) = st.ITER;
    iparm(9) = nb;
    rparm(2) = st.CME;
    rparm(3) = st.SME;
    if (kind.writes_omega) rparm(5) = st.OMEGA;
    if (kind.writes_specr_betab) {
      rparm(6) = st.SPECR;
      rparm(7) = st.BETAB;
    }
    rparm(9) = time1;
    rparm(10) = time2;
    rparm(11) = digit1;
    rparm(12) = digit2;
  }

exit:
  ier = code;
  if (st.LEVEL >= 3) echall(st, n, c.ia, c.ja, c.a, c.rhs, iparm.p, rparm.p, 2);
}

}  // namespace zodude
