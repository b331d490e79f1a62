// interp1: linear interpolation in a sample table.
#include "simulation/interp1.hpp"

#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"

namespace qv {

void interp1(const int n, const double* const x, const double* const y, const int m,
             const double* const xi, double* const yi) {
  for (int k = 0; k < m; ++k) {
    const double a = xi[k];
    int j = 0;  // 0-based index of the first sample strictly after a
    while (j < n && !(x[j] > a)) ++j;
    if (j == n) {
      rt::list_write(rt::console(), "ERROR IN INTERPOLATION");
      rt::pause_for_operator();
      // Beyond the table there is nothing to interpolate: hold the last value.
      yi[k] = n > 0 ? y[n - 1] : 0.0;
    } else if (j == 0) {
      yi[k] = y[0];
    } else {
      yi[k] = y[j] - (y[j] - y[j - 1]) * (x[j] - a) / (x[j] - x[j - 1]);
    }
  }
}

}  // namespace qv
