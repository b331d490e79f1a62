// drspline against lines, the three-knot closed form, splines built from
// chosen moments, and a dense LAPACK solve of the moment system.
#include "fieldsolver/drspline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// LAPACK's general linear solver, declared by hand because no header supplies it; arguments go by
// address, and the solve overwrites both the matrix and the right-hand side.
extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace {

std::vector<double> slopes(const std::vector<double>& x, const std::vector<double>& y) {
  // The filler -99 makes a slope that drspline leaves unwritten show up in the comparisons.
  std::vector<double> dy(x.size(), -99.0);
  qv::drspline(static_cast<int>(x.size()), x.data(), y.data(), dy.data());
  return dy;
}

// Slopes at the knots of the natural spline with moments m (m.front() =
// m.back() = 0), from the piecewise cubic form.
std::vector<double> slopes_from_moments(const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<double>& m) {
  // At least two knots are needed, since the last slope reads x[n - 2].
  const std::size_t n = x.size();
  std::vector<double> d(n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double h = x[i + 1] - x[i];
    // The chord slope is corrected by the second derivatives at both ends, with the nearer knot
    // weighing double.
    d[i] = (y[i + 1] - y[i]) / h - h * (2.0 * m[i] + m[i + 1]) / 6.0;
  }
  // No interval starts at the last knot, so its slope comes from the right end of the preceding
  // cubic, where the correction changes sign.
  const double h = x[n - 1] - x[n - 2];
  d[n - 1] = (y[n - 1] - y[n - 2]) / h + h * (2.0 * m[n - 1] + m[n - 2]) / 6.0;
  return d;
}

TEST(Drspline, LinesGiveTheirSlopeAtEveryKnot) {
  // A line has zero moments and these chords are exactly 1, so equality can be exact; the uneven
  // knots below need a tolerance.
  EXPECT_EQ(slopes({0, 1, 2}, {0, 1, 2}), (std::vector<double>{1, 1, 1}));
  const std::vector<double> x = {-1.0, -0.3, 0.4, 2.0, 2.5, 4.75, 5.0};
  std::vector<double> y;
  for (double xi : x) y.push_back(3.0 - 0.75 * xi);
  for (double d : slopes(x, y)) EXPECT_NEAR(d, -0.75, 1e-14);
}

TEST(Drspline, ThreeKnotsMatchTheClosedForm) {
  const std::vector<double> x = {0.0, 0.4, 1.5}, y = {1.0, -0.5, 2.0};
  const double h1 = 0.4, h2 = 1.1;
  // With both end moments zero, one equation remains: 2(h1 + h2) m2 = 6(2.5/1.1 + 1.5/0.4), so m2
  // is about 12.045.
  const double m2 = 6.0 * ((y[2] - y[1]) / h2 - (y[1] - y[0]) / h1) / (2.0 * (h1 + h2));
  const std::vector<double> d = slopes(x, y);
  EXPECT_NEAR(d[0], (y[1] - y[0]) / h1 - m2 * h1 / 6.0, 1e-13);
  // The middle slope, about -2.144, is taken from the right interval; the left one gives the same
  // value because the first derivative is continuous.
  EXPECT_NEAR(d[1], (y[2] - y[1]) / h2 - 2.0 * m2 * h2 / 6.0, 1e-13);
  EXPECT_NEAR(d[2], (y[2] - y[1]) / h2 + m2 * h2 / 6.0, 1e-13);
}

// Ordinates of the natural spline with chosen moments: the moment equations
// give y(k+1) from y(k-1), y(k) and the moments.
TEST(Drspline, RecoversTheSplineOfChosenMoments) {
  for (const std::vector<double>& x : {std::vector<double>{0.0, 0.2, 0.5, 0.9, 1.0},
                                       std::vector<double>{-2.0, -1.5, -0.2, 0.1, 0.7, 1.9, 2.0, 3.3, 4.0}}) {
    const std::size_t n = x.size();
    std::vector<double> m(n, 0.0);
    // The end entries stay 0, as a natural spline requires, while the sine gives interior moments
    // of both signs.
    for (std::size_t k = 1; k + 1 < n; ++k) m[k] = std::sin(1.7 * static_cast<double>(k)) * 3.0;
    std::vector<double> y(n);
    // Two ordinates are free because adding a line to a spline leaves its moments unchanged.
    y[0] = 0.3;
    y[1] = -0.2;
    for (std::size_t k = 1; k + 1 < n; ++k) {
      const double hl = x[k] - x[k - 1], hr = x[k + 1] - x[k];
      const double lhs = hl * m[k - 1] + 2.0 * (hl + hr) * m[k] + hr * m[k + 1];
      // This is the moment equation at knot k solved for the right-hand chord, so y[k - 1] and
      // y[k] must already be set.
      y[k + 1] = y[k] + hr * (lhs / 6.0 + (y[k] - y[k - 1]) / hl);
    }
    const std::vector<double> want = slopes_from_moments(x, y, m);
    const std::vector<double> got = slopes(x, y);
    // The tolerance is absolute for small slopes and grows with large ones.
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-10 * (1.0 + std::fabs(want[i]))) << i;
  }
}

