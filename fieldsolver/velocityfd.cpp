// Spline-window velocity methods "LAN" and "EUL" and the five-point window
// scheme they share with "ELSQ" and "SIG".
#include "fieldsolver/velocityfd.hpp"

#include <cmath>
#include <string>

#include "fieldsolver/drspline.hpp"
#include "fieldsolver/phi_bvp.hpp"
#include "runtime/fatal.hpp"

namespace qv {

void require_mesh(const char* method, int nx, int nx_min, int nz, int nz_min) {
  if (nx < nx_min || nz < nz_min)
    rt::fatal(std::string("velocity method ") + method + " needs nx >= " + std::to_string(nx_min) +
              " and nz >= " + std::to_string(nz_min) + ", got nx = " + std::to_string(nx) +
              ", nz = " + std::to_string(nz));
}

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
  drspline(5, &a(nx - 3), &b(nx - 3), d);
  s(nx - 1) = d[2];
  s(nx) = d[3];
  s(nx + 1) = d[4];
}

void window_etax(int nx, const rt::Array1<double>& xs, const rt::Array1<double>& ys, rt::Array1<double>& etax) {
  double d[5];
  drspline(5, &xs(1), &ys(1), d);
  etax(3) = d[2];
  for (int k = 2; k <= nx - 4; ++k) {
    drspline(5, &xs(k), &ys(k), d);
    etax(k + 2) = d[2];
  }
  drspline(5, &xs(nx - 3), &ys(nx - 3), d);
  etax(nx - 1) = d[2];
  const double delta = std::fabs(xs(2) - xs(1));
  etax(1) = (4.0 * ys(2) - 3.0 * ys(1) - ys(3)) / (2.0 * delta);
  etax(2) = (ys(3) - ys(1)) / (2.0 * delta);
  etax(nx) = (3.0 * ys(nx) - 4.0 * ys(nx - 1) + ys(nx - 2)) / (2.0 * delta);
  etax(nx + 1) = (3.0 * ys(nx + 1) - 4.0 * ys(nx) + ys(nx - 1)) / (2.0 * delta);
}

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
