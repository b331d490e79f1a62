// Test fixtures of the spline fit and the regridding: the masked console
// and an independent natural spline (direct tridiagonal solve and the moment
// form of the cubic).
#pragma once

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "runtime/array.hpp"
#include "support/testsupport.hpp"

namespace regridtest {

inline rt::Array1<float> floats(const std::vector<double>& v) {
  rt::Array1<float> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = static_cast<float>(v[static_cast<std::size_t>(i - 1)]);
  return a;
}

// The full-row tridiagonal pattern of the n-2 interior moments.
struct Pattern {
  rt::Array1<int> ia, ja;
  explicit Pattern(int n) {
    const int nn = n - 2;
    ia.allocate(n - 1);
    ja.allocate(nn > 0 ? 3 * nn - 2 : 0);
    int p = 1;
    for (int k = 1; k <= nn; ++k) {
      ia(k) = p;
      for (int c = std::max(1, k - 1); c <= std::min(nn, k + 1); ++c) ja(p++) = c;
    }
    ia(nn + 1 > 0 ? nn + 1 : 1) = p;
  }
};

// The CPU time of "Total time taken" and the iteration count of the solver's
// convergence line vary from run to run.
inline std::string mask_console(const std::string& text) {
  std::string t = std::regex_replace(text, std::regex("Total time taken[^\n]*"), "Total time taken <t>");
  return std::regex_replace(t, std::regex("CONVERGED IN +[0-9]+"), "CONVERGED IN <k>");
}

// Natural cubic spline in double precision, by a direct (Thomas) solve of the
// tridiagonal moment system; h and the right-hand side are given.
inline std::vector<double> thomas(const std::vector<double>& sub, const std::vector<double>& diag,
                                  const std::vector<double>& sup, std::vector<double> rhs) {
  const std::size_t n = diag.size();
  std::vector<double> c(n), d = diag;
  for (std::size_t i = 1; i < n; ++i) {
    const double w = sub[i] / d[i - 1];
    d[i] -= w * sup[i - 1];
    rhs[i] -= w * rhs[i - 1];
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) x[i] = (rhs[i] - (i + 1 < n ? sup[i] * x[i + 1] : 0.0)) / d[i];
  return x;
}

// Moments M(1..n) (0-based vector, natural ends) of the spline through (s, y),
// from the system formed with the fit's single-precision entries.
inline std::vector<double> direct_moments(const rt::Array1<float>& s, const rt::Array1<float>& y) {
  const int n = s.size();
  std::vector<float> h(static_cast<std::size_t>(n - 1)), dy(static_cast<std::size_t>(n - 1));
  for (int i = 0; i < n - 1; ++i) {
    h[static_cast<std::size_t>(i)] = s(i + 2) - s(i + 1);
    dy[static_cast<std::size_t>(i)] = (y(i + 2) - y(i + 1)) / h[static_cast<std::size_t>(i)];
  }
  const std::size_t nn = static_cast<std::size_t>(n - 2);
  std::vector<double> sub(nn), diag(nn), sup(nn), rhs(nn);
  for (std::size_t k = 0; k < nn; ++k) {
    sub[k] = h[k];
    diag[k] = static_cast<float>(2.0F * (h[k] + h[k + 1]));
    sup[k] = h[k + 1];
    rhs[k] = static_cast<float>(6.0F * (dy[k + 1] - dy[k]));
  }
  std::vector<double> m(static_cast<std::size_t>(n), 0.0);
  if (nn > 0) {
    const std::vector<double> inner = thomas(sub, diag, sup, rhs);
    for (std::size_t k = 0; k < nn; ++k) m[k + 1] = inner[k];
  }
  return m;
}

// Value at t of the cubic with knots s, ordinates y and moments m (0-based),
// in the moment form, on the interval that holds t (the last one beyond it).
inline double spline_value(const std::vector<double>& s, const std::vector<double>& y, const std::vector<double>& m,
                           double t) {
  std::size_t i = 0;
  while (i + 2 < s.size() && t > s[i + 1]) ++i;
  const double h = s[i + 1] - s[i];
  const double a = s[i + 1] - t, b = t - s[i];
  return m[i] * a * a * a / (6.0 * h) + m[i + 1] * b * b * b / (6.0 * h) + (y[i] / h - m[i] * h / 6.0) * a +
         (y[i + 1] / h - m[i + 1] * h / 6.0) * b;
}

inline std::vector<double> doubles(const rt::Array1<float>& a) {
  std::vector<double> v(static_cast<std::size_t>(a.size()));
  for (int i = 1; i <= a.size(); ++i) v[static_cast<std::size_t>(i - 1)] = a(i);
  return v;
}

}  // namespace regridtest
