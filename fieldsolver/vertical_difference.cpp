// The vertical three-point difference; see vertical_difference.hpp.
#include "fieldsolver/vertical_difference.hpp"

#include <cmath>

namespace qv {

// Differentiates the parabola through nodes n, n-1 and n-2 at node n, so n must be at least third
// in its column.
double vertical_difference(const rt::Array1<double>& pp, const rt::Array2<double>& coord, int n) {
  const double y0 = coord(n, 2);
  const double delta = std::fabs(y0 - coord(n - 1, 2));
  const double r = (y0 - coord(n - 2, 2)) / delta;
  return ((r * r - 1.0) * pp(n) - r * r * pp(n - 1) + pp(n - 2)) / (delta * r * (r - 1.0));
}

}  // namespace qv
