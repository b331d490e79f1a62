// eigvss: the largest eigenvalue of the conjugate-gradient tridiagonal
// matrix as the root of its characteristic polynomial in [start, 1], by
// Brent's zero finder zbrent on determ.
//
// eigvss(n, tri, start, zeta, itmax, ier)   returns the eigenvalue (the
//   final right end of zbrent's bracket, 1.0 when it reports 502)
//   n       order of the leading matrix (n >= 2)
//   tri     the tridiagonal matrix (d(k), e(k) the product of the couplings)
//   start   lower end of the bracket, the previous estimate
//   zeta    stopping tolerance; its digits, at least 4, are the accuracy
//   itmax   iteration limit of the solve; the evaluation limit is at least 50
//   ier     0, or the code of zbrent
//
// determ(n, tri, x)   det(T - x I) of the leading n x n matrix T (n >= 2),
//   from the last row upward; only the products e(k) enter, so the value
//   serves a non-symmetric tridiagonal matrix as well
//
// zbrent(n, tri, ftol, ndig, a, b, maxeval, ier)   a zero of determ in [a, b]
//   ftol     |f| at or below it counts as a zero
//   ndig     the bracket is closed to 10^-ndig relative (0.1 absolute floor)
//   a, b     the bracket (in/out); on return b is the estimate of the zero
//   maxeval  evaluation limit (in); evaluations made (out), the two of the
//            bracket included
//   ier      0; 501 no convergence within maxeval evaluations; 502 f(a)
//            and f(b) of the same sign (a and b unchanged, maxeval 2); both
//            warned at print level 1
#include <algorithm>
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

double determ(int n, CgTridiag tri, double xlmda) {
  double p2 = tri.d(n) - xlmda;
  double p1 = (tri.d(n - 1) - xlmda) * p2 - tri.e(n);
  for (int l = n - 1; l >= 2; --l) {
    const double p3 = p2;
    p2 = p1;
    p1 = (tri.d(l - 1) - xlmda) * p2 - tri.e(l) * p3;
  }
  return p1;
}

void zbrent(const State& st, int n, CgTridiag tri, double ftol, int ndig, double& a, double& b, int& maxeval,
            int& ier) {
  const double t = ipow(10.0, -ndig);
  ier = 0;
  int ic = 2;
  double fa = determ(n, tri, a);
  double fb = determ(n, tri, b);
  if (fa * fb > 0.0) {
    ier = 502;
    if (st.LEVEL >= 1)
      out(st,
          "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE ZBRENT  '/' ','    F(A) AND F(B) HAVE SAME SIGN   ')");
    maxeval = 2;
    return;
  }

  // z is the contrapoint: the root lies between b and z.
  double z = 0.0;
  double fz = 0.0;
  double d = 0.0;
  double e = 0.0;
  bool reset = true;
  for (;;) {
    if (reset) {
      z = a;
      fz = fa;
      d = b - a;
      e = d;
    }
    if (std::fabs(fz) < std::fabs(fb)) {
      a = b;
      b = z;
      z = a;
      fa = fb;
      fb = fz;
      fz = fa;
    }
    const double tol = t * std::max(std::fabs(b), 0.1);
    const double rm = (z - b) / 2.0;
    if (std::fabs(fb) <= ftol || std::fabs(z - b) <= tol) {
      a = z;
      break;
    }
    if (ic >= maxeval) {
      ier = 501;
      a = z;
      if (st.LEVEL >= 1)
        out(st,
            "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE ZBRENT  '/' ','    ALGORITHM FAILED TO CONVERGE   '/' ','    IN',I6,' ITERATIONS ')",
            ic);
      break;
    }

    bool bisect = std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb);
    if (!bisect) {
      double s = fb / fa;
      double p = 0.0;
      double q = 0.0;
      if (a == z) {
        // Linear interpolation.
        p = (z - b) * s;
        q = 1.0 - s;
      } else {
        // Inverse quadratic interpolation.
        q = fa / fz;
        const double r = fb / fz;
        p = s * ((z - b) * q * (q - r) - (b - a) * (r - 1.0));
        q = (q - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      s = e;
      e = d;
      if (2.0 * p >= 3.0 * rm * q || 2.0 * p >= std::fabs(s * q))
        bisect = true;
      else
        d = p / q;
    }
    if (bisect) {
      d = rm;
      e = rm;
    }

    a = b;
    fa = fb;
    double step = d;
    if (std::fabs(d) <= tol / 2.0) step = rm < 0.0 ? -tol / 2.0 : tol / 2.0;
    b = b + step;
    fb = determ(n, tri, b);
    ++ic;
    reset = !(fb * fz <= 0.0);
  }
  maxeval = ic;
}

double eigvss(const State& st, int n, CgTridiag tri, double start, double zeta, int itmax, int& ier) {
  // The digits are those of the logarithm rounded to single precision;
  // the cap only keeps a zero tolerance from overflowing the count.
  const float digits = static_cast<float>(-std::log10(std::fabs(zeta)));
  int ndig = std::isfinite(digits) ? static_cast<int>(std::min(digits, 300.0F)) : 300;
  if (ndig < 4) ndig = 4;
  int maxeval = std::max(itmax, 50);
  double a = start;
  double b = 1.0;
  zbrent(st, n, tri, 0.0, ndig, a, b, maxeval, ier);
  return b;
}

}  // namespace zodude
