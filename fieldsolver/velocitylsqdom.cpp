// velocitylsqdom: nodal gradient by column differences and least squares.
#include "fieldsolver/velocitylsqdom.hpp"

#include <cmath>

#include "runtime/fatal.hpp"

namespace qv {

namespace {

// dphi/dy at row k of a column from nodes of the same column only.  Two nodes
// above: the forward three-point formula (mirror of the backward one).  Only
// one node above (nz = 2, row 2): the derivative of the quadratic through the
// column's three nodes.  nz = 1: the two-point difference.
double lower_rows_dy(int n, int k, int nz, const rt::Array1<double>& phi, const rt::Array2<double>& coord) {
  const double y0 = coord(n, 2);
  if (k + 2 <= nz + 1) {
    const double d = std::fabs(coord(n + 1, 2) - y0);
    const double r = (coord(n + 2, 2) - y0) / d;
    return -((r * r - 1.0) * phi(n) + phi(n + 2) - r * r * phi(n + 1)) / (d * r * (r - 1.0));
  }
  if (nz == 1) {
    const int bed = n - (k - 1);
    return (phi(bed + 1) - phi(bed)) / (coord(bed + 1, 2) - coord(bed, 2));
  }
  // nz = 2, k = 2: nodes n-1, n, n+1.
  const double h1 = y0 - coord(n - 1, 2);
  const double h2 = coord(n + 1, 2) - y0;
  return -h2 / (h1 * (h1 + h2)) * phi(n - 1) + (h2 - h1) / (h1 * h2) * phi(n) +
         h1 / (h2 * (h1 + h2)) * phi(n + 1);
}

}  // namespace

void velocitylsqdom(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                    double b, rt::Array2<double>& vel) {
  const int nz1 = nz + 1;
  if (nx < 1 || nz < 1 || node != (nx + 1) * nz1 || phi.size() < node || coord.rows() < node ||
      vel.rows() < node || vel.cols() < 2)
    rt::fatal("velocitylsqdom: needs nx >= 1, nz >= 1, node = (nx+1)*(nz+1) and arrays of node rows");

  // Vertical component.
  for (int j = 1; j <= nx + 1; ++j) {
    for (int k = 1; k <= nz1; ++k) {
      const int n = (j - 1) * nz1 + k;
      if (k >= 3) {
        const double d = std::fabs(coord(n, 2) - coord(n - 1, 2));
        const double r = (coord(n, 2) - coord(n - 2, 2)) / d;
        vel(n, 2) = ((r * r - 1.0) * phi(n) + phi(n - 2) - r * r * phi(n - 1)) / (d * r * (r - 1.0));
      } else {
        vel(n, 2) = lower_rows_dy(n, k, nz, phi, coord);
      }
    }
  }

  // Horizontal component by least squares with v held fixed.  Stencil
  // offsets in the order the neighbours enter the sums.
  const int interior[8] = {-nz1, nz1, -1, 1, -nz1 + 1, -nz1 - 1, nz1 + 1, nz1 - 1};
  const int surface[5] = {-nz1, nz1, -1, -nz1 - 1, nz1 - 1};
  const int bed[5] = {-nz1, nz1, 1, -nz1 + 1, nz1 + 1};
  const int wall[5] = {-nz1, 1, -1, -nz1 - 1, -nz1 + 1};
  const int top_corner[3] = {-nz1, -1, -nz1 - 1};
  const int bottom_corner[3] = {-nz1, 1, -nz1 + 1};
  for (int j = 2; j <= nx + 1; ++j) {
    for (int k = 1; k <= nz1; ++k) {
      const int n = (j - 1) * nz1 + k;
      const int* offsets;
      int count;
      if (j <= nx) {
        if (k == nz1) {
          offsets = surface, count = 5;
        } else if (k == 1) {
          offsets = bed, count = 5;
        } else {
          offsets = interior, count = 8;
        }
      } else if (k == nz1) {
        offsets = top_corner, count = 3;
      } else if (k == 1) {
        offsets = bottom_corner, count = 3;
      } else {
        offsets = wall, count = 5;
      }
      const double xn = coord(n, 1), yn = coord(n, 2), pn = phi(n);
      double sxx = 0.0, sxy = 0.0, sxs = 0.0;
      for (int i = 0; i < count; ++i) {
        const int m = n + offsets[i];
        const double dx = coord(m, 1) - xn;
        const double dy = coord(m, 2) - yn;
        const double dphi = phi(m) - pn;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double ex = dx / len;
        const double ey = dy / len;
        const double s = dphi / len;
        sxx += ex * ex;
        sxy += ex * ey;
        sxs += ex * s;
      }
      vel(n, 1) = (sxs - vel(n, 2) * sxy) / sxx;
    }
  }

  // Fixed values: u = b on the wave-maker face, v = 0 on the bed.
  for (int k = 1; k <= nz1; ++k) vel(k, 1) = b;
  for (int j = 1; j <= nx + 1; ++j) vel((j - 1) * nz1 + 1, 2) = 0.0;
}

}  // namespace qv
