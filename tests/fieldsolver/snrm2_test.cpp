// snrm2: the plain norm in the mid range, hand values and a long-double
// reference where squares would underflow or overflow, the strides, and bit
// for bit the four-phase algorithm as its authors wrote it.
#include "fieldsolver/snrm2.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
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

// The four-phase algorithm transcribed statement by statement, jumps and
// all: `next` is the assigned jump that sends the next element into the
// phase the sum is in, and the labels keep the statement numbers of the
// original.  The cut-offs are the single-precision constants widened, the
// data and the arithmetic double precision.
double four_phase(const int n, const Vec& v) {
  const double cutlo = static_cast<double>(4.441e-16F), cuthi = static_cast<double>(1.304e19F);
  const double zero = 0.0, one = 1.0;
  if (n <= 0) return zero;
  const auto sx = [&](int k) { return v[static_cast<std::size_t>(k - 1)]; };
  enum { l30, l50, l70, l110 } next = l30;
  double sum = zero, xmax = zero, hitest = zero;
  int i = 1, j = 0;
l20:
  switch (next) {
    case l30: goto l30;
    case l50: goto l50;
    case l70: goto l70;
    case l110: goto l110;
  }
l30:
  if (std::fabs(sx(i)) > cutlo) goto l85;
  next = l50;
  xmax = zero;
l50:  // phase 1: the sum is zero
  if (sx(i) == zero) goto l200;
  if (std::fabs(sx(i)) > cutlo) goto l85;
  next = l70;  // prepare for phase 2
  goto l105;
l100:  // prepare for phase 4
  i = j;
  next = l110;
  sum = (sum / sx(i)) / sx(i);
l105:
  xmax = std::fabs(sx(i));
  goto l115;
l70:  // phase 2: the sum is small, scaled against underflow
  if (std::fabs(sx(i)) > cutlo) goto l75;
l110:  // phases 2 and 4 (in phase 4 the sum is large, scaled against overflow)
  if (std::fabs(sx(i)) <= xmax) goto l115;
  sum = one + sum * ((xmax / sx(i)) * (xmax / sx(i)));
  xmax = std::fabs(sx(i));
  goto l200;
l115:
  sum = sum + (sx(i) / xmax) * (sx(i) / xmax);
  goto l200;
l75:  // prepare for phase 3
  sum = (sum * xmax) * xmax;
l85:
  hitest = cuthi / static_cast<double>(static_cast<float>(n));
  for (j = i; j <= n; ++j) {  // phase 3: the sum is mid-range, no scaling
    if (std::fabs(sx(j)) >= hitest) goto l100;
    sum = sum + sx(j) * sx(j);
  }
  return std::sqrt(sum);
l200:
  ++i;
  if (i <= n) goto l20;
  return xmax * std::sqrt(sum);
}

// Vectors whose elements lie between CUTHI/n and CUTHI (phase 4 for every
// n > 1, an unscaled sum of no overflow otherwise), and vectors that cross
// from small to mid range and from mid range to large, the crossing element
// anywhere; each against the transcription, bit for bit.
TEST(Snrm2, BitForBitTheFourPhaseAlgorithm) {
  const double cutlo = static_cast<double>(4.441e-16F), cuthi = static_cast<double>(1.304e19F);
  struct Case {
    const char* what;
    Vec (*make)(int n, unsigned seed, double cutlo, double cuthi);
  };
  const Case cases[] = {
      {"between CUTHI/n and CUTHI",
       [](int n, unsigned seed, double, double cuthi) {
         return random_magnitudes(n, std::log10(cuthi / n), std::log10(cuthi), seed);
       }},
      {"mid range, then between CUTHI/n and CUTHI",
       [](int n, unsigned seed, double, double cuthi) {
         Vec v = random_magnitudes(n, 0.0, 12.0, seed);
         const Vec big = random_magnitudes(n, std::log10(cuthi / n), std::log10(cuthi), seed + 1000);
         for (std::size_t k = v.size() / 3; k < v.size(); k += 2) v[k] = big[k];
         return v;
       }},
      {"small, then mid range", [](int n, unsigned seed, double cutlo, double) {
         Vec v = random_magnitudes(n, std::log10(cutlo) - 3.0, std::log10(cutlo), seed);
         const Vec mid = random_magnitudes(n, std::log10(cutlo), std::log10(cutlo) + 3.0, seed + 1000);
         for (std::size_t k = v.size() / 2; k < v.size(); ++k) v[k] = mid[k];
         return v;
       }},
      {"about CUTLO, zeros among them", [](int n, unsigned seed, double cutlo, double) {
         Vec v = random_magnitudes(n, std::log10(cutlo) - 1.0, std::log10(cutlo) + 1.0, seed);
         for (std::size_t k = 0; k < v.size(); k += 5) v[k] = 0.0;
         return v;
       }},
      {"about CUTHI/n", [](int n, unsigned seed, double, double cuthi) {
         return random_magnitudes(n, std::log10(cuthi / n) - 1.0, std::log10(cuthi / n) + 1.0, seed);
       }},
      // The sums that the transitions rescale as large as they get: every
      // element but the last just below the cut-off, the last just above.
      {"just below CUTLO, the last just above", [](int n, unsigned seed, double cutlo, double) {
         Vec v = random_magnitudes(n, std::log10(cutlo) - 0.5, std::log10(cutlo), seed);
         v.back() = std::copysign(cutlo * (1.0 + std::fabs(v.back()) / cutlo), v.back());
         return v;
       }},
      {"just below CUTHI/n, the last just above", [](int n, unsigned seed, double, double cuthi) {
         const double hitest = cuthi / n;
         Vec v = random_magnitudes(n, std::log10(hitest) - 0.5, std::log10(hitest), seed);
         v.back() = std::copysign(hitest * (1.0 + std::fabs(v.back()) / hitest), v.back());
         return v;
       }},
      {"small, mid range and large", [](int n, unsigned seed, double, double) {
         return random_magnitudes(n, -300.0, 300.0, seed);
       }},
  };
  for (const Case& c : cases) {
    int compared = 0, differ = 0;
    std::string first;
    unsigned seed = 1;
    for (const int n : {2, 3, 5, 8, 13, 40, 100, 1000}) {
      for (int trial = 0; trial < 40; ++trial, ++seed) {
        const Vec v = c.make(n, seed, cutlo, cuthi);
        const double got = norm(v), want = four_phase(n, v);
        ++compared;
        if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want)) {
          if (differ++ == 0) {
            char text[80];
            std::snprintf(text, sizeof text, "n %d, seed %u: %a against %a", n, seed, got, want);
            first = text;
          }
        }
      }
    }
    EXPECT_EQ(differ, 0) << c.what << ": " << differ << " of " << compared << " differ, first " << first;
  }
}

}  // namespace