TEST(Drspline, MatchesADenseSolveOfTheMomentSystem) {
  const std::vector<double> x = {0.0, 0.3, 0.35, 1.0, 1.8, 2.0, 2.9, 3.0, 4.1, 5.0, 5.2};
  std::vector<double> y;
  for (double xi : x) y.push_back(std::cos(2.0 * xi) + 0.1 * xi * xi);
  const int n = static_cast<int>(x.size());
  // Only interior moments are unknown: 11 knots give a 9 by 9 system.
  const int k = n - 2;
  std::vector<double> a(static_cast<std::size_t>(k * k), 0.0), b(static_cast<std::size_t>(k));
  for (int r = 0; r < k; ++r) {
    const int i = r + 1;  // knot index, 0-based
    const double hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
    // Storage is by columns, so row r, column c sits at r + c * k. The first and last rows drop a
    // neighbour whose moment is the zero end value.
    if (r > 0) a[static_cast<std::size_t>(r + (r - 1) * k)] = hl;
    a[static_cast<std::size_t>(r + r * k)] = 2.0 * (hl + hr);
    if (r + 1 < k) a[static_cast<std::size_t>(r + (r + 1) * k)] = hr;
    b[static_cast<std::size_t>(r)] = 6.0 * ((y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl);
  }
  std::vector<int> ipiv(static_cast<std::size_t>(k));
  const int one = 1;
  int info = 0;
  dgesv_(&k, &one, a.data(), &k, ipiv.data(), b.data(), &k, &info);
  ASSERT_EQ(info, 0);
  // After the solve b holds the interior moments; shifting them by one knot leaves the zero end
  // moments in place.
  std::vector<double> m(x.size(), 0.0);
  for (int r = 0; r < k; ++r) m[static_cast<std::size_t>(r + 1)] = b[static_cast<std::size_t>(r)];
  const std::vector<double> want = slopes_from_moments(x, y, m);
  const std::vector<double> got = slopes(x, y);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-12) << i;
}

TEST(Drspline, ScalingTheAbscissaeDividesTheSlopes) {
  const std::vector<double> x = {0.0, 0.5, 1.25, 2.0, 3.0}, y = {0.0, 1.0, -1.0, 0.5, 2.0};
  std::vector<double> xs;
  for (double xi : x) xs.push_back(4.0 * xi);
  const std::vector<double> d = slopes(x, y), ds = slopes(xs, y);
  // Stretching x by 4 divides chords by 4 and moments by 16; a moment times an interval length
  // therefore also shrinks by 4.
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(ds[i], d[i] / 4.0, 1e-14);
}

TEST(Drspline, FewerThanThreeKnotsStayInBounds) {
  // One knot: no interval, slope 0; two knots: the chord.
  EXPECT_EQ(slopes({0.5}, {3.0}), (std::vector<double>{0.0}));
  EXPECT_EQ(slopes({1.0, 3.0}, {2.0, 5.0}), (std::vector<double>{1.5, 1.5}));
  // With zero knots the null arrays must not be read, and the 7.0 must survive as proof that
  // nothing was written.
  double dy = 7.0;
  qv::drspline(0, nullptr, nullptr, &dy);
  EXPECT_EQ(dy, 7.0);
}

}  // namespace
