// lsqdom_columns: velocitylsqdom on windows of node columns.
#include "fieldsolver/lsqdom_columns.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fieldsolver/lindata.hpp"
#include "fieldsolver/velocitylsqdom.hpp"

namespace qv {

// Splits the wanted columns into unbroken runs, copies phi and coord of each run and its bordering
// columns into small arrays, has velocitylsqdom work on those, and copies back only the run's own
// rows. lindata_columns gives the column range behind one point, from which a caller can mark
// wanted.
void lsqdom_columns(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                    double b, const std::vector<bool>& wanted, rt::Array2<double>& vel) {
  const int nz1 = nz + 1;
  if (nx < 1 || nz < 1 || node != (nx + 1) * nz1 || phi.size() < node || coord.rows() < node ||
      vel.rows() < node || vel.cols() < 2 || wanted.size() != static_cast<std::size_t>(nx + 1)) {
    velocitylsqdom(nx, nz, node, phi, coord, b, vel);  // reports the bad extents (or does the whole tank)
    return;
  }
  rt::Array1<double> wphi;
  rt::Array2<double> wcoord, wvel;
  int j = 1;
  while (j <= nx + 1) {
    if (!wanted[static_cast<std::size_t>(j - 1)]) {
      ++j;
      continue;
    }
    // The run of wanted columns first .. last, in the window lo .. hi.
    const int first = j;
    while (j <= nx + 1 && wanted[static_cast<std::size_t>(j - 1)]) ++j;
    // j already stands past the run, so the outer loop resumes there.
    const int last = j - 1;
    // With nx = 10, nz = 2 and columns 4 to 5 wanted, the window is columns 3 to 6: wnode = 12,
    // shift = 6. As nx >= 1, a window spans at least one cell.
    const int lo = std::max(first - 1, 1), hi = std::min(last + 1, nx + 1);
    const int wnode = (hi - lo + 1) * nz1, shift = (lo - 1) * nz1;
    wphi.allocate(wnode);
    wcoord.allocate(wnode, 2);
    wvel.allocate(wnode, 2);
    for (int n = 1; n <= wnode; ++n) {
      wphi(n) = phi(shift + n);
      wcoord(n, 1) = coord(shift + n, 1);
      wcoord(n, 2) = coord(shift + n, 2);
    }
    velocitylsqdom(hi - lo, nz, wnode, wphi, wcoord, b, wvel);
    // Border columns may lack a neighbour inside the window, so their values are dropped. In the
    // example n runs from 4 to 9, rows 10 to 15 of vel.
    for (int n = (first - lo) * nz1 + 1; n <= (last - lo + 1) * nz1; ++n) {
      vel(shift + n, 1) = wvel(n, 1);
      vel(shift + n, 2) = wvel(n, 2);
    }
  }
}

bool lindata_columns(int nx, int nz, int node, const double* xnod, const double* ynod, const int* ien, int nel,
                     bool located, double xp, double yp, int& first, int& last) {
  const int nz1 = nz + 1;
  if (!located) {
    const int e = lindata_element(node, xnod, ynod, ien, nel, xp, yp);
    if (e <= 0) return false;
    // Opposite extremes, so the first node sets both bounds.
    first = nx + 1;
    last = 1;
    for (int a = 0; a < 3; ++a) {
      const int col = (ien[static_cast<std::ptrdiff_t>(a) * nel + (e - 1)] - 1) / nz1 + 1;
      first = std::min(first, col);
      last = std::max(last, col);
    }
    return true;
  }
  if (std::isnan(xp) || std::isnan(yp)) return false;  // lindata locates no element
  const int c = tank_cell_column(xnod, nx, nz1, xp);
  first = std::max(c - 1, 1);
  // Cell c lies between node columns c and c+1, hence the +1 after clamping: c = 4 gives columns 3
  // to 6, c = nx = 10 gives 9 to 11.
  last = std::min(c + 1, nx) + 1;
  return true;
}

}  // namespace qv
