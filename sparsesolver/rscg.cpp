// rscg: the reduced system with conjugate-gradient acceleration (method 6);
// itrscg: one of its iterations.
//
// rscg takes the arguments of every driver (see zodude.hpp).  In red-black
// order, with the nr = n - nb red points first, the scaled system is
// [I H; K I]; the method iterates on the black unknowns only, on the reduced
// system (I - K H) u_B = RHS_B - K RHS_R, and forms the red unknowns at the
// end, u_R = RHS_R - H u_B.  While adaptive, the conjugate-gradient
// procedure estimates CME, the square root of the largest eigenvalue of
// K H.  WORK holds five parts:
//   WORK(1..n)                the second iterate (black part; the red part
//                             is scratch)
//   WORK(n+1..n+nb)           the black pseudo-residual that belongs with U
//                             after an even iteration count
//   WORK(n+nb+1..n+2nb)       the one that belongs with WORK(1..n)
//   WORK(n+2nb+1..n+3nb)      K H times the current pseudo-residual
//   WORK(n+3nb+1..)           the conjugate-gradient tridiagonal matrix,
//                             2 ITMAX values (4 ITMAX in full storage)
// so it needs n + 3 nb + 2 ITMAX reals (n + 3 nb + 4 ITMAX with ISYM != 0);
// on return IPARM(8) reports the part used, 2 (4) values per iteration run.
// IWORK needs 3n integers when the ordering is computed (IPARM(9) < 0) and
// n with row removal.
//
// itrscg(n, nb, ia, ja, a, u, u1, d, d1, w, tri, rec)
//   n, nb, ia, ja, a  the scaled system in red-black order, nb black points
//   u, d     iterate (n values, the black part read) and black
//            pseudo-residual (nb) after ITER iterations (in)
//   u1, d1   those after ITER-1 iterations (in); the new ones on the black
//            part (out); the red part of u1 is scratch
//   w        K H d (out)
//   tri      the tridiagonal matrix of the adaptive procedure
//   rec      the values kept from one iteration to the next
#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

void itrscg(State& st, int n, int nb, IVec ia, IVec ja, DVec a, DVec u, DVec u1, DVec d, DVec d1, DVec w,
            CgTridiag tri, CgRecurrence& rec) {
  const int nr = n - nb;
  const DVec ub = u.at(nr + 1);
  if (st.ADAPT) chgcon(st, tri, rec, 2);

  st.PSRES_NEW = ddot(nb, d.p, d.p);
  bool q1 = false;
  pstop(st, nb, ub, st.PSRES_NEW, st.CME, 2, q1);
  if (!st.CONVERGED) {
    // w = K H d, through the red part of u1: -H d.
    vfill(nr, u1, 0.0);
    prsred(nb, nr, ia, ja, a, d, u1);
    vfill(nb, w, 0.0);
    prsblk(st, nb, nr, ia, ja, a, u1, w);
    cg_step(st, nb, ub, u1.at(nr + 1), d, d1, w, rec, 2);
  }
  iterm(st, nb, a.at(nr + 1), ub, w, 6);
}

namespace {

long long rscg_workspace(int n, int nb, int itmax, int isym) {
  return n + 3LL * nb + (isym != 0 ? 4LL : 2LL) * itmax;
}

void rscg_iterate(State& st, const DriverCall& c) {
  if (solve_single_point(st, c)) return;
  const int n = c.n;
  const int nb = c.nb;
  const int nr = c.nr();
  const DVec u1 = c.work;
  const DVec d = c.work.at(n + 1);
  const DVec d1 = c.work.at(n + nb + 1);
  const DVec w = c.work.at(n + 2 * nb + 1);
  const CgTridiag tri{c.work.at(n + 3 * nb + 1)};

  // The initial black pseudo-residual RHS_B - K (RHS_R - H u_B) - u_B.
  dcopy(nr, c.rhs.p, u1.p);
  prsred(nb, nr, c.ia, c.ja, c.a, c.u.at(nr + 1), u1);
  dcopy(nb, c.rhs.ptr(nr + 1), d.p);
  prsblk(st, nb, nr, c.ia, c.ja, c.a, u1, d);
  vevmw(nb, d, c.u.at(nr + 1));

  CgRecurrence rec;
  iteration_loop(st, [&](bool even) {
    if (even)
      itrscg(st, n, nb, c.ia, c.ja, c.a, c.u, u1, d, d1, w, tri, rec);
    else
      itrscg(st, n, nb, c.ia, c.ja, c.a, u1, c.u, d1, d, w, tri, rec);
    return true;
  });
}

const DriverKind& rscg_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(6, "RSCG");
    k.banner = true;
    k.adaptive_legend = cme_legend;
    k.workspace = rscg_workspace;
    k.cg_tridiag = true;
    k.iterate = rscg_iterate;
    k.take_solution = take_reduced_solution;
    return k;
  }();
  return kind;
}

}  // namespace

void rscg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
          double* rparm, int& ier) {
  run_reduced_driver(rscg_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm),
                     ier);
}

}  // namespace zodude
