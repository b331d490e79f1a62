// Single-pass mesher of a flat-bottomed tank; see meshing.hpp.
#include "fieldsolver/meshing.hpp"

#include <string>

#include "fieldsolver/column_stretching.hpp"
#include "fieldsolver/connect_elements.hpp"
#include "runtime/fatal.hpp"

namespace qv {

namespace {

// An array smaller than the mesh would be written beyond its end (one of no
// rows is never touched).
void require(const char* name, const int rows, const int cols, const int need_rows, const int need_cols) {
  // The zero-row exemption matters for elenod: nx = 0 or nz = 0 passes the count check with
  // element = 0, so an elenod of any shape is accepted.
  if (need_rows > 0 && (rows < need_rows || cols < need_cols)) {
    rt::fatal(std::string("meshing: ") + name + " holds " + std::to_string(rows) + " x " + std::to_string(cols) +
              " values; the mesh needs " + std::to_string(need_rows) + " x " + std::to_string(need_cols));
  }
}

}  // namespace

void meshing(const int node, const int element, const int nx, const int nz, const double alpha,
             const rt::Array1<double>& eta, const rt::Array1<double>& x, const double h, rt::Array2<double>& coord,
             rt::Array2<int>& elenod, int& nhbw, rt::Array2<double>& work) {
  // Tying both counts to nx and nz lets the later loops over nodes and over columns cover the same
  // rows: nx = 3, nz = 2 needs node = 12 and element = 12.
  if (nx < 0 || nz < 0 || node != (nx + 1) * (nz + 1) || element != 2 * nx * nz) {
    rt::fatal("meshing: node = " + std::to_string(node) + " and element = " + std::to_string(element) +
              " are no mesh of nx = " + std::to_string(nx) + " and nz = " + std::to_string(nz) +
              " cells (node = (nx+1)*(nz+1), element = 2*nx*nz, nx, nz >= 0)");
  }
  // Vectors are checked as a single column, so only their length counts.
  require("eta", eta.size(), 1, nx + 1, 1);
  require("x", x.size(), 1, nx + 1, 1);
  require("coord", coord.rows(), coord.cols(), node, 2);
  require("elenod", elenod.rows(), elenod.cols(), element, 3);
  require("work", work.rows(), work.cols(), nx + 1, nz + 1);
  // Only the mesh's own rows are cleared; an oversized array keeps its remaining contents.
  for (int n = 1; n <= node; ++n) coord(n, 1) = coord(n, 2) = 0.0;
  for (int e = 1; e <= element; ++e) elenod(e, 1) = elenod(e, 2) = elenod(e, 3) = 0;

  // The ordinates of every column, bed at -h, then the nodes.
  for (int j = 1; j <= nx + 1; ++j) {
    // The stretching depends on the column's own elevation, so it is set up once per column and
    // then evaluated at each level.
    const ColumnStretching column(eta(j), h, alpha, nz);
    for (int k = 1; k <= nz + 1; ++k) work(j, k) = column(k);
  }
  for (int j = 1; j <= nx + 1; ++j) {
    for (int k = 1; k <= nz + 1; ++k) {
      // Numbering runs up each column before moving on: with nz = 2, column 3 holds nodes 7 to 9.
      const int n = (j - 1) * (nz + 1) + k;
      coord(n, 1) = x(j);
      coord(n, 2) = work(j, k);
    }
  }

  connect_elements(nx, nz, elenod);
  // Reads the connectivity, so it has to follow connect_elements.
  nhbw = half_bandwidth(element, elenod);
}

}  // namespace qv
