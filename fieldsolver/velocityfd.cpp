// Spline-window velocity methods "LAN" and "EUL".
#include "fieldsolver/velocityfd.hpp"

#include "fieldsolver/require_mesh.hpp"
#include "fieldsolver/vertical_difference.hpp"
#include "fieldsolver/window_slopes.hpp"

namespace qv {

namespace {

// Steps shared by both methods: v2 per column, the surface abscissae,
// elevations and potentials, and v1 from the windows with the end rules.
void spline_window_velocity(int nx, int nz, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                            double q, rt::Array1<double>& v1, rt::Array1<double>& v2, rt::Array1<double>& xs,
                            rt::Array1<double>& ys) {
  rt::Array1<double> phis(nx + 1);
  xs.allocate(nx + 1);
  ys.allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    const int n = j * (nz + 1);
    v2(j) = vertical_difference(pp, coord, n);
    xs(j) = coord(n, 1);
    ys(j) = coord(n, 2);
    phis(j) = pp(n);
  }
  window_slopes(nx, xs, phis, v1);
  v1(1) = q;
  v1(2) = v1(3) - (v1(3) - v1(1)) * (xs(3) - xs(2)) / (xs(3) - xs(1));
  v1(nx + 1) = 0.0;
}

}  // namespace

void velocityfd(int nx, int nz, int /*node*/, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                double q, rt::Array1<double>& v1, rt::Array1<double>& v2) {
  require_mesh("LAN", nx, 4, nz, 2);
  rt::Array1<double> xs, ys;
  spline_window_velocity(nx, nz, pp, coord, q, v1, v2, xs, ys);
}

void velocityfde(int nx, int nz, int /*node*/, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                 double q, rt::Array1<double>& v1, rt::Array1<double>& v2, rt::Array1<double>& etax) {
  require_mesh("EUL", nx, 4, nz, 2);
  rt::Array1<double> xs, ys;
  spline_window_velocity(nx, nz, pp, coord, q, v1, v2, xs, ys);
  window_etax(nx, xs, ys, etax);
}

}  // namespace qv
