// drspline: slopes at the knots of a natural cubic spline.  The moment system
// is diagonally dominant for increasing abscissae, so it is eliminated without
// pivoting.
#include "fieldsolver/drspline.hpp"

#include <vector>

namespace qv {

void drspline(const int n, const double* const x, const double* const y, double* const dy) {
  if (n < 1) return;
  if (n == 1) {
    dy[0] = 0.0;
    return;
  }
  // 1-based views of the knots.
  auto X = [x](int k) { return x[k - 1]; };
  auto Y = [y](int k) { return y[k - 1]; };

  // The five-point windows call this once per surface node and solve: keep
  // their work arrays on the stack; only long series (the wave-maker signal)
  // take them from the heap.
  constexpr int small = 8;
  double local[4 * (small + 1)];
  std::vector<double> heap;
  double* work = local;
  if (n > small) {
    heap.assign(4 * (static_cast<std::size_t>(n) + 1), 0.0);
    work = heap.data();
  } else {
    for (double& w : local) w = 0.0;
  }
  const std::size_t stride = static_cast<std::size_t>(n > small ? n : small) + 1;
  double* const hv = work;
  double* const diag = work + stride;
  double* const rhs = work + 2 * stride;
  double* const m = work + 3 * stride;
  for (int k = 1; k <= n - 1; ++k) hv[k] = X(k + 1) - X(k);

  // Interior moments M(2) ... M(n-1); M(1) = M(n) = 0.
  if (n >= 3) {
    for (int k = 2; k <= n - 1; ++k) {
      diag[k] = 2.0 * (hv[k - 1] + hv[k]);
      rhs[k] = 6.0 * ((Y(k + 1) - Y(k)) / hv[k] - (Y(k) - Y(k - 1)) / hv[k - 1]);
    }
    // Row k+1 has sub-diagonal h(k); eliminate it with the reduced row k.
    for (int k = 2; k <= n - 2; ++k) {
      const double factor = hv[k] / diag[k];
      diag[k + 1] = diag[k + 1] - factor * hv[k];
      rhs[k + 1] = rhs[k + 1] - factor * rhs[k];
    }
    m[n - 1] = rhs[n - 1] / diag[n - 1];
    for (int k = n - 2; k >= 2; --k) m[k] = (rhs[k] - hv[k] * m[k + 1]) / diag[k];
  }

  for (int i = 1; i <= n - 1; ++i) {
    dy[i - 1] = (Y(i + 1) - Y(i)) / hv[i] - (2.0 * m[i] + m[i + 1]) * hv[i] / 6.0;
  }
  dy[n - 1] = (Y(n) - Y(n - 1)) / hv[n - 1] + (2.0 * m[n] + m[n - 1]) * hv[n - 1] / 6.0;
}

}  // namespace qv
