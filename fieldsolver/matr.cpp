// matr: seven-entry row product.
#include "fieldsolver/matr.hpp"

#include <string>

#include "runtime/fatal.hpp"

namespace qv {

void matr(const rt::Array1<double>& x, rt::Array1<double>& y, const rt::Array2<double>& a,
          const rt::Array2<int>& ja, const int n) {
  constexpr int slots = 7;
  if (n <= 0) return;
  if (a.rows() < n || a.cols() < slots || ja.rows() < n || ja.cols() < slots || y.size() < n)
    rt::fatal("matr: the arrays are smaller than n rows of seven slots");
  // Checked before any row is formed, so a bad index leaves y untouched.
  for (int k = 1; k <= slots; ++k)
    for (int i = 1; i <= n; ++i)
      if (ja(i, k) < 1 || ja(i, k) > x.size())
        rt::fatal("matr: column index " + std::to_string(ja(i, k)) + " of row " + std::to_string(i) + ", slot " +
                  std::to_string(k) + " lies outside x");
  for (int i = 1; i <= n; ++i) {
    double s = a(i, 1) * x(ja(i, 1));
    for (int k = 2; k <= slots; ++k) s = s + a(i, k) * x(ja(i, k));
    y(i) = s;
  }
}

}  // namespace qv
