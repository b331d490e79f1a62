// Sweeps and vector kernels on small scaled systems computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sparsesolver/package.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// The scaled 2 x 2 system with off-diagonal 0.5: rows hold off-diagonal
// entries only, positions 1..2 of A would hold the diagonal roots.
struct Scaled2 {
  std::vector<int> ia, ja;
  std::vector<double> a;
  explicit Scaled2(bool symmetric) {
    if (symmetric) {
      ia = {3, 4, 4};
      ja = {0, 0, 2};
      a = {1.0, 1.0, 0.5};
    } else {
      ia = {3, 4, 5};
      ja = {0, 0, 2, 1};
      a = {1.0, 1.0, 0.5, 0.5};
    }
  }
  IVec IA() { return IVec{ia.data()}; }
  IVec JA() { return IVec{ja.data()}; }
  DVec A() { return DVec{a.data()}; }
};

TEST(Pssor1, TwoByTwoStepInBothStorageModes) {
  for (const bool symmetric : {false, true}) {
    Scaled2 s(symmetric);
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    st.OMEGA = 1.0;
    std::vector<double> u{0.0, 0.0}, rhs{1.0, 1.0}, fr(2), br(2);
    zodude::pssor1(st, 2, s.IA(), s.JA(), s.A(), DVec{u.data()}, DVec{rhs.data()}, DVec{fr.data()}, DVec{br.data()});
    EXPECT_EQ(u, (std::vector<double>{0.75, 0.5}));
    EXPECT_EQ(fr, (std::vector<double>{1.0, 0.5}));
    EXPECT_EQ(br, (std::vector<double>{0.75, 0.5}));
    EXPECT_EQ(rhs, symmetric ? (std::vector<double>{1.0, 0.5}) : (std::vector<double>{1.0, 1.0}));

    // The two halves alone give the same values.
    std::vector<double> v{0.0, 0.0}, r{1.0, 1.0};
    zodude::pfsor(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{r.data()});
    EXPECT_EQ(v, (std::vector<double>{1.0, 0.5}));
    std::vector<double> r2{1.0, 1.0};
    zodude::pbsor(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{r2.data()});
    // Backward from (1, 0.5): row 2 = 1 - 0.5*1 = 0.5, row 1 = 1 - 0.5*0.5.
    EXPECT_EQ(v, (std::vector<double>{0.75, 0.5}));
  }
}

TEST(Pssor1, OverrelaxedSweepOnThreeByThree) {
  // Scaled tridiagonal with off-diagonals -0.25, omega 1.5, from u = 0 with
  // rhs (1, 1, 1), computed by hand in full rows and in symmetric storage.
  const double w = 1.5;
  std::vector<double> expect_fwd(3), expect(3);
  {
    std::vector<double> u{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      double s = 1.0;
      if (i > 0) s += 0.25 * u[i - 1];
      if (i < 2) s += 0.25 * u[i + 1];
      u[i] = w * s - (w - 1.0) * u[i];
    }
    expect_fwd = u;
    for (int i = 2; i >= 0; --i) {
      double s = 1.0;
      if (i > 0) s += 0.25 * u[i - 1];
      if (i < 2) s += 0.25 * u[i + 1];
      u[i] = w * s - (w - 1.0) * u[i];
    }
    expect = u;
  }
  for (const bool symmetric : {false, true}) {
    std::vector<int> ia, ja;
    std::vector<double> a;
    if (symmetric) {
      ia = {4, 5, 6, 6};
      ja = {0, 0, 0, 2, 3};
      a = {1, 1, 1, -0.25, -0.25};
    } else {
      ia = {4, 5, 7, 8};
      ja = {0, 0, 0, 2, 1, 3, 2};
      a = {1, 1, 1, -0.25, -0.25, -0.25, -0.25};
    }
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    st.OMEGA = w;
    std::vector<double> u{0, 0, 0}, rhs{1, 1, 1}, fr(3), br(3);
    zodude::pssor1(st, 3, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{u.data()}, DVec{rhs.data()},
                   DVec{fr.data()}, DVec{br.data()});
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(u[i], expect[i]);
      EXPECT_DOUBLE_EQ(fr[i], expect_fwd[i]);
      EXPECT_DOUBLE_EQ(br[i], expect[i]);
    }
  }
}

