// ssorcg: symmetric SOR with conjugate-gradient acceleration (method 4);
// itsrcg: one of its iterations.
//
// ssorcg takes the arguments of every driver (see zodude.hpp).  Each
// iteration works with two pseudo-residuals: the forward one (one forward
// SOR sweep), carried from iteration to iteration for the acceleration
// parameters, and the backward one, formed afresh for the solution update
// and the stopping test.  While fully adaptive, the conjugate-gradient
// procedure estimates the spectral radius of the SSOR iteration matrix
// (SPRIME) and the SSOR parameter routines decide when OMEGA (with CME,
// SPECR and, with IADAPT = 1, BETAB) is renewed; each renewal starts a new
// conjugate-gradient sequence from a forward pseudo-residual for the new
// OMEGA.  Partially adaptive (IADAPT = 2, forced by red-black ordering),
// OMEGA stays and only SPECR is estimated.  WORK holds seven parts:
//   1  WORK(1..n)       the second solution vector
//   2  WORK(n+1..2n)    the forward pseudo-residual that belongs with U after
//                       an even iteration count
//   3  WORK(2n+1..3n)   the forward pseudo-residual that belongs with part 1
//   4  WORK(3n+1..4n)   the backward pseudo-residual
//   5  WORK(4n+1..5n)   its image under I minus one forward sweep
//   6  WORK(5n+1..6n)   scratch
//   7  WORK(6n+1..)     the conjugate-gradient tridiagonal matrix, 2 ITMAX
//                       values (4 ITMAX in full storage)
// so it needs 6n + 2 ITMAX reals (6n + 4 ITMAX with ISYM != 0); on return
// IPARM(8) reports the part used, 6n + 2 ITER (6n + 4 ITER).  IWORK needs 3n
// integers with red-black ordering (IPARM(9) >= 0) and n with row removal.
//
// itsrcg(n, ia, ja, a, rhs, u, u1, c, c1, d, dl, wk, tri, rec)
//   n, ia, ja, a, rhs  the scaled system
//   u, c     solution and forward pseudo-residual after ITER iterations (in)
//   u1, c1   those after ITER-1 iterations (in); the new ones (out)
//   d        the backward pseudo-residual (out)
//   dl       its image (out)
//   wk       scratch
//   tri      the tridiagonal matrix of the adaptive procedure
//   rec      the values kept from one iteration to the next; rec.halted is
//            set when the iteration cannot go on (see below)
//
// When an inner product that the acceleration divides by is zero and the
// stopping test does not stop: with (c, c) = 0 the current iterate solves
// the system and the solve ends as converged; with only (c, dl) = 0 the
// coefficients of the previous step of the same sequence are taken again;
// at the first step of a sequence there are none and the solve ends without
// convergence (its warning gives the iterations made, ITER + 1).
#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

namespace {

// The forward pseudo-residual of u for the current OMEGA: one forward sweep
// from u, minus u.
void forward_residual(const State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec c, DVec wk) {
  dcopy(n, rhs.p, wk.p);
  dcopy(n, u.p, c.p);
  pfsor(st, n, ia, ja, a, c, wk);
  vevmw(n, c, u);
}

}  // namespace

