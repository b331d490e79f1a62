// pssor1: one complete SSOR sweep (forward then backward) on the scaled
// system; pfsor and pbsor: a forward or a backward SOR sweep alone; pfsor1:
// a forward sweep that also measures how far it moved the iterate.
//
// The rows hold off-diagonal entries only (unit diagonal implied); the
// relaxation factor is st.OMEGA and the storage mode st.ISYM.  With
// symmetric storage (ISYM = 0) a row lists only the columns above the
// diagonal and the sweeps push each row's lower-triangle contribution into
// the right-hand side of the rows it couples to, so rhs is overwritten.
//
//   n        order
//   ia,ja,a  scaled compressed rows
//   u        iterate (in/out)
//   rhs      right-hand side (in; out overwritten with ISYM = 0)
//   fr       pssor1: change of u during the forward sweep (out)
//   br       pssor1: change of u over the whole step, the SSOR
//            pseudo-residual (out)
//
// pfsor1 sets st.PSRES_NEW to the Euclidean norm of the change of u.
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

// rhs(i) minus the row's products with the current u.
inline double row_rest(IVec ia, IVec ja, DVec a, DVec u, double rhs_i, int i) {
  double sum = rhs_i;
  const int jend = ia(i + 1) - 1;
  for (int j = ia(i); j <= jend; ++j) sum -= a(j) * u(ja(j));
  return sum;
}

// Subtracts a(i,j)*value from rhs(j) for every stored entry of row i.
inline void push_row(IVec ia, IVec ja, DVec a, DVec rhs, int i, double value) {
  const int jend = ia(i + 1) - 1;
  for (int j = ia(i); j <= jend; ++j) rhs(ja(j)) -= a(j) * value;
}

}  // namespace

void pssor1(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs, DVec fr, DVec br) {
  if (n <= 0) return;
  const double omega = st.OMEGA;
  const double omm1 = omega - 1.0;
  for (int i = 1; i <= n; ++i) br(i) = u(i);

  if (st.ISYM == 0) {
    for (int i = 1; i <= n; ++i) {
      const double s = row_rest(ia, ja, a, u, rhs(i), i);
      const double unew = omega * s - omm1 * u(i);
      fr(i) = unew - u(i);
      u(i) = unew;
      push_row(ia, ja, a, rhs, i, unew);
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      const double s = row_rest(ia, ja, a, u, rhs(i), i);
      const double unew = omega * s - omm1 * u(i);
      fr(i) = unew - u(i);
      u(i) = unew;
    }
  }
  // Backward: with ISYM = 0, rhs(i) already carries the lower-triangle
  // terms of the forward values; the row supplies the upper ones.
  for (int i = n; i >= 1; --i) {
    const double s = row_rest(ia, ja, a, u, rhs(i), i);
    const double unew = omega * s - omm1 * u(i);
    u(i) = unew;
    br(i) = unew - br(i);
  }
}

void pfsor(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs) {
  if (n <= 0) return;
  const double omega = st.OMEGA;
  const double omm1 = omega - 1.0;
  for (int i = 1; i <= n; ++i) {
    const double s = row_rest(ia, ja, a, u, rhs(i), i);
    const double unew = omega * s - omm1 * u(i);
    u(i) = unew;
    if (st.ISYM == 0) push_row(ia, ja, a, rhs, i, unew);
  }
}

void pfsor1(State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs) {
  if (n <= 0) return;
  const double omega = st.OMEGA;
  const double omm1 = omega - 1.0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double s = row_rest(ia, ja, a, u, rhs(i), i);
    const double unew = omega * s - omm1 * u(i);
    if (st.ISYM == 0) push_row(ia, ja, a, rhs, i, unew);
    const double change = unew - u(i);
    sum += change * change;
    u(i) = unew;
  }
  st.PSRES_NEW = std::sqrt(sum);
}

void pbsor(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs) {
  if (n <= 0) return;
  const double omega = st.OMEGA;
  const double omm1 = omega - 1.0;
  if (st.ISYM == 0) {
    // The lower-triangle terms with the values of u on entry.
    for (int i = 1; i <= n; ++i) push_row(ia, ja, a, rhs, i, u(i));
  }
  for (int i = n; i >= 1; --i) {
    const double s = row_rest(ia, ja, a, u, rhs(i), i);
    u(i) = omega * s - omm1 * u(i);
  }
}

}  // namespace zodude
