// Sigma-coordinate velocity methods "SIGL" and "SIG", and sigvelocitydom.
#include "fieldsolver/sigvelocityfd.hpp"

#include <cmath>

#include "fieldsolver/require_mesh.hpp"
#include "fieldsolver/window_slopes.hpp"

namespace qv {

namespace {

// One-sided second-order derivative at point 0 from points 0, 1, 2 lying on
// one side of it: t are the coordinates, f the values.
double three_point(double t0, double t1, double t2, double f0, double f1, double f2) {
  // The coordinates must fall from t0 to t2, which makes r greater than 1; with rising ones r
  // turns negative and the formula fails, hence the separate forward_first. At equal spacing r = 2
  // and this is (3*f0 - 4*f1 + f2) / (2d). Coinciding points divide by zero.
  const double d = std::fabs(t0 - t1);
  const double r = (t0 - t2) / d;
  return ((r * r - 1.0) * f0 - r * r * f1 + f2) / (d * r * (r - 1.0));
}

// Central difference over the two neighbouring intervals.
double central(double tm, double t0, double tp, double fm, double fp) {
  // This is the slope of the chord between the outer points, so the middle value is not needed. It
  // is second-order only for equal intervals: for f = t*t at 0, 1, 3 it gives 9/3 = 3, while the
  // derivative at 1 is 2.
  return (fp - fm) / (std::fabs(t0 - tp) + std::fabs(t0 - tm));
}

// The forward one-sided formula at the first column, written with the signed
// first spacing.
double forward_first(const rt::Array1<double>& xs, const rt::Array1<double>& f) {
  const double d1 = xs(2) - xs(1);
  const double rho1 = (xs(3) - xs(1)) / d1;
  return -((rho1 * rho1 - 1.0) * f(1) - rho1 * rho1 * f(2) + f(3)) / (d1 * rho1 * (rho1 - 1.0));
}

// Surface values by column: position xs, ys, potential phis, sigma derivative p and along-surface
// derivative f. Only columns 2..nx of f are set.
struct SurfaceSigma {
  rt::Array1<double> xs, ys, phis, p, f;
};

// Steps shared by "SIGL" and "SIG": sigma derivative P and v2 per column, the
// surface data, and the along-surface derivative F for columns 2..nx.
void sigma_surface(int nx, int nz, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                   const rt::Array2<double>& coord, double h, rt::Array1<double>& v2, SurfaceSigma& s) {
  const int nz1 = nz + 1;
  s.xs.allocate(nx + 1);
  s.ys.allocate(nx + 1);
  s.phis.allocate(nx + 1);
  s.p.allocate(nx + 1);
  s.f.allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    // Nodes are numbered up each column, so j * nz1 is the surface node: with nz = 4, column 3
    // ends at node 15 and the stencil takes 15, 14 and 13. Fewer than two cells over the depth
    // would reach into the previous column.
    const int n = j * nz1;
    const double depth = eta(j) + h;
    const double s0 = (coord(n, 2) + h) / depth;
    const double s1 = (coord(n - 1, 2) + h) / depth;
    const double s2 = (coord(n - 2, 2) + h) / depth;
    s.p(j) = three_point(s0, s1, s2, pp(n), pp(n - 1), pp(n - 2));
    // Sigma is (y + h) / depth, 0 at the bed y = -h, so a y derivative is the sigma derivative
    // divided by depth.
    v2(j) = s.p(j) / depth;
    s.xs(j) = coord(n, 1);
    s.ys(j) = coord(n, 2);
    s.phis(j) = pp(n);
  }
  for (int j = 2; j <= nx - 1; ++j)
    s.f(j) = central(s.xs(j - 1), s.xs(j), s.xs(j + 1), s.phis(j - 1), s.phis(j + 1));
  // Backward from column nx, which keeps the end-wall column nx+1 out of the derivative.
  s.f(nx) = three_point(s.xs(nx), s.xs(nx - 1), s.xs(nx - 2), s.phis(nx), s.phis(nx - 1), s.phis(nx - 2));
}

void sigma_velocity(int nx, const rt::Array1<double>& eta, double q, double h, const SurfaceSigma& s,
                    const rt::Array1<double>& etax, rt::Array1<double>& v1) {
  // The along-surface derivative also contains the vertical change picked up on the slope;
  // subtracting it leaves the horizontal velocity. Where ys equals eta the subtracted term reduces
  // to etax * v2.
  for (int j = 3; j <= nx; ++j) {
    const double depth = eta(j) + h;
    v1(j) = s.f(j) - etax(j) * s.p(j) * (s.ys(j) + h) / (depth * depth);
  }
  // The wall value and v1(3) must both be set before column 2 is interpolated linearly between
  // them: with x = 0, 1, 2, v1(1) = 2 and v1(3) = 4, v1(2) becomes 3.
  v1(1) = q;
  v1(2) = v1(3) - (v1(3) - v1(1)) * (s.xs(3) - s.xs(2)) / (s.xs(3) - s.xs(1));
  v1(nx + 1) = 0.0;
}

}  // namespace

