// snrm2: Euclidean norm with scaling against underflow and overflow.
//
// Phase 1 skips leading zeros; phase 2 sums small values scaled by the
// largest so far; phase 3 sums mid-range values unscaled; phase 4 sums
// scaled by the largest once a value is too large for an unscaled sum of n
// squares.  The thresholds keep the reference routine's single-precision
// values, so the switch points (and with them the rounding) are the same.
#include "fieldsolver/snrm2.hpp"

#include <cmath>
#include <cstddef>

namespace qv {

namespace {

constexpr double cutlo = static_cast<double>(4.441e-16F);
constexpr double cuthi = static_cast<double>(1.304e19F);

// The n elements taken, numbered 1..n in the order they are summed.
class Strided {
 public:
  Strided(int n, const double* x, int incx)
      : first_(incx >= 0 ? x : x + static_cast<std::ptrdiff_t>(1 - n) * incx), inc_(incx) {}
  double operator()(int m) const noexcept { return first_[static_cast<std::ptrdiff_t>(m - 1) * inc_]; }

 private:
  const double* first_;
  std::ptrdiff_t inc_;
};

// Adds v to the sum scaled by xmax, rescaling when v is the new largest.
void add_scaled(double v, double& sum, double& xmax) {
  if (std::fabs(v) <= xmax) {
    const double t = v / xmax;
    sum = sum + t * t;
  } else {
    const double t = xmax / v;
    sum = 1.0 + sum * (t * t);
    xmax = std::fabs(v);
  }
}

}  // namespace

double snrm2(const int n, const double* const x, const int incx) {
  if (n <= 0) return 0.0;
  const Strided e(n, x, incx);
  double sum = 0.0;
  double xmax = 0.0;
  int m = 1;

  // Phase 1: zeros so far.
  for (; m <= n; ++m) {
    const double v = e(m);
    if (v == 0.0) continue;
    if (std::fabs(v) > cutlo) break;
    xmax = std::fabs(v);
    const double t = v / xmax;
    sum = sum + t * t;
    ++m;
    // Phase 2: small values, scaled.
    for (; m <= n; ++m) {
      const double w = e(m);
      if (std::fabs(w) > cutlo) break;
      add_scaled(w, sum, xmax);
    }
    if (m <= n) sum = (sum * xmax) * xmax;  // back to an unscaled sum
    break;
  }
  if (m > n) return xmax * std::sqrt(sum);

  // Phase 3: mid range, no scaling.
  const double hitest = cuthi / static_cast<double>(static_cast<float>(n));
  for (; m <= n; ++m) {
    const double v = e(m);
    if (std::fabs(v) >= hitest) break;
    sum = sum + v * v;
  }
  if (m > n) return std::sqrt(sum);

  // Phase 4: large values, scaled.
  const double v = e(m);
  sum = (sum / v) / v;
  xmax = std::fabs(v);
  const double t = v / xmax;
  sum = sum + t * t;
  for (++m; m <= n; ++m) add_scaled(e(m), sum, xmax);
  return xmax * std::sqrt(sum);
}

}  // namespace qv
