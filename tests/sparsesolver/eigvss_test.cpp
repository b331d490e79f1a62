// The characteristic polynomial, Brent's zero finder and the symmetric
// route of the largest eigenvalue on tridiagonal matrices of known spectra.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "sparsesolver/package.hpp"
#include "support/testsupport.hpp"

extern "C" void dstev_(const char* jobz, const int* n, double* d, double* e, double* z, const int* ldz, double* work,
                       int* info, std::size_t jobz_len);

namespace {

using zodude::CgTridiag;
using zodude::DVec;

zodude::State state_at(int level) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.LEVEL = level;
  return st;
}

// A tridiagonal matrix in the two-row column storage of the package.
struct Tri {
  std::vector<double> v;
  explicit Tri(int n) : v(static_cast<std::size_t>(2 * n), 0.0) {}
  CgTridiag view() { return CgTridiag{DVec{v.data()}}; }
};

// Zero diagonal and couplings 1/2: eigenvalues cos(j pi / (n+1)).
Tri chebyshev_matrix(int n) {
  Tri t(n);
  for (int k = 2; k <= n; ++k) t.view().e(k) = 0.25;
  return t;
}

double chebyshev_eigenvalue(int n, int j) { return std::cos(j * std::numbers::pi / (n + 1)); }

TEST(Determ, IsTheCharacteristicPolynomial) {
  for (const int n : {2, 3, 7}) {
    Tri t = chebyshev_matrix(n);
    for (const double x : {-0.7, 0.1, 0.35, 1.2}) {
      // det(T - x I) = prod (lambda_j - x).
      double product = 1.0;
      for (int j = 1; j <= n; ++j) product *= chebyshev_eigenvalue(n, j) - x;
      EXPECT_NEAR(zodude::determ(n, t.view(), x), product, 1e-13) << "n=" << n << " x=" << x;
    }
  }
  // Only the products of the couplings enter: a non-symmetric 2 x 2 with
  // couplings 2 and 3 has det = (1 - x)(4 - x) - 6.
  Tri t(2);
  t.view().d(1) = 1.0;
  t.view().d(2) = 4.0;
  t.view().e(2) = 6.0;
  EXPECT_EQ(zodude::determ(2, t.view(), 0.5), 0.5 * 3.5 - 6.0);
}

TEST(Zbrent, FindsTheLargestEigenvalueInItsBracket) {
  const zodude::State st = state_at(2);
  for (const int n : {2, 5, 12}) {
    Tri t = chebyshev_matrix(n);
    const double l1 = chebyshev_eigenvalue(n, 1);
    const double l2 = chebyshev_eigenvalue(n, 2);
    for (const int ndig : {4, 8, 12}) {
      double a = 0.5 * (l1 + l2);
      double b = 1.0;
      int maxeval = 100;
      int ier = -1;
      const std::string text =
          qvtest::capture_stdout([&] { zodude::zbrent(st, n, t.view(), 0.0, ndig, a, b, maxeval, ier); });
      EXPECT_EQ(ier, 0);
      EXPECT_EQ(text, "");
      EXPECT_LE(std::fabs(b - l1), std::pow(10.0, -ndig)) << "n=" << n << " ndig=" << ndig;
      // The root stays bracketed by a and b.
      EXPECT_LE(std::min(a, b), l1 + 1e-15);
      EXPECT_GE(std::max(a, b), l1 - 1e-15);
      EXPECT_GT(maxeval, 2);
      EXPECT_LT(maxeval, 100);
    }
  }
}

TEST(Zbrent, BracketWithoutSignChangeWarnsWith502) {
  Tri t = chebyshev_matrix(5);
  for (const int level : {0, 1}) {
    const zodude::State st = state_at(level);
    double a = chebyshev_eigenvalue(5, 1) + 0.01;
    double b = 1.0;
    const double a_in = a;
    int maxeval = 50;
    int ier = 0;
    const std::string text =
        qvtest::capture_stdout([&] { zodude::zbrent(st, 5, t.view(), 0.0, 5, a, b, maxeval, ier); });
    EXPECT_EQ(ier, 502);
    EXPECT_EQ(a, a_in);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(maxeval, 2);
    EXPECT_EQ(text, level >= 1 ? "0*** W A R N I N G ************\n"
                                 "0    IN ZODUDE ROUTINE ZBRENT  \n"
                                 "     F(A) AND F(B) HAVE SAME SIGN   \n"
                               : "");
  }
}

