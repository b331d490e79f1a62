// prsred and prsblk: the products with the two coupling blocks of a scaled
// system in red-black order, [I H; K I] with the nr = n - nb red points
// first.  The rows hold their off-diagonal entries only.  In full storage
// (st.ISYM != 0) the red rows hold H and the black rows K; in symmetric
// storage only the red rows hold entries and K is the transpose of H.
//
// prsred(nb, nr, ia, ja, a, y, v)   v <- v - H y
//   y   black vector, nb values (y(k) belongs to point nr + k)
//   v   red vector, nr values
// prsblk(nb, nr, ia, ja, a, x, v)   v <- v - K x
//   x   red vector, nr values
//   v   black vector, nb values
// A row's products are summed first and the sum is subtracted from v once.
#include "sparsesolver/package.hpp"

namespace zodude {

void prsred(int /*nb*/, int nr, IVec ia, IVec ja, DVec a, DVec y, DVec v) {
  for (int i = 1; i <= nr; ++i) {
    double sum = 0.0;
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) sum += a(j) * y(ja(j) - nr);
    v(i) -= sum;
  }
}

void prsblk(const State& st, int nb, int nr, IVec ia, IVec ja, DVec a, DVec x, DVec v) {
  if (st.ISYM != 0) {
    for (int k = 1; k <= nb; ++k) {
      const int i = nr + k;
      double sum = 0.0;
      const int jend = ia(i + 1) - 1;
      for (int j = ia(i); j <= jend; ++j) sum += a(j) * x(ja(j));
      v(k) -= sum;
    }
    return;
  }
  // Symmetric storage: scatter the red rows.
  for (int i = 1; i <= nr; ++i) {
    const double xi = x(i);
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) v(ja(j) - nr) -= a(j) * xi;
  }
}

}  // namespace zodude
