// simq: dense Gaussian elimination with partial pivoting, single precision.
#include "fieldsolver/simq.hpp"

#include <cmath>
#include <utility>

#include "runtime/fatal.hpp"

namespace qv {

void simq(rt::Array2<float>& a, rt::Array1<float>& b, const int n, int& ks) {
  ks = 0;
  if (n <= 0) return;
  if (a.rows() < n || a.cols() < n || b.size() < n) rt::fatal("simq: the arrays are smaller than the order n");
  constexpr float tiny = 1e-37F;

  for (int j = 1; j <= n; ++j) {
    int pivot_row = j;
    float biggest = 0.0F;
    for (int i = j; i <= n; ++i) {
      if (std::fabs(a(i, j)) > biggest) {
        biggest = std::fabs(a(i, j));
        pivot_row = i;
      }
    }
    if (biggest <= tiny) {
      ks = 1;
      return;
    }
    // Row j becomes the pivot row divided by the pivot, so its diagonal is 1.
    const float pivot = a(pivot_row, j);
    for (int m = j; m <= n; ++m) {
      std::swap(a(j, m), a(pivot_row, m));
      a(j, m) = a(j, m) / pivot;
    }
    std::swap(b(j), b(pivot_row));
    b(j) = b(j) / pivot;
    for (int l = j + 1; l <= n; ++l) {
      const float f = a(l, j);
      for (int m = j + 1; m <= n; ++m) a(l, m) = a(l, m) - f * a(j, m);
      b(l) = b(l) - b(j) * f;
    }
  }

  for (int i = n - 1; i >= 1; --i)
    for (int k = n; k > i; --k) b(i) = b(i) - a(i, k) * b(k);
}

}  // namespace qv
