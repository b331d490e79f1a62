// Least-squares velocity methods "LSQ" and "ELSQ".
#include "fieldsolver/velocitylsq.hpp"

#include <cmath>

#include "fieldsolver/require_mesh.hpp"
#include "fieldsolver/vertical_difference.hpp"
#include "fieldsolver/window_slopes.hpp"

namespace qv {

namespace {

// u at surface node m with v held at vfixed, from the five neighbours.
double surface_fit(int m, int nz, const rt::Array1<double>& pp, const rt::Array2<double>& coord, double vfixed) {
  // In order: the surface nodes to the left and right, the node below, and the nodes below those
  // two. For nz = 2 and m = 6 they are 3, 9, 5, 2 and 8, so m needs a column on both sides.
  const int neighbours[5] = {m - (nz + 1), m + (nz + 1), m - 1, m - nz - 2, m + nz};
  const double xm = coord(m, 1), ym = coord(m, 2), pm = pp(m);
  double sxs = 0.0, sxy = 0.0, sxx = 0.0;
  for (const int k : neighbours) {
    const double ex = coord(k, 1) - xm;
    const double ey = coord(k, 2) - ym;
    const double d = std::sqrt(ex * ex + ey * ey);
    const double ux = ex / d;
    const double uy = ey / d;
    const double s = (pp(k) - pm) / d;
    sxs += ux * s;
    sxy += ux * uy;
    sxx += ux * ux;
  }
  // Setting the derivative of the squared misfit with respect to u to zero gives u * sxx + vfixed
  // * sxy = sxs. A neighbour straight below has ux = 0 and adds nothing to any of the sums.
  return (sxs - vfixed * sxy) / sxx;
}

void lsq_velocity(int nx, int nz, const rt::Array1<double>& pp, const rt::Array2<double>& coord, double q,
                  rt::Array1<double>& v1, rt::Array1<double>& v2) {
  // All of v2 must be ready before the fits, which hold it fixed. The end columns lack a neighbour
  // on one side and get prescribed values; with nx = 1 no fit runs.
  for (int j = 1; j <= nx + 1; ++j) v2(j) = vertical_difference(pp, coord, j * (nz + 1));
  for (int j = 2; j <= nx; ++j) v1(j) = surface_fit(j * (nz + 1), nz, pp, coord, v2(j));
  v1(1) = q;
  v1(nx + 1) = 0.0;
}

}  // namespace

void velocitylsq(int nx, int nz, int /*node*/, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                 double q, rt::Array1<double>& v1, rt::Array1<double>& v2) {
  // nz >= 2 gives the vertical difference its two nodes below the surface.
  require_mesh("LSQ", nx, 1, nz, 2);
  lsq_velocity(nx, nz, pp, coord, q, v1, v2);
}

void velocityelsq(int nx, int nz, int /*node*/, const rt::Array1<double>& pp, const rt::Array2<double>& coord,
                  double q, rt::Array1<double>& v1, rt::Array1<double>& v2, rt::Array1<double>& etax) {
  require_mesh("ELSQ", nx, 4, nz, 2);
  lsq_velocity(nx, nz, pp, coord, q, v1, v2);
  rt::Array1<double> xs(nx + 1), ys(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    xs(j) = coord(j * (nz + 1), 1);
    ys(j) = coord(j * (nz + 1), 2);
  }
  window_etax(nx, xs, ys, etax);
}

}  // namespace qv