TEST(VectorKernels, Sum3DoesNotReadX3WhenC3IsZero) {
  std::vector<double> x1{1.0, 2.0}, x2{3.0, 4.0}, x3(2, std::numeric_limits<double>::quiet_NaN());
  zodude::sum3(2, 2.0, DVec{x1.data()}, 0.5, DVec{x2.data()}, 0.0, DVec{x3.data()});
  EXPECT_EQ(x3, (std::vector<double>{3.5, 6.0}));
  zodude::sum3(2, 1.0, DVec{x1.data()}, 1.0, DVec{x2.data()}, -1.0, DVec{x3.data()});
  EXPECT_EQ(x3, (std::vector<double>{0.5, 0.0}));
}

TEST(VectorKernels, JacobiQuadraticFormAndBeta) {
  for (const bool symmetric : {false, true}) {
    Scaled2 s(symmetric);
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    std::vector<double> v{1.0, 1.0}, w1(2), w2(2);
    EXPECT_EQ(zodude::pvtbv(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}), -1.0);
    EXPECT_EQ(zodude::pbeta(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{w1.data()}, DVec{w2.data()}), 0.25);
    std::vector<double> acc{1.0, 1.0};
    zodude::pjac(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{acc.data()});
    EXPECT_EQ(acc, (std::vector<double>{0.5, 0.5}));
  }
}

// pbeta in full rows against (v, L U v) formed densely.
TEST(VectorKernels, BetaInFullRowsIsTheLowerUpperProduct) {
  // Scaled 4 x 4 with off-diagonals b(i,j) (symmetric), rows off-diagonal only.
  const double b[4][4] = {{0, 0.1, 0.2, 0}, {0.1, 0, 0.3, 0.15}, {0.2, 0.3, 0, 0.05}, {0, 0.15, 0.05, 0}};
  std::vector<int> ia{5}, ja{0, 0, 0, 0};
  std::vector<double> a{1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    for (int j = 3; j >= 0; --j)  // columns in decreasing order: order must not matter
      if (b[i][j] != 0.0) {
        ja.push_back(j + 1);
        a.push_back(b[i][j]);
      }
    ia.push_back(static_cast<int>(ja.size()) + 1);
  }
  const std::vector<double> v{1.0, -2.0, 0.5, 3.0};
  // L and U of the Jacobi matrix -b.
  double uv[4] = {0, 0, 0, 0}, luv[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) uv[i] -= b[i][j] * v[j];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < i; ++j) luv[i] -= b[i][j] * uv[j];
  double expect = 0.0;
  for (int i = 0; i < 4; ++i) expect += v[i] * luv[i];
  zodude::State st;
  st.ISYM = 1;
  std::vector<double> vv(v), w1(4), w2(4);
  EXPECT_NEAR(zodude::pbeta(st, 4, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{vv.data()}, DVec{w1.data()},
                            DVec{w2.data()}),
              expect, 1e-15);
}

TEST(VectorKernels, ProductCountsAStoredDiagonalOnce) {
  // [[4,1],[1,9]] stored as the upper triangle with diagonals.
  std::vector<int> ia{1, 3, 4}, ja{1, 2, 2};
  std::vector<double> a{4.0, 1.0, 9.0}, u{1.0, 2.0}, w(2, -5.0);
  zodude::State st;
  st.ISYM = 0;
  zodude::pmult(st, 2, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{u.data()}, DVec{w.data()});
  EXPECT_EQ(w, (std::vector<double>{6.0, 19.0}));
  // Full rows, diagonal last in row 2.
  std::vector<int> ia2{1, 3, 5}, ja2{1, 2, 1, 2};
  std::vector<double> a2{4.0, 1.0, 1.0, 9.0};
  st.ISYM = 1;
  zodude::pmult(st, 2, IVec{ia2.data()}, IVec{ja2.data()}, DVec{a2.data()}, DVec{u.data()}, DVec{w.data()});
  EXPECT_EQ(w, (std::vector<double>{6.0, 19.0}));
}

}  // namespace
