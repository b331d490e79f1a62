// Triangle connectivity and half bandwidth; see connect_elements.hpp.
#include "fieldsolver/connect_elements.hpp"

#include <cstdlib>

namespace qv {

void connect_elements(int nx, int nz, rt::Array2<int>& elenod) {
  int m = 0;
  for (int j = 1; j <= nx; ++j) {
    for (int k = 1; k <= nz; ++k) {
      ++m;
      // Nodes are numbered up each column of nz+1, so a+nz+1 is the node to the right: with nz =
      // 10, cell j = 2, k = 1 has a = 12 and right neighbour 23.
      const int a = (j - 1) * (nz + 1) + k;
      elenod(2 * m - 1, 1) = a;
      elenod(2 * m - 1, 2) = a + nz + 1;
      elenod(2 * m - 1, 3) = a + nz + 2;
      elenod(2 * m, 1) = a;
      elenod(2 * m, 2) = a + nz + 2;
      elenod(2 * m, 3) = a + 1;
    }
  }
}

int half_bandwidth(int element, const rt::Array2<int>& elenod) {
  int nhbw = element > 0 ? 1 : 0;
  for (int e = 1; e <= element; ++e) {
    for (int p = 1; p <= 3; ++p) {
      for (int q = p + 1; q <= 3; ++q) {
        // The +1 counts the diagonal. In this tank mesh the widest pair is a and a+nz+2, so nz =
        // 10 gives 13.
        const int w = std::abs(elenod(e, p) - elenod(e, q)) + 1;
        if (w > nhbw) nhbw = w;
      }
    }
  }
  return nhbw;
}

}  // namespace qv
