// eigvns: the largest eigenvalue of the conjugate-gradient tridiagonal
// matrix by the rational QR iteration eqrt1s, as the smallest eigenvalue of
// the negated matrix.
//
// eigvns(n, tri, d, e2, ier)   returns the eigenvalue
//   n       order of the leading matrix
//   tri     the tridiagonal matrix; the products e(k) of the couplings are
//           the squared couplings of the equivalent symmetric matrix
//   d, e2   n values each, scratch
//   ier     0, or the code of eqrt1s
//
// eqrt1s(d, e2, n, m, isw, ier)   the m smallest eigenvalues of a symmetric
//   tridiagonal matrix by rational QR transformations with Newton shifts
//   d       n values: the diagonal (in); the eigenvalues in non-decreasing
//           order in d(1..m) (out; the rest overwritten)
//   e2      n values: e2(i), i >= 2, the squared coupling of i-1 and i (in;
//           e2(1) ignored); out: e2(k) an accumulated error bound of
//           eigenvalue k, e2(1) the index of a 601 warning
//   isw     1: the matrix is known to be positive definite (no shift below
//           zero); other: shifted by its lower Gershgorin bound
//   ier     0; 601 the iterates of an eigenvalue stopped increasing (the
//           routine goes on); 602 a pivot fell below zero with isw = 1 (the
//           routine stops)
#include <algorithm>
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

// A pivot at or below dlam ends the transformation: the eigenvalue is
// found (+1), or, below -dlam, the matrix is not positive definite (-1).
int pivot_outcome(double delta, double dlam) {
  if (delta > dlam) return 0;
  return delta >= -dlam ? 1 : -1;
}

void not_positive_definite(const State& st, int threshold) {
  if (st.LEVEL >= threshold)
    out(st,
        "('0','*** W A R N I N G ************'/' ','    IN ZODUDE ROUTINE EQRT1S  '/' ','    PARAMETER ISW = 1 BUT MATRIX   '/' ','    NOT POSITIVE DEFINITE')");
}

}  // namespace

void eqrt1s(const State& st, DVec d, DVec e2, int n, int m, int isw, int& ier) {
  const double drelpr = st.DRELPR;
  ier = 0;
  double dlam = 0.0;
  double err = 0.0;
  double s = 0.0;
  double tot = d(1);

  // Lower Gershgorin bound; couplings negligible against their diagonal
  // entries are dropped.
  {
    double q = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double p = q;
      if (i == 1 || p <= drelpr * (std::fabs(d(i)) + std::fabs(d(i - 1)))) e2(i) = 0.0;
      q = i < n ? std::sqrt(std::fabs(e2(i + 1))) : 0.0;
      tot = std::min(d(i) - p - q, tot);
    }
  }
  if (isw == 1 && tot < 0.0) {
    tot = 0.0;
  } else {
    for (int i = 1; i <= n; ++i) d(i) -= tot;
  }

  for (int k = 1; k <= m; ++k) {
    int i = n;
    double delta = 0.0;
    double f = 0.0;
    double qp = 0.0;
    bool found = false;
    while (!found) {
      // One transformation with the shift s.
      tot += s;
      delta = d(n) - s;
      i = n;
      dlam = std::max(dlam, std::fabs(drelpr * tot));
      const int outcome = pivot_outcome(delta, dlam);
      if (outcome < 0) {
        ier = 602;
        not_positive_definite(st, 1);
        return;
      }
      if (outcome > 0) break;
      if (k < n) {
        for (int j = k + 1; j <= n; ++j) {
          const double small = drelpr * (d(j) + d(j - 1));
          if (e2(j) <= small * small) e2(j) = 0.0;
        }
      }
      f = e2(n) / delta;
      qp = delta + f;
      double p = 1.0;
      if (k < n) {
        for (i = n - 1; i >= k; --i) {
          const double q = d(i) - s - f;
          const double r = q / qp;
          p = p * r + 1.0;
          const double ep = f * r;
          d(i + 1) = qp + ep;
          delta = q - ep;
          const int step = pivot_outcome(delta, dlam);
          if (step < 0) {
            ier = 602;
            // Met during the sweep, the warning shows from level 0.
            not_positive_definite(st, 0);
            return;
          }
          if (step > 0) {
            found = true;
            break;
          }
          f = e2(i) / q;
          qp = delta + f;
          e2(i + 1) = qp * ep;
        }
        if (found) break;
      }
      d(k) = qp;
      s = qp / p;
      if (tot + s > tot) continue;

      // The iterates stopped increasing: take the smallest remaining entry.
      ier = 601;
      e2(1) = k;
      if (st.LEVEL >= 1)
        out(st,
            "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE EQRT1S  '/' ','    SUCCESSIVE ITERATES TO THE',I10/' ','    EIGENVALUE WERE NOT MONOTONE INCREASING ')",
            k);
      s = 0.0;
      delta = qp;
      for (int j = k; j <= n; ++j) {
        if (d(j) <= delta) {
          i = j;
          delta = d(j);
        }
      }
      found = true;
    }

    // Eigenvalue k stands at position i: close the gap and put it first.
    if (i < n) e2(i + 1) = e2(i) * f / qp;
    for (int j = i - 1; j >= k; --j) {
      d(j + 1) = d(j) - s;
      e2(j + 1) = e2(j);
    }
    d(k) = tot;
    err += std::fabs(delta);
    e2(k) = err;
  }
}

double eigvns(const State& st, int n, CgTridiag tri, DVec d, DVec e2, int& ier) {
  d(1) = -tri.d(1);
  for (int i = 2; i <= n; ++i) {
    d(i) = -tri.d(i);
    e2(i) = std::fabs(tri.e(i));
  }
  eqrt1s(st, d, e2, n, 1, 0, ier);
  return -d(1);
}

}  // namespace zodude
