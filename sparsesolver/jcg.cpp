// jcg: the Jacobi method with conjugate-gradient acceleration (method 1);
// itjcg: one of its iterations.
//
// jcg takes the arguments of every driver (see zodude.hpp).  After the
// scaling the Jacobi matrix is G = I - A and the basic iteration
// u <- G u + k; the acceleration keeps two solution vectors and two
// pseudo-residual vectors, and while adaptive re-estimates CME, the largest
// eigenvalue of G, which the stopping test needs.  WORK holds five parts:
//   1  WORK(1..n)       the second solution vector
//   2  WORK(n+1..2n)    the pseudo-residual that belongs with U after an even
//                       iteration count
//   3  WORK(2n+1..3n)   the pseudo-residual that belongs with part 1
//   4  WORK(3n+1..4n)   G times the current pseudo-residual
//   5  WORK(4n+1..)     the conjugate-gradient tridiagonal matrix, 2 ITMAX
//                       values (4 ITMAX in full storage)
// so it needs 4n + 2 ITMAX reals (4n + 4 ITMAX with ISYM != 0); on return
// IPARM(8) reports the part used, 4n + 2 ITER (4n + 4 ITER).  IWORK needs 3n
// integers with red-black ordering (IPARM(9) >= 0) and n with row removal.
//
// itjcg(n, ia, ja, a, u, u1, d, d1, dtwd, tri, rec)
//   n, ia, ja, a  the scaled system (off-diagonal entries only)
//   u, d          solution and pseudo-residual after ITER iterations (in)
//   u1, d1        those after ITER-1 iterations (in); the new ones (out)
//   dtwd          G d (out)
//   tri           the tridiagonal matrix of the adaptive procedure
//   rec           the values kept from one iteration to the next
#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

void itjcg(State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec u1, DVec d, DVec d1, DVec dtwd, CgTridiag tri,
           CgRecurrence& rec) {
  if (st.ADAPT) chgcon(st, tri, rec, 1);

  st.PSRES_NEW = ddot(n, d.p, d.p);
  bool q1 = false;
  pstop(st, n, u, st.PSRES_NEW, st.CME, 1, q1);
  if (!st.CONVERGED) {
    vfill(n, dtwd, 0.0);
    pjac(st, n, ia, ja, a, d, dtwd);
    cg_step(st, n, u, u1, d, d1, dtwd, rec, 1);
  }
  iterm(st, n, a, u, dtwd, 1);
}

namespace {

long long jcg_workspace(int n, int /*nb*/, int itmax, int isym) {
  return 4LL * n + 2LL * itmax + (isym != 0 ? 2LL * itmax : 0LL);
}

void jcg_iterate(State& st, const DriverCall& c) {
  const int n = c.n;
  const DVec u1 = c.work;
  const DVec d = c.work.at(n + 1);
  const DVec d1 = c.work.at(2 * n + 1);
  const DVec dtwd = c.work.at(3 * n + 1);
  const CgTridiag tri{c.work.at(4 * n + 1)};

  // The initial pseudo-residual G u + k - u.
  dcopy(n, c.rhs.p, d.p);
  pjac(st, n, c.ia, c.ja, c.a, c.u, d);
  vevmw(n, d, c.u);

  CgRecurrence rec;
  iteration_loop(st, [&](bool even) {
    if (even)
      itjcg(st, n, c.ia, c.ja, c.a, c.u, u1, d, d1, dtwd, tri, rec);
    else
      itjcg(st, n, c.ia, c.ja, c.a, u1, c.u, d1, d, dtwd, tri, rec);
    return true;
  });
}

const DriverKind& jcg_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(1, "JCG");
    k.banner = true;
    k.adaptive_legend = cme_legend;
    k.workspace = jcg_workspace;
    k.cg_tridiag = true;
    k.iterate = jcg_iterate;
    return k;
  }();
  return kind;
}

}  // namespace

void jcg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier) {
  run_driver(jcg_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm), ier);
}

}  // namespace zodude
