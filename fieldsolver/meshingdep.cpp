// meshingdep: node coordinates of the surface-following tank mesh.
#include "fieldsolver/meshingdep.hpp"

#include <cmath>
#include <vector>

#include "simulation/fem_globalmodule.hpp"

namespace qv {

void meshingdep(const int node, const int nx, const int nz, const double alpha, const double slopeab,
                const double slopebb, const double slopecb, const double slopedb,
                const rt::Array1<double>& eta, const rt::Array1<double>& x, const double h,
                const double h0, rt::Array2<double>& coord) {
  (void)node;
  coord.fill(0.0);

  // The bed profile is chosen once per run: whether the raised part runs on to
  // the right wall is a property of the tank, not of where the last surface
  // node happens to sit after the nodes have moved.
  FemGlobalModule& fem = fem_globalmodule();
  if (fem.bedcase == 0) fem.bedcase = (slopecb == x(nx + 1)) ? 2 : 1;
  const bool to_wall = fem.bedcase == 2;

  const int ncol = nx + 1;
  std::vector<double> d(static_cast<std::size_t>(ncol) + 1, 0.0);
  for (int j = 1; j <= ncol; ++j) {
    const double xj = x(j);
    if (!to_wall) {
      if (slopebb <= xj && xj <= slopecb) {
        d[j] = h0;
      } else if (slopeab < xj && xj <= slopebb) {
        d[j] = h - (xj - slopeab) * (h - h0) / (slopebb - slopeab);
      } else if (slopecb < xj && xj <= slopedb) {
        d[j] = h - std::fabs(xj - slopedb) * (h - h0) / (slopedb - slopecb);
      } else {
        d[j] = h;
      }
    } else {
      if (xj >= slopebb) {
        d[j] = h0;
      } else if (slopeab < xj && xj <= slopebb) {
        d[j] = h - (xj - slopeab) * (h - h0) / (slopebb - slopeab);
      } else {
        d[j] = h;
      }
    }
  }

  const double dnz = static_cast<double>(nz);
  for (int j = 1; j <= ncol; ++j) {
    const double depth = d[j] + eta(j);
    for (int k = 1; k <= nz + 1; ++k) {
      const int n = (j - 1) * (nz + 1) + k;
      coord(n, 1) = x(j);
      if (k == 1) {
        coord(n, 2) = -d[j];
      } else {
        const double m = static_cast<double>(nz + 1 - k);
        coord(n, 2) = eta(j) - depth * (1.0 - std::exp(alpha * depth * m / dnz)) /
                                   (1.0 - std::exp(alpha * depth));
      }
    }
  }
}

}  // namespace qv
