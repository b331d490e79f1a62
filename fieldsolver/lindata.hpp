// lindata: nodal fields of a triangle mesh evaluated at arbitrary points by
// the linear shape functions of the triangle that contains each point.
//
//   nn          node count (length of xnod, ynod, snod; rows of vnod)
//   npts        number of points
//   xnod, ynod  node abscissae and ordinates (nn each)
//   vnod        two-component nodal field, (nn, 2) column by column
//   snod        scalar nodal field (nn)
//   xpt, ypt    point abscissae and ordinates (npts each)
//   vpt         out: interpolated two-component field, (npts, 2) column by column
//   spt         out: interpolated scalar field (npts)
//   ien         connectivity, (nel, 3) column by column, counter-clockwise
//   nel         element count
//
// Each point goes to the lowest-numbered element whose three inclusive edge
// tests hold.  A point that no element contains exactly but that lies on the
// mesh boundary to within rounding goes to the lowest-numbered element that
// passes the tests with a tolerance of a few ulps (scaled by the coordinates)
// times the edge length.  A point that is still not located takes the values
// of the previous located point of the same call (zeros before the first).
//
// Searching every element for every point costs npts * nel tests.  When the
// arguments are the tank mesh of the model state (coord, elenod and element of
// fem_globalmodule, whose connectivity is the structured grid of the topology
// builder) with vertical node columns at strictly increasing abscissae, the
// point is looked up among the elements of the cell columns around its
// abscissa instead, which selects the same element.
#pragma once

#include <array>

namespace qv {

void lindata(int nn, int npts, const double* xnod, const double* ynod, const double* vnod, const double* snod,
             const double* xpt, const double* ypt, double* vpt, double* spt, const int* ien, int nel);

// Shape functions of the triangle (cox, coy) at point and the interpolated
// scalar (from zi) and components (from v1, v2).
void shapefn(const std::array<double, 3>& cox, const std::array<double, 3>& coy, const std::array<double, 3>& zi,
             const std::array<double, 3>& v1, const std::array<double, 3>& v2, const std::array<double, 2>& point,
             double& zval, double& v1val, double& v2val);

// The element that lindata takes for the point (xp, yp), or 0 when none; with
// use_locator false the search is always the full scan.  For tests and
// benchmarks of the search itself.
int lindata_element(int nn, const double* xnod, const double* ynod, const int* ien, int nel, double xp, double yp,
                    bool use_locator = true);

// True when lindata would search these arguments with the tank locator.
// Cell column c (1 ... nx) of the structured tank mesh that holds abscissa
// xp: X(c) <= xp < X(c+1), clamped to 1 ... nx, X(j) being the abscissa of
// the top node of node column j (xnod[j*nz1 - 1], nz1 nodes per column).
// The elements of cell columns c-1 ... c+1 are those that can contain the
// point.
int tank_cell_column(const double* xnod, int nx, int nz1, double xp);

bool lindata_uses_locator(int nn, const double* xnod, const double* ynod, const int* ien, int nel);

}  // namespace qv
