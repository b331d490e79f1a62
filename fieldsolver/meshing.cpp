// Single-pass mesher of a flat-bottomed tank; see meshing.hpp.
#include "fieldsolver/meshing.hpp"

#include "fieldsolver/column_stretching.hpp"
#include "fieldsolver/connect_elements.hpp"

namespace qv {

void meshing(const int node, const int element, const int nx, const int nz, const double alpha,
             const rt::Array1<double>& eta, const rt::Array1<double>& x, const double h, rt::Array2<double>& coord,
             rt::Array2<int>& elenod, int& nhbw, rt::Array2<double>& work) {
  for (int n = 1; n <= node; ++n) coord(n, 1) = coord(n, 2) = 0.0;
  for (int e = 1; e <= element; ++e) elenod(e, 1) = elenod(e, 2) = elenod(e, 3) = 0;

  // The ordinates of every column, bed at -h, then the nodes.
  for (int j = 1; j <= nx + 1; ++j) {
    const ColumnStretching column(eta(j), h, alpha, nz);
    for (int k = 1; k <= nz + 1; ++k) work(j, k) = column(k);
  }
  for (int j = 1; j <= nx + 1; ++j) {
    for (int k = 1; k <= nz + 1; ++k) {
      const int n = (j - 1) * (nz + 1) + k;
      coord(n, 1) = x(j);
      coord(n, 2) = work(j, k);
    }
  }

  connect_elements(nx, nz, elenod);
  nhbw = half_bandwidth(element, elenod);
}

}  // namespace qv
