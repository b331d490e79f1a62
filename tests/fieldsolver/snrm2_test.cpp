// snrm2: the plain norm in the mid range, hand values and a long-double
// reference where squares would underflow or overflow, and the strides.
#include "fieldsolver/snrm2.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<double>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

double plain(const Vec& v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return std::sqrt(s);
}

long double reference(const Vec& v) {
  long double s = 0.0L;
  for (double e : v) s += static_cast<long double>(e) * e;
  return std::sqrt(s);
}

double norm(const Vec& v) { return qv::snrm2(static_cast<int>(v.size()), v.data(), 1); }

// n values of magnitude 10^lo .. 10^hi with random signs.
Vec random_magnitudes(int n, double lo, double hi, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> e(lo, hi), s(-1.0, 1.0);
  Vec v(static_cast<std::size_t>(n));
  for (double& x : v) x = std::copysign(std::pow(10.0, e(gen)), s(gen));
  return v;
}

TEST(Snrm2, MidRangeIsThePlainNorm) {
  for (int n : {1, 2, 7, 100}) {
    const Vec v = random_magnitudes(n, -3.0, 3.0, static_cast<unsigned>(n));
    EXPECT_EQ(norm(v), plain(v)) << n;
  }
}

TEST(Snrm2, HandValuesAtTheEndsOfTheRange) {
  struct Case {
    Vec v;
    double expect;
  };
  const Case cases[] = {
      {{3e-300, 4e-300}, 5e-300},
      {{0.0, -4e-300, 0.0, 3e-300}, 5e-300},
      {{3e300, -4e300}, 5e300},
      {{1e-200, 1.0, 1e-200}, 1.0},  // small, then mid range
      {{4e-16, 3e-16, 5e-16}, std::sqrt(50.0) * 1e-16},  // the small sum counts
      {{4e18, 8e18}, std::sqrt(80.0) * 1e18},            // so does the mid-range sum
      {{1.0, 1e200, 1.0}, 1e200},    // mid range, then large
      {{1e-300, 1e300}, 1e300},      // small straight to large
      {{0.0, 0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(norm(c.v), c.expect, 4e-16 * c.expect) << c.v.size();
}

TEST(Snrm2, ScaledRangesAgreeWithLongDouble) {
  struct Case {
    double lo, hi;
  };
  // Tiny only, huge only (the plain sum overflows), about each cut-off, and
  // all four phases.
  const Case cases[] = {{-305.0, -290.0}, {290.0, 307.0}, {-17.0, -14.0}, {17.0, 20.0}, {-300.0, 300.0}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    for (int n : {1, 3, 50}) {
      const Vec v = random_magnitudes(n, c.lo, c.hi, seed++);
      const long double r = reference(v);
      EXPECT_NEAR(norm(v) / r, 1.0L, 1e-15L * n) << c.lo << " " << n;
    }
  }
  // Small values first, then a sum that enters the mid range and the large.
  Vec v = random_magnitudes(20, -300.0, -100.0, 77);
  const Vec mid = random_magnitudes(20, -2.0, 2.0, 78), big = random_magnitudes(20, 100.0, 300.0, 79);
  v.insert(v.end(), mid.begin(), mid.end());
  v.insert(v.end(), big.begin(), big.end());
  v.insert(v.end(), mid.begin(), mid.end());
  EXPECT_NEAR(norm(v) / reference(v), 1.0L, 1e-14L);
}

TEST(Snrm2, StridesTakeTheirElementsInOrder) {
  // Find mid-range values whose sum of squares rounds differently forwards and
  // backwards, interleaved with NaN that must never be read.
  Vec v, fwd, bwd;
  for (unsigned seed = 1; fwd.empty() || plain(fwd) == plain(bwd); ++seed) {
    fwd = random_magnitudes(9, -1.0, 1.0, seed);
    bwd.assign(fwd.rbegin(), fwd.rend());
  }
  const int n = static_cast<int>(fwd.size());
  for (double e : fwd) v.push_back(e), v.push_back(kNaN), v.push_back(kNaN);
  v.resize(v.size() - 2);
  EXPECT_EQ(qv::snrm2(n, v.data(), 3), plain(fwd));
  EXPECT_EQ(qv::snrm2(n, v.data(), -3), plain(bwd));
  // A zero stride takes element 1 n times.
  EXPECT_EQ(qv::snrm2(4, v.data(), 0), plain(Vec(4, fwd[0])));
}

TEST(Snrm2, NoElementsGiveZero) {
  const double x[1] = {kNaN};
  EXPECT_EQ(qv::snrm2(0, x, 1), 0.0);
  EXPECT_EQ(qv::snrm2(-2, x, 1), 0.0);
}

}  // namespace
