// pmult: matrix-vector product; pjac: subtraction of the Jacobi product;
// pvtbv: the quadratic form of the Jacobi matrix.
//
// pmult works on whatever the rows hold (the error analysis uses it on the
// restored system, whose rows contain their diagonal); pjac and pvtbv work
// on the scaled rows (off-diagonal entries only).  st.ISYM selects the
// storage mode: 0 upper triangle (each stored entry also acts as its mirror),
// other full rows.
//
//   pmult(n, ia, ja, a, u, w)     w <- A u
//   pjac(n, ia, ja, a, vec, acc)  acc <- acc - B vec, B the stored part
//   pvtbv(n, ia, ja, a, v)        (v, -B v), doubled in symmetric storage
#include "sparsesolver/package.hpp"

namespace zodude {

void pmult(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec w) {
  if (n <= 0) return;
  if (st.ISYM != 0) {
    for (int i = 1; i <= n; ++i) {
      double sum = 0.0;
      const int jend = ia(i + 1) - 1;
      for (int j = ia(i); j <= jend; ++j) sum += a(j) * u(ja(j));
      w(i) = sum;
    }
    return;
  }
  vfill(n, w, 0.0);
  for (int i = 1; i <= n; ++i) {
    const double ui = u(i);
    double sum = w(i);
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) {
      const int col = ja(j);
      sum += a(j) * u(col);
      w(col) += a(j) * ui;
    }
    // A diagonal entry stored in the row counts once: this overwrites its
    // mirror contribution.
    w(i) = sum;
  }
}

void pjac(const State& st, int n, IVec ia, IVec ja, DVec a, DVec vec, DVec acc) {
  if (n <= 0) return;
  for (int i = 1; i <= n; ++i) {
    const int jbeg = ia(i);
    const int jend = ia(i + 1) - 1;
    if (jend < jbeg) continue;
    double sum = acc(i);
    for (int j = jbeg; j <= jend; ++j) sum -= a(j) * vec(ja(j));
    acc(i) = sum;
    if (st.ISYM == 0) {
      const double vi = vec(i);
      for (int j = jbeg; j <= jend; ++j) acc(ja(j)) -= a(j) * vi;
    }
  }
}

double pvtbv(const State& st, int n, IVec ia, IVec ja, DVec a, DVec v) {
  if (n <= 0) return 0.0;
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) sum -= a(j) * v(ja(j));
    s += v(i) * sum;
  }
  return st.ISYM == 0 ? 2.0 * s : s;
}

}  // namespace zodude
