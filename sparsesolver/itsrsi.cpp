// itsrsi: one iteration of the SSOR semi-iterative method on the scaled
// system: a complete SSOR sweep gives the pseudo-residual, the Chebyshev
// recurrence the next iterate; while adaptive, the iteration may switch to
// OMEGA-STAR or re-estimate SPECR, CME, BETAB and OMEGA.
//
//   n         order
//   ia,ja,a   scaled compressed rows (off-diagonal entries only)
//   rhs       scaled right-hand side (read only)
//   u         current iterate (read only)
//   u1        in: the iterate before the current one; out: the new iterate
//   c         scratch: forward-sweep differences
//   d         scratch: pseudo-residual
//   ctwd      scratch: sweep vector
//   wk        scratch: copy of the right-hand side
//
// Sets CONVERGED when the stopping test passes for the current iterate.
#include "sparsesolver/package.hpp"

namespace zodude {

void itsrsi(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec c, DVec d, DVec ctwd,
            DVec wk) {
  // The symmetric-storage sweep overwrites its right-hand side: sweep a copy.
  dcopy(n, rhs.p, wk.p);
  dcopy(n, u.p, ctwd.p);
  pssor1(st, n, ia, ja, a, ctwd, wk, c, d);

  double c1 = 0.0;
  double c2 = 0.0;
  double c3 = 0.0;
  parsi(st, c1, c2, c3, 3);
  sum3(n, c1, d, c2, u, c3, u1);

  st.PSRES_SQ = ddot(n, d.p, d.p);
  bool q1 = false;
  pstop(st, n, u, st.PSRES_SQ, st.SPECR, 1, q1);

  if (!st.CONVERGED && (st.ADAPT || st.PARTAD)) {
    if (!omgstr(st, 5)) {
      st.PSRES_NEW = ddot(n, c.p, c.p);
      if (st.ITER == st.ITCHG) st.PSRES_OLD = st.PSRES_NEW;
      // No parameter change at the first iteration.
      if (st.ITER != 0 && tstchg(st, 3)) {
        dcopy(n, d.p, ctwd.p);
        vfill(n, wk, 0.0);
        pfsor(st, n, ia, ja, a, ctwd, wk);
        vevpw(n, ctwd, c);
        vevmw(n, ctwd, d);
        const double t1 = ddot(n, c.p, ctwd.p);
        chgsi(st, t1, 3);
        if (st.ADAPT) ssor_renew(st, n, ia, ja, a, d, wk, ctwd);
      }
    }
  }
  iterm(st, n, a, u, wk, 5);
}

}  // namespace zodude
