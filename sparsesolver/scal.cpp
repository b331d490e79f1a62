// scal: symmetric diagonal scaling of the system; unscal: its reverse.
//
// With d(i) = sqrt(a(i,i)) the scaled system is (D^-1 A D^-1)(D u) = D^-1 b.
// scal takes the diagonal entries out of the rows (row i then starts at
// IA(i) + n + 1 - i, IA(n+1) unchanged) and keeps d(1..n) in A(1..n) and in
// the diagonal vector.  unscal restores the compressed rows with each row's
// diagonal entry first and IA exactly as before scal.
//
//   n          order (scal expects n >= 1 and IA(1) = 1)
//   ia,ja,a    compressed rows (in/out)
//   rhs, u     right-hand side and iterate (in/out)
//   d          diagonal vector, n values (out)
//   level      print level of the error blocks (>= 0 prints)
//   nout       output unit (every unit is the console)
//   ier        0, 401 (diagonal not positive) or 402 (no diagonal entry)
//
// A failure returns at once: rhs and u of the rows before the failing row
// stay scaled, the matrix arrays are untouched.
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

int diagonal_position(IVec ia, IVec ja, int i) {
  const int jend = ia(i + 1) - 1;
  for (int j = ia(i); j <= jend; ++j)
    if (ja(j) == i) return j;
  return 0;
}

void scal(int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec d, int level, int /*nout*/, int& ier) {
  for (int i = 1; i <= n; ++i) {
    const int jd = diagonal_position(ia, ja, i);
    if (jd == 0) {
      ier = 402;
      if (level >= 0)
        rt::write(rt::console(),
                  "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SCAL    '/' ','    NO DIAGONAL ENTRY IN ROW',I10)",
                  i);
      return;
    }
    const double di = a(jd);
    if (!(di > 0.0)) {
      ier = 401;
      if (level >= 0) {
        if (di == 0.0)
          rt::write(rt::console(),
                    "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SCAL    '/' ','    DIAGONAL ENTRY IN ROW ',I10,' IS ZERO')",
                    i);
        else
          rt::write(rt::console(),
                    "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SCAL    '/' ','    DIAGONAL ENTRY IN ROW ',I10,' NEGATIVE')",
                    i);
      }
      return;
    }
    const double s = std::sqrt(di);
    rhs(i) = rhs(i) / s;
    u(i) = u(i) * s;
    d(i) = s;
  }
  ier = 0;

  // Take the diagonal entries out of the rows.  Walking from the last row
  // backward and from the end of each row makes every move land on a place
  // already vacated.
  if (n > 1) {
    for (int i = n; i >= 1; --i) {
      const int m = n - i;
      const int jd = diagonal_position(ia, ja, i);
      for (int j = ia(i + 1) - 1; j >= ia(i); --j) {
        if (j == jd) continue;
        const int to = j > jd ? j + m : j + m + 1;
        ja(to) = ja(j);
        a(to) = a(j);
      }
      ia(i + 1) += m;
    }
  }
  ia(1) += n;

  for (int i = 1; i <= n; ++i) {
    const double di = d(i);
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) a(j) = a(j) / (d(ja(j)) * di);
  }
  for (int i = 1; i <= n; ++i) a(i) = d(i);
}

void unscal(int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec d) {
  if (n <= 0) return;
  for (int i = 1; i <= n; ++i) {
    const double di = a(i);
    u(i) = u(i) / di;
    rhs(i) = rhs(i) * di;
    d(i) = di;
  }
  for (int i = 1; i <= n; ++i) {
    const double di = d(i);
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) a(j) = (a(j) * di) * d(ja(j));
  }
  // Put the diagonal back in front of each row; the row moves toward the
  // start of the arrays, so copying forward is safe.
  for (int i = 1; i <= n; ++i) {
    const int p = ia(i) - (n + 1 - i);
    a(p) = d(i) * d(i);
    ja(p) = i;
    if (i != n) {
      const int jend = ia(i + 1) - 1;
      int to = p + 1;
      for (int j = ia(i); j <= jend; ++j, ++to) {
        a(to) = a(j);
        ja(to) = ja(j);
      }
    }
    ia(i) = p;
  }
}

}  // namespace zodude
