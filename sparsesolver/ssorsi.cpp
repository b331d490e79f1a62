// ssorsi: symmetric SOR with adaptive Chebyshev semi-iteration (method 5).
//
// Arguments as every driver's (see zodude.hpp).  WORK needs 5n reals, cut
// into W1..W5 of n each: W1 receives the square roots of the diagonal at the
// scaling and then serves as the second iterate vector (and as the residual
// vector of the error analysis); W2..W5 are the iteration's scratch vectors.
#include <algorithm>

#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

namespace {

long long ssorsi_workspace(int n, int /*itmax*/, int /*isym*/) { return 5LL * n; }

void ssorsi_iterate(State& st, const DriverCall& c) {
  const int n = c.n;
  const DVec w1 = c.work;
  const DVec w2 = c.work.at(n + 1);
  const DVec w3 = c.work.at(2 * n + 1);
  const DVec w4 = c.work.at(3 * n + 1);
  const DVec w5 = c.work.at(4 * n + 1);

  if (st.ADAPT) {
    if (st.BETADT) {
      vfill(n, w1, 1.0);
      const double b = pbeta(st, n, c.ia, c.ja, c.a, w1, w2, w3) / static_cast<double>(static_cast<float>(n));
      st.BETAB = std::max({st.BETAB, 0.25, b});
    }
    omeg(st, 0.0, 1);
    st.ITCHG = 0;
  }

  // The two iterate vectors swap roles every iteration instead of being
  // copied.
  for (int k = 0; k <= st.ITMAX; ++k) {
    st.ITER = k;
    if (k % 2 == 0)
      itsrsi(st, n, c.ia, c.ja, c.a, c.rhs, c.u, w1, w2, w3, w4, w5);
    else
      itsrsi(st, n, c.ia, c.ja, c.a, c.rhs, w1, c.u, w2, w3, w4, w5);
    if (st.CONVERGED) break;
  }
}

// The iterate the last iteration started from (the one the stopping test
// judged) is returned; after an odd iteration it stands in W1.
void ssorsi_take_solution(State& st, const DriverCall& c) {
  if (st.ITER % 2 != 0) dcopy(c.n, c.work.p, c.u.p);
}

const DriverKind& ssorsi_kind() {
  static const DriverKind kind = [] {
    DriverKind k;
    k.method = 5;
    k.code_base = 50;
    k.ssor = true;
    k.messages.zeta_warning =
        "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE SSORSI'/' ','    RPARM(1) =',D10.3,' (ZETA)'/' ','    A VALUE THIS SMALL MAY HINDER CONVERGENCE '/' ','    SINCE MACHINE PRECISION DRELPR =',D10.3/' ','    ZETA RESET TO ',D10.3)";
    k.messages.invalid_order =
        "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    INVALID MATRIX DIMENSION, N =',I8)";
    k.messages.workspace =
        "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    NOT ENOUGH WORKSPACE AT ',I10/' ','    SET IPARM(8) =',I10,' (NW)')";
    k.messages.scaling_error =
        "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    ERROR DETECTED IN SUBROUTINE  SCAL  '/' ','    WHICH SCALES THE SYSTEM   '/' ','    IER = ',I5)";
    k.messages.converged = "(/1X,'SSORSI  HAS CONVERGED IN ',I5,' ITERATIONS')";
    k.messages.no_convergence =
        "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE SSORSI'/' ','    FAILURE TO CONVERGE IN',I5,' ITERATIONS')";
    k.messages.red_black_not_built =
        "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    RED-BLACK ORDERING (IPARM(9) .GE. 0) IS NOT BUILT YET'/' ','    IER = ',I5)";
    k.messages.row_removal_not_built =
        "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    ROW REMOVAL (IPARM(10) .NE. 0) IS NOT BUILT YET'/' ','    IER = ',I5)";
    k.legend = "(///1X,'IN THE FOLLOWING, RHO AND GAMMA ARE',' ACCELERATION PARAMETERS')";
    k.workspace = ssorsi_workspace;
    k.iterate = ssorsi_iterate;
    k.take_solution = ssorsi_take_solution;
    k.writes_omega = true;
    k.writes_specr_betab = true;
    return k;
  }();
  return kind;
}

}  // namespace

void ssorsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier) {
  const DriverCall call{n, IVec{ia}, IVec{ja}, DVec{a}, DVec{rhs}, DVec{u}, IVec{iwork}, nw, DVec{work},
                        IVec{iparm}, DVec{rparm}};
  run_driver(ssorsi_kind(), package_state(), call, ier);
}

}  // namespace zodude
