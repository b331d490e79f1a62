// The rational QR eigenvalue routine and the QR route of the largest
// eigenvalue against LAPACK's symmetric tridiagonal solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "sparsesolver/package.hpp"
#include "support/testsupport.hpp"

extern "C" void dstev_(const char* jobz, const int* n, double* d, double* e, double* z, const int* ldz, double* work,
                       int* info, std::size_t jobz_len);

namespace {

using zodude::DVec;

zodude::State quiet_state() {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.LEVEL = 2;
  return st;
}

// A random symmetric tridiagonal matrix: diagonal d(1..n), couplings c(2..n).
struct Tridiagonal {
  std::vector<double> d, c;
};

Tridiagonal random_tridiagonal(int n, std::mt19937& gen) {
  std::uniform_real_distribution<double> diag(-3.0, 5.0), off(-2.0, 2.0);
  Tridiagonal t{std::vector<double>(n), std::vector<double>(n, 0.0)};
  for (int i = 0; i < n; ++i) t.d[i] = diag(gen);
  for (int i = 1; i < n; ++i) t.c[i] = off(gen);
  return t;
}

// Eigenvalues in ascending order by LAPACK.
std::vector<double> lapack_eigenvalues(const Tridiagonal& t) {
  const int n = static_cast<int>(t.d.size());
  std::vector<double> d(t.d), e(std::max(n - 1, 1)), work(1);
  for (int i = 1; i < n; ++i) e[i - 1] = t.c[i];
  int info = 0;
  const int ldz = 1;
  dstev_("N", &n, d.data(), e.data(), nullptr, &ldz, work.data(), &info, 1);
  EXPECT_EQ(info, 0);
  return d;
}

double norm_of(const std::vector<double>& eig) {
  return std::max(std::fabs(eig.front()), std::fabs(eig.back()));
}

TEST(Eqrt1s, AllEigenvaluesMatchLapackOnRandomTridiagonals) {
  std::mt19937 gen(1234);
  const zodude::State st = quiet_state();
  for (const int n : {1, 2, 3, 5, 8, 13, 30, 64}) {
    for (int trial = 0; trial < 4; ++trial) {
      const Tridiagonal t = random_tridiagonal(n, gen);
      const std::vector<double> ref = lapack_eigenvalues(t);
      for (const int m : {n, (n + 1) / 2}) {
        std::vector<double> d(t.d), e2(n);
        for (int i = 1; i < n; ++i) e2[i] = t.c[i] * t.c[i];
        int ier = -1;
        const std::string text =
            qvtest::capture_stdout([&] { zodude::eqrt1s(st, DVec{d.data()}, DVec{e2.data()}, n, m, 0, ier); });
        EXPECT_EQ(ier, 0) << "n=" << n;
        EXPECT_EQ(text, "");
        for (int k = 0; k < m; ++k) EXPECT_NEAR(d[k], ref[k], 1e-12 * norm_of(ref)) << "n=" << n << " k=" << k;
        for (int k = 1; k < m; ++k) EXPECT_LE(d[k - 1], d[k]);
      }
    }
  }
}

TEST(Eqrt1s, UncoupledTwoByTwoGivesItsDiagonalSortedWithZeroBounds) {
  const zodude::State st = quiet_state();
  std::vector<double> d{3.5, -1.25}, e2{7.0, 0.0};
  int ier = -1;
  zodude::eqrt1s(st, DVec{d.data()}, DVec{e2.data()}, 2, 2, 0, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(d, (std::vector<double>{-1.25, 3.5}));
  EXPECT_EQ(e2, (std::vector<double>{0.0, 0.0}));
}

// ISW = 1 promises a positive definite matrix: an indefinite one is left
// unshifted and stops the routine with 602 and its warning, from level 1
// when the first pivot of a transformation is negative (diag(1, -2)), from
// level 0 when the sweep meets it (diag(-2, 1): the first pivot, 1, passes).
TEST(Eqrt1s, IndefiniteMatrixWithIswOneStopsWith602) {
  struct Case {
    std::vector<double> d;
    int threshold;  // lowest level that prints the warning
  };
  const Case cases[] = {{{1.0, -2.0}, 1}, {{-2.0, 1.0}, 0}};
  zodude::State st = quiet_state();
  for (const Case& c : cases) {
    for (const int level : {-1, 0, 1}) {
      st.LEVEL = level;
      std::vector<double> d = c.d, e2{0.0, 0.0};
      int ier = 0;
      const std::string text =
          qvtest::capture_stdout([&] { zodude::eqrt1s(st, DVec{d.data()}, DVec{e2.data()}, 2, 1, 1, ier); });
      EXPECT_EQ(ier, 602);
      EXPECT_EQ(text, level >= c.threshold ? "0*** W A R N I N G ************\n"
                                             "     IN ZODUDE ROUTINE EQRT1S  \n"
                                             "     PARAMETER ISW = 1 BUT MATRIX   \n"
                                             "     NOT POSITIVE DEFINITE\n"
                                           : "")
          << "d(1) = " << c.d[0] << " level " << level;
    }
  }
}

// The conjugate-gradient matrix is non-symmetric in general: its column k
// holds the product of the two couplings, which is the squared coupling of
// the equivalent symmetric matrix.
TEST(Eigvns, LargestEigenvalueOfTheProductFormMatchesLapack) {
  std::mt19937 gen(99);
  std::uniform_real_distribution<double> ratio(0.2, 5.0);
  const zodude::State st = quiet_state();
  for (const int n : {1, 2, 4, 9, 25}) {
    const Tridiagonal t = random_tridiagonal(n, gen);
    const std::vector<double> ref = lapack_eigenvalues(t);
    std::vector<double> tri(2 * n), scratch(2 * n);
    const zodude::CgTridiag view{DVec{tri.data()}};
    for (int k = 1; k <= n; ++k) {
      view.d(k) = t.d[k - 1];
      // Couplings b above and c below with |b c| = coupling squared; the
      // product may be negative, only its magnitude enters.
      const double b = t.c[k - 1] * ratio(gen);
      const double sign = k % 3 == 0 ? -1.0 : 1.0;
      view.e(k) = k == 1 ? 0.0 : sign * b * (t.c[k - 1] * t.c[k - 1] / b);
    }
    int ier = -1;
    const double largest = zodude::eigvns(st, n, view, DVec{scratch.data()}, DVec{scratch.data() + n}, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(largest, ref.back(), 1e-12 * norm_of(ref)) << "n=" << n;
    // The matrix itself is not touched.
    EXPECT_EQ(view.d(n), t.d[n - 1]);
  }
}

}  // namespace
