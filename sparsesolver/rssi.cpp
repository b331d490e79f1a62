// rssi: the reduced system with Chebyshev semi-iteration (method 7);
// itrssi: one of its iterations.
//
// rssi takes the arguments of every driver (see zodude.hpp).  In red-black
// order, with the nr = n - nb red points first, the scaled system is
// [I H; K I]; the method iterates on the black unknowns only, on the reduced
// system (I - K H) u_B = RHS_B - K RHS_R, recomputing the red unknowns
// u_R = RHS_R - H u_B from the black ones at every iteration.  While
// adaptive, the semi-iterative procedure re-estimates CME, the square root
// of the largest eigenvalue of K H, whenever its change test fires.  WORK
// needs n + nb reals: WORK(1..n) the second iterate (black part; the red
// part is scratch), WORK(n+1..n+nb) the black pseudo-residual.  IWORK needs
// 3n integers when the ordering is computed (IPARM(9) < 0) and n with row
// removal.
//
// itrssi(n, nb, ia, ja, a, rhs, u, u1, d)
//   n, nb, ia, ja, a, rhs  the scaled system in red-black order, nb black
//                          points
//   u    the iterate after ITER iterations (in: its black part; its red
//        part is recomputed)
//   u1   the iterate after ITER-1 iterations (in); the new one on the black
//        part (out); the red part is scratch
//   d    the black pseudo-residual of u (out)
#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

void itrssi(State& st, int n, int nb, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec d) {
  const int nr = n - nb;
  const DVec ub = u.at(nr + 1);

  // u_R = RHS_R - H u_B, d = RHS_B - K u_R - u_B.
  dcopy(nr, rhs.p, u.p);
  prsred(nb, nr, ia, ja, a, ub, u);
  dcopy(nb, rhs.ptr(nr + 1), d.p);
  prsblk(st, nb, nr, ia, ja, a, u, d);
  vevmw(nb, d, ub);

  st.PSRES_NEW = ddot(nb, d.p, d.p);
  bool q1 = false;
  pstop(st, nb, ub, st.PSRES_NEW, st.CME, 2, q1);
  if (!st.CONVERGED) {
    bool fresh_start = false;
    if (st.ADAPT && tstchg(st, 2)) {
      // The Rayleigh numerator |H d|^2, through the red part of u1.
      vfill(nr, u1, 0.0);
      prsred(nb, nr, ia, ja, a, d, u1);
      chgsi(st, ddot(nr, u1.p, u1.p), 2);
      fresh_start = st.ADAPT;
    }
    si_step(st, nb, fresh_start, d, ub, u1.at(nr + 1), 2);
  }
  iterm(st, nb, a.at(nr + 1), ub, d, 7);
}

namespace {

long long rssi_workspace(int n, int nb, int /*itmax*/, int /*isym*/) { return static_cast<long long>(n) + nb; }

void rssi_iterate(State& st, const DriverCall& c) {
  if (solve_single_point(st, c)) return;
  const int n = c.n;
  const int nb = c.nb;
  const DVec u1 = c.work;
  const DVec d = c.work.at(n + 1);
  iteration_loop(st, [&](bool even) {
    if (even)
      itrssi(st, n, nb, c.ia, c.ja, c.a, c.rhs, c.u, u1, d);
    else
      itrssi(st, n, nb, c.ia, c.ja, c.a, c.rhs, u1, c.u, d);
    return true;
  });
}

const DriverKind& rssi_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(7, "RSSI");
    k.banner = true;
    k.workspace = rssi_workspace;
    k.iterate = rssi_iterate;
    k.take_solution = take_reduced_solution;
    return k;
  }();
  return kind;
}

}  // namespace

void rssi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
          double* rparm, int& ier) {
  run_reduced_driver(rssi_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm),
                     ier);
}

}  // namespace zodude