void sigvelocityfd(int nx, int nz, int /*node*/, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                   const rt::Array2<double>& coord, double q, double h, rt::Array1<double>& v1,
                   rt::Array1<double>& v2, rt::Array1<double>& etax) {
  // With nx = 2, column 3 would be the end wall, and the interpolation for column 2 would read
  // v1(3) before it is set.
  require_mesh("SIGL", nx, 3, nz, 2);
  SurfaceSigma s;
  sigma_surface(nx, nz, eta, pp, coord, h, v2, s);
  const rt::Array1<double>& xs = s.xs;
  for (int j = 2; j <= nx - 1; ++j) etax(j) = central(xs(j - 1), xs(j), xs(j + 1), eta(j - 1), eta(j + 1));
  etax(nx) = three_point(xs(nx), xs(nx - 1), xs(nx - 2), eta(nx), eta(nx - 1), eta(nx - 2));
  etax(nx + 1) = three_point(xs(nx + 1), xs(nx), xs(nx - 1), eta(nx + 1), eta(nx), eta(nx - 1));
  etax(1) = forward_first(xs, eta);
  sigma_velocity(nx, eta, q, h, s, etax, v1);
}

void sigvelocityfde(int nx, int nz, int /*node*/, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                    const rt::Array2<double>& coord, double q, double h, rt::Array1<double>& v1,
                    rt::Array1<double>& v2, rt::Array1<double>& etax) {
  require_mesh("SIG", nx, 4, nz, 2);
  SurfaceSigma s;
  sigma_surface(nx, nz, eta, pp, coord, h, v2, s);
  // The one step that differs from "SIGL": slopes come from window_etax on the surface nodes
  // instead of differences of eta. It needs xs and ys, so sigma_surface has to run first.
  window_etax(nx, s.xs, s.ys, etax);
  sigma_velocity(nx, eta, q, h, s, etax, v1);
}

void sigvelocitydom(int nx, int nz, int node, const rt::Array1<double>& eta, const rt::Array1<double>& pp,
                    const rt::Array2<double>& coord, double q, double h, rt::Array2<double>& velocity) {
  // A single cell over the depth is enough here because level 2 has a two-point fallback; the
  // one-sided end slopes need three columns, hence nx of at least 2.
  require_mesh("sigvelocitydom", nx, 2, nz, 1);
  const int nz1 = nz + 1;
  rt::Array1<double> sigma(node), phis(node), xs(nx + 1), slope(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    const double depth = eta(j) + h;
    for (int k = 1; k <= nz1; ++k) {
      const int n = (j - 1) * nz1 + k;
      sigma(n) = (coord(n, 2) + h) / depth;
    }
    xs(j) = coord(j * nz1, 1);
  }
  // Sigma derivative within each column: 0 at the bed, central at level 2
  // (the two-point difference when level 2 is the surface), one-sided above.
  for (int j = 1; j <= nx + 1; ++j) {
    const int base = (j - 1) * nz1;
    // Zero vertical velocity at the bed, imposed rather than differenced.
    phis(base + 1) = 0.0;
    const int n2 = base + 2;
    if (nz >= 2) {
      phis(n2) = central(sigma(n2 - 1), sigma(n2), sigma(n2 + 1), pp(n2 - 1), pp(n2 + 1));
    } else {
      phis(n2) = (pp(n2) - pp(n2 - 1)) / (sigma(n2) - sigma(n2 - 1));
    }
    for (int k = 3; k <= nz1; ++k) {
      const int n = base + k;
      phis(n) = three_point(sigma(n), sigma(n - 1), sigma(n - 2), pp(n), pp(n - 1), pp(n - 2));
    }
  }
  // Local slope: central for columns 2..nx, one-sided at both ends.
  for (int j = 2; j <= nx; ++j) slope(j) = central(xs(j - 1), xs(j), xs(j + 1), eta(j - 1), eta(j + 1));
  slope(nx + 1) = three_point(xs(nx + 1), xs(nx), xs(nx - 1), eta(nx + 1), eta(nx), eta(nx - 1));
  slope(1) = forward_first(xs, eta);
  for (int j = 1; j <= nx + 1; ++j) {
    const double depth = eta(j) + h;
    for (int k = 1; k <= nz1; ++k) {
      const int n = (j - 1) * nz1 + k;
      double phix;
      if (j == 1) {
        phix = q;
      } else if (j == nx + 1) {
        phix = 0.0;
      } else {
        // Nodes n - nz1 and n + nz1 are the same level in the neighbouring columns, so this
        // difference follows the mesh line and still includes its vertical change.
        phix = central(coord(n - nz1, 1), coord(n, 1), coord(n + nz1, 1), pp(n - nz1), pp(n + nz1));
      }
      // The correction is weighted by height above the bed: nothing at y = -h, half the surface
      // slope at mid-depth, all of it at the surface.
      velocity(n, 1) = phix - slope(j) * phis(n) * (coord(n, 2) + h) / (depth * depth);
      velocity(n, 2) = phis(n) / depth;
    }
  }
}

}  // namespace qv
