// ssorsi: symmetric SOR with adaptive Chebyshev semi-iteration (method 5).
//
// Arguments as every driver's (see zodude.hpp).  WORK needs 5n reals, cut
// into W1..W5 of n each: W1 receives the square roots of the diagonal at the
// scaling and then serves as the second iterate vector (and as the residual
// vector of the error analysis); W2..W5 are the iteration's scratch vectors.
// IWORK needs 3n integers with red-black ordering (IPARM(9) >= 0), which
// makes the method partially adaptive, and n with row removal.
#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

namespace {

long long ssorsi_workspace(int n, int /*nb*/, int /*itmax*/, int /*isym*/) { return 5LL * n; }

void ssorsi_iterate(State& st, const DriverCall& c) {
  const int n = c.n;
  const DVec w1 = c.work;
  const DVec w2 = c.work.at(n + 1);
  const DVec w3 = c.work.at(2 * n + 1);
  const DVec w4 = c.work.at(3 * n + 1);
  const DVec w5 = c.work.at(4 * n + 1);

  ssor_start(st, n, c.ia, c.ja, c.a, w1, w2, w3);

  // The two iterate vectors swap roles every iteration instead of being
  // copied.
  iteration_loop(st, [&](bool even) {
    if (even)
      itsrsi(st, n, c.ia, c.ja, c.a, c.rhs, c.u, w1, w2, w3, w4, w5);
    else
      itsrsi(st, n, c.ia, c.ja, c.a, c.rhs, w1, c.u, w2, w3, w4, w5);
    return true;
  });
}

const DriverKind& ssorsi_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(5, "SSORSI");
    k.ssor = true;
    k.workspace = ssorsi_workspace;
    k.iterate = ssorsi_iterate;
    k.writes_omega = true;
    k.writes_specr_betab = true;
    return k;
  }();
  return kind;
}

}  // namespace

void ssorsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier) {
  run_driver(ssorsi_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm), ier);
}

}  // namespace zodude
