// sbelm: removal of the rows whose off-diagonal entries are negligible
// against a positive diagonal.  Such a row is solved at once: it stays in
// the system as an identity row holding its solution value in the
// right-hand side, and its couplings are moved to the right-hand sides of the
// rows it was coupled to, so that the iteration sees only the other rows.
//
//   n        order (n < 1 returns at once with ier = 0)
//   ia, ja   compressed rows (read only)
//   a        values (in/out): an eliminated row keeps only its diagonal, as
//            1.0; every coupling to an eliminated row becomes 0
//   rhs      right-hand side (in/out)
//   imark    n values (out): i for an eliminated row i, else 0
//   rmax     n values (out): the largest off-diagonal magnitude of row i (of
//            row and column i in symmetric storage), the diagonal value for
//            an eliminated row
//   tol      row i is eliminated when rmax(i) / a(i,i) <= tol, or, with no
//            off-diagonal entry, when 1 / a(i,i) <= tol
//   isym     storage mode: 0 upper triangle, other full rows
//   level    print level (>= 0 prints the error blocks)
//   nout     output unit (every unit is the console)
//   ier      0; 101 a diagonal entry not positive; 102 a row without its
//            diagonal entry (an empty row included)
//
// Every row is checked before anything is changed, so that an error leaves
// the system as it came.
#include <algorithm>
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

void no_diagonal(int level, int row) {
  if (level >= 0)
    rt::write(rt::console(),
              "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBELM   '/' ','    NO DIAGONAL ENTRY IN ROW  ',I10)",
              row);
}

// The code of the first faulty row, in the order the rows are examined: the
// empty rows first, then row by row the missing or non-positive diagonal.
int check_rows(int n, IVec ia, IVec ja, DVec a, int level) {
  for (int i = 1; i <= n; ++i) {
    if (ia(i + 1) <= ia(i)) {
      no_diagonal(level, i);
      return 102;
    }
  }
  for (int i = 1; i <= n; ++i) {
    const int jd = diagonal_position(ia, ja, i);
    if (jd == 0) {
      no_diagonal(level, i);
      return 102;
    }
    if (a(jd) <= 0.0) {
      if (level >= 0)
        rt::write(rt::console(),
                  "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBELM   '/' ','    DIAGONAL ELEMENT',I10,' NOT POSITIVE  '/' ','    CURRENT VALUE = ',D15.8)",
                  i, a(jd));
      return 101;
    }
  }
  return 0;
}

}  // namespace

void sbelm(int n, IVec ia, IVec ja, DVec a, DVec rhs, IVec imark, DVec rmax, double tol, int isym, int level,
           int /*nout*/, int& ier) {
  ier = 0;
  if (n < 1) return;
  ier = check_rows(n, ia, ja, a, level);
  if (ier != 0) return;

  ivfill(n, imark, 0);
  vfill(n, rmax, 0.0);
  for (int i = 1; i <= n; ++i) {
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) {
      const int col = ja(j);
      if (col == i) continue;
      const double mag = std::fabs(a(j));
      rmax(i) = std::max(rmax(i), mag);
      if (isym == 0) rmax(col) = std::max(rmax(col), mag);
    }
  }

  int removed = 0;
  for (int i = 1; i <= n; ++i) {
    const int jd = diagonal_position(ia, ja, i);
    const double di = a(jd);
    const bool negligible = rmax(i) > 0.0 ? rmax(i) / di <= tol : 1.0 / di <= tol;
    if (!negligible) continue;
    imark(i) = i;
    rmax(i) = di;
    a(jd) = 1.0;
    rhs(i) = rhs(i) / di;
    ++removed;
  }
  if (removed == 0) return;

  for (int i = 1; i <= n; ++i) {
    const bool gone = imark(i) != 0;
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) {
      const int col = ja(j);
      if (col == i) continue;
      if (gone) {
        // In symmetric storage the row holds the only copy of the coupling.
        if (isym == 0 && imark(col) == 0) rhs(col) -= a(j) * rhs(i);
        a(j) = 0.0;
      } else if (imark(col) != 0) {
        rhs(i) -= a(j) * rhs(col);
        a(j) = 0.0;
      }
    }
  }
}

}  // namespace zodude