TEST(Zbrent, EvaluationLimitWarnsWith501AndTheCountReached) {
  Tri t = chebyshev_matrix(8);
  const zodude::State st = state_at(1);
  double a = 0.5 * (chebyshev_eigenvalue(8, 1) + chebyshev_eigenvalue(8, 2));
  double b = 1.0;
  int maxeval = 4;
  int ier = 0;
  const std::string text =
      qvtest::capture_stdout([&] { zodude::zbrent(st, 8, t.view(), 0.0, 12, a, b, maxeval, ier); });
  EXPECT_EQ(ier, 501);
  EXPECT_EQ(maxeval, 4);
  EXPECT_EQ(text,
            "0*** W A R N I N G ************\n"
            "0    IN ZODUDE ROUTINE ZBRENT  \n"
            "     ALGORITHM FAILED TO CONVERGE   \n"
            "     IN     4 ITERATIONS \n");
}

// Random spectra inside (-1, 1): a random symmetric tridiagonal scaled by
// its LAPACK spectrum, the search started between the two largest
// eigenvalues.  The accuracy is 10^-NDIG with NDIG the digits of ZETA, at
// least 4.
TEST(Eigvss, LargestEigenvalueWithinTheDigitsOfZeta) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  const zodude::State st = state_at(2);
  struct Tolerance {
    double zeta;
    int ndig;
  };
  for (const Tolerance tol : {Tolerance{5.0e-6, 5}, Tolerance{1.0e-6, 6}, Tolerance{1.0e-3, 4}, Tolerance{1.0e-10, 10}}) {
    for (const int n : {2, 3, 6, 15, 40}) {
      std::vector<double> d(n), c(n, 0.0);
      for (int i = 0; i < n; ++i) d[i] = uni(gen);
      for (int i = 1; i < n; ++i) c[i] = uni(gen);
      std::vector<double> eig(d), e(std::max(n - 1, 1)), work(std::max(2 * n - 2, 1));
      for (int i = 1; i < n; ++i) e[i - 1] = c[i];
      int info = 0;
      const int ldz = 1;
      dstev_("N", &n, eig.data(), e.data(), nullptr, &ldz, work.data(), &info, 1);
      ASSERT_EQ(info, 0);
      const double scale = 0.999 / std::max(std::fabs(eig.front()), std::fabs(eig.back()));
      Tri t(n);
      for (int k = 1; k <= n; ++k) {
        t.view().d(k) = d[k - 1] * scale;
        t.view().e(k) = k == 1 ? 0.0 : (c[k - 1] * scale) * (c[k - 1] * scale);
      }
      const double largest = eig.back() * scale;
      const double start = 0.5 * (eig[n - 2] + eig[n - 1]) * scale;
      int ier = -1;
      const double found = zodude::eigvss(st, n, t.view(), start, tol.zeta, 10, ier);
      EXPECT_EQ(ier, 0);
      EXPECT_LE(std::fabs(found - largest), std::pow(10.0, -tol.ndig)) << "n=" << n << " zeta=" << tol.zeta;
    }
  }
}

// Started above the largest eigenvalue the bracket [start, 1] holds no
// root: 502, and the result is the bracket's right end.
TEST(Eigvss, StartAboveTheSpectrumGives502AndOne) {
  Tri t = chebyshev_matrix(4);
  const zodude::State st = state_at(0);
  int ier = 0;
  EXPECT_EQ(zodude::eigvss(st, 4, t.view(), chebyshev_eigenvalue(4, 1) + 0.05, 5.0e-6, 100, ier), 1.0);
  EXPECT_EQ(ier, 502);
}

}  // namespace