void itsrcg(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec c, DVec c1, DVec d,
            DVec dl, DVec wk, CgTridiag tri, SsorcgRecurrence& rec) {
  if (st.ADAPT || st.PARTAD) chgcon(st, tri, rec.cg, 3);

  // Backward pseudo-residual: a backward sweep from u + c, minus u.
  dcopy(n, rhs.p, wk.p);
  dcopy(n, c.p, d.p);
  vevpw(n, d, u);
  pbsor(st, n, ia, ja, a, d, wk);
  vevmw(n, d, u);

  // Its image: d minus one forward sweep of d with a zero right-hand side.
  dcopy(n, d.p, dl.p);
  vfill(n, wk, 0.0);
  pfsor(st, n, ia, ja, a, dl, wk);
  wevmw(n, d, dl);

  st.PSRES_NEW = ddot(n, c.p, c.p);
  bool formed = false;
  if (st.PSRES_NEW != 0.0) {
    const double wprod = ddot(n, c.p, dl.p);
    if (wprod != 0.0) {
      double c4 = 0.0;
      if (st.ISYM != 0) {
        double rhotmp = ddot(n, c.p, c1.p) - ddot(n, dl.p, c1.p);
        parcon(st, wprod, rec.c1, rec.c2, rec.c3, c4, rec.cg.gamma_prev, rhotmp, 3);
        rec.cg.rho_prev = rhotmp;
      } else {
        parcon(st, wprod, rec.c1, rec.c2, rec.c3, c4, rec.cg.gamma_prev, rec.cg.rho_prev, 3);
      }
      sum3(n, rec.c1, d, rec.c2, u, rec.c3, u1);
      formed = true;
    }
  }

  st.PSRES_SQ = ddot(n, d.p, d.p);
  bool q1 = false;
  pstop(st, n, u, st.PSRES_SQ, st.SPECR, 1, q1);

  if (!st.CONVERGED && !formed) {
    if (st.PSRES_NEW == 0.0) {
      st.CONVERGED = true;
    } else if (st.ITER == st.ITCHG) {
      rec.halted = true;
    } else {
      sum3(n, rec.c1, d, rec.c2, u, rec.c3, u1);
    }
  }

  if (!st.CONVERGED && !rec.halted) {
    bool renewed = false;
    bool fresh_residual = false;
    if (st.ADAPT) {
      if (omgstr(st, 1)) {
        fresh_residual = true;
      } else if (omgchg(st)) {
        ssor_renew(st, n, ia, ja, a, d, wk, c1);
        renewed = true;
      }
    }
    if (fresh_residual || renewed)
      forward_residual(st, n, ia, ja, a, rhs, u1, c1, wk);
    else
      sum3(n, -rec.c1, dl, rec.c2, c, rec.c3, c1);
  }
  iterm(st, n, a, u, wk, 4);
}

namespace {

long long ssorcg_workspace(int n, int /*nb*/, int itmax, int isym) {
  return 6LL * n + 2LL * itmax + (isym != 0 ? 2LL * itmax : 0LL);
}

void ssorcg_iterate(State& st, const DriverCall& c) {
  const int n = c.n;
  // Part k of the workspace, k = 1 .. 7.
  const auto part = [&c, n](int k) { return c.work.at((k - 1) * n + 1); };
  const CgTridiag tri{part(7)};

  ssor_start(st, n, c.ia, c.ja, c.a, part(1), part(2), part(3));
  forward_residual(st, n, c.ia, c.ja, c.a, c.rhs, c.u, part(2), part(1));

  SsorcgRecurrence rec;
  iteration_loop(st, [&](bool even) {
    if (even)
      itsrcg(st, n, c.ia, c.ja, c.a, c.rhs, c.u, part(1), part(2), part(3), part(4), part(5), part(6), tri, rec);
    else
      itsrcg(st, n, c.ia, c.ja, c.a, c.rhs, part(1), c.u, part(3), part(2), part(4), part(5), part(6), tri, rec);
    return !rec.halted;
  });
}

const DriverKind& ssorcg_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(4, "SSORCG");
    k.ssor = true;
    k.legend_tail = "(1X,'S-PRIME IS AN INITIAL ESTIMATE FOR NEW CME')";
    k.workspace = ssorcg_workspace;
    k.cg_tridiag = true;
    k.iterate = ssorcg_iterate;
    k.writes_omega = true;
    k.writes_specr_betab = true;
    return k;
  }();
  return kind;
}

}  // namespace

void ssorcg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier) {
  run_driver(ssorcg_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm),
             ier);
}

}  // namespace zodude
