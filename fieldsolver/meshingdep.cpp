// meshingdep: node coordinates of the surface-following tank mesh.
#include "fieldsolver/meshingdep.hpp"

#include <cmath>

#include "fieldsolver/column_stretching.hpp"
#include "runtime/fatal.hpp"

namespace qv {

// Turns the bed profile into a depth per abscissa, which meshingdep passes with the surface
// elevation to ColumnStretching to place the nodes of each column. The first interval that holds
// xj decides, and both slope tests exclude an empty interval, so slopes of zero length never
// divide by zero. With h = 10, h0 = 6, slopeab = 20 and slopebb = 40, xj = 30 gives 10 - 10*4/20 =
// 8.
double still_water_depth(const double xj, const double h, const double h0, const double slopeab,
                         const double slopebb, const double slopecb, const double slopedb, const bool to_wall) {
  if (!to_wall) {
    if (slopebb <= xj && xj <= slopecb) return h0;
    if (slopeab < xj && xj <= slopebb) return h - (xj - slopeab) * (h - h0) / (slopebb - slopeab);
    if (slopecb < xj && xj <= slopedb) return h - std::fabs(xj - slopedb) * (h - h0) / (slopedb - slopecb);
    return h;
  }
  // slopecb and slopedb play no part here, so a column beyond slopecb still gets h0.
  if (xj >= slopebb) return h0;
  if (slopeab < xj && xj <= slopebb) return h - (xj - slopeab) * (h - h0) / (slopebb - slopeab);
  return h;
}

void meshingdep(const int node, const int nx, const int nz, const double alpha, const double slopeab,
                const double slopebb, const double slopecb, const double slopedb,
                const rt::Array1<double>& eta, const rt::Array1<double>& x, const double h,
                const double h0, rt::Array2<double>& coord, const BedCase bedcase) {
  (void)node;
  // Every node of the grid is set below; an array of another shape is cleared.
  if (coord.rows() != (nx + 1) * (nz + 1) || coord.cols() != 2) coord.fill(0.0);

  // Stops before any column is placed, since the test below would treat undecided as a down-slope.
  if (bedcase == BedCase::undecided) rt::fatal("meshingdep: the bed profile of the run has not been decided");
  const bool to_wall = bedcase == BedCase::to_wall;

  const int ncol = nx + 1;
  for (int j = 1; j <= ncol; ++j) {
    const double bed = still_water_depth(x(j), h, h0, slopeab, slopebb, slopecb, slopedb, to_wall);
    const ColumnStretching column(eta(j), bed, alpha, nz);
    for (int k = 1; k <= nz + 1; ++k) {
      const int n = (j - 1) * (nz + 1) + k;
      coord(n, 1) = x(j);
      coord(n, 2) = column(k);
    }
  }
}

}  // namespace qv
