// The five-point window scheme; see window_slopes.hpp.
#include "fieldsolver/window_slopes.hpp"

#include <cmath>

#include "fieldsolver/drspline.hpp"

namespace qv {

// Every window passes drspline the addresses of five consecutive entries, so a and b must be
// stored contiguously; window_etax builds on these slopes and then replaces those near the ends.
void window_slopes(int nx, const rt::Array1<double>& a, const rt::Array1<double>& b, rt::Array1<double>& s) {
  double d[5];
  drspline(5, &a(1), &b(1), d);
  s(1) = d[0];
  s(2) = d[1];
  s(3) = d[2];
  for (int k = 2; k <= nx - 4; ++k) {
    drspline(5, &a(k), &b(k), d);
    s(k + 2) = d[2];
  }
  // Starts at nx-3 to end on node nx+1; with nx = 4 this is the first window again.
  drspline(5, &a(nx - 3), &b(nx - 3), d);
  s(nx - 1) = d[2];
  s(nx) = d[3];
  s(nx + 1) = d[4];
}

// Only etax(3..nx-1) keep their spline slopes; the right-end differences also divide by the first
// spacing, so they presume equal spacing there.
void window_etax(int nx, const rt::Array1<double>& xs, const rt::Array1<double>& ys, rt::Array1<double>& etax) {
  window_slopes(nx, xs, ys, etax);
  const double delta = std::fabs(xs(2) - xs(1));
  etax(1) = (4.0 * ys(2) - 3.0 * ys(1) - ys(3)) / (2.0 * delta);
  etax(2) = (ys(3) - ys(1)) / (2.0 * delta);
  etax(nx) = (3.0 * ys(nx) - 4.0 * ys(nx - 1) + ys(nx - 2)) / (2.0 * delta);
  etax(nx + 1) = (3.0 * ys(nx + 1) - 4.0 * ys(nx) + ys(nx - 1)) / (2.0 * delta);
}

}  // namespace qv
