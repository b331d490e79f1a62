// The band elimination against the row-by-row elimination written out plainly
// here, and its replay on a second right-hand side against a second full
// elimination, bit for bit, over band widths with and without their own
// unrolled pivots.
#include "fieldsolver/bandsolve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using rt::Array1;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A symmetric, diagonally dominant band matrix of order n and half bandwidth
// w with entries of both signs, and a right-hand side.
void make_system(int n, int w, unsigned seed, qv::BandMatrix& k, Array1<double>& f) {
  k.reshape(n, w);
  f.allocate(n);
  unsigned s = seed;
  const auto next = [&s] {
    s = s * 1103515245U + 12345U;
    return static_cast<double>((s >> 8) % 20001U) / 10000.0 - 1.0;
  };
  for (int i = 1; i <= n; ++i) {
    for (int m = 2; m <= w && i + m - 1 <= n; ++m) k(i, m) = next();
    k(i, 1) = 2.0 * w + next();
    f(i) = next();
  }
}

// Forward elimination in the written order: pivot k, row i, then the
// columns of row i.
void plain_eliminate(qv::BandMatrix& k, Array1<double>& f) {
  const int n = k.order(), w = k.width();
  for (int p = 1; p <= n - 1; ++p) {
    const int last = std::min(n, p + w - 1);
    for (int i = p + 1; i <= last; ++i) {
      const double factor = k(p, i - p + 1) / k(p, 1);
      f(i) -= factor * f(p);
      for (int j = i; j <= last; ++j) k(i, j - i + 1) -= factor * k(p, j - p + 1);
    }
  }
}

::testing::AssertionResult same_band(const qv::BandMatrix& a, const qv::BandMatrix& b) {
  for (int i = 1; i <= a.order(); ++i)
    for (int m = 1; m <= a.width(); ++m)
      if (!same_bits(a(i, m), b(i, m))) return ::testing::AssertionFailure() << "entry (" << i << ", " << m << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_values(const Array1<double>& a, const Array1<double>& b) {
  for (int i = 1; i <= a.size(); ++i)
    if (!same_bits(a(i), b(i))) return ::testing::AssertionFailure() << "value " << i;
  return ::testing::AssertionSuccess();
}

// Orders below, at and above the width; widths from 1 to beyond the unrolled
// ones (24).
const int kWidths[] = {1, 2, 4, 5, 11, 13, 24, 25, 31};
const int kOrders[] = {1, 7, 40};

TEST(BandSolve, EliminationMatchesTheWrittenOrder) {
  for (const int w : kWidths) {
    for (const int n : kOrders) {
      SCOPED_TRACE(testing::Message() << "n = " << n << ", w = " << w);
      qv::BandMatrix k, ref;
      Array1<double> f, fref;
      make_system(n, w, 17U * n + w, k, f);
      ref.copy_from(k);
      fref = f;
      plain_eliminate(ref, fref);
      qv::BandMatrix plain;
      Array1<double> fplain = f;
      plain.copy_from(k);
      qv::band_eliminate(plain, fplain);
      EXPECT_TRUE(same_band(plain, ref));
      EXPECT_TRUE(same_values(fplain, fref));
      qv::BandMatrix factors;
      qv::band_eliminate(k, f, factors);
      EXPECT_TRUE(same_band(k, ref));
      EXPECT_TRUE(same_values(f, fref));
      ASSERT_EQ(factors.order(), n);
      ASSERT_EQ(factors.width(), w - 1);
    }
  }
}

// Imposition and elimination recorded on one right-hand side, replayed on
// another: the second right-hand side ends as a full solve leaves it.  The
// known nodes include neighbours within the band, a node named twice and
// values of both signs and signed zeros, so that zero products decide signs.
TEST(BandSolve, ReplayOnASecondRightHandSideEqualsAFullSolve) {
  for (const int w : kWidths) {
    for (const int n : kOrders) {
      SCOPED_TRACE(testing::Message() << "n = " << n << ", w = " << w);
      qv::BandMatrix assembled, other;
      Array1<double> f1, f2;
      make_system(n, w, 31U * n + w, assembled, f1);
      make_system(n, w, 7U * n + w + 1000U, other, f2);  // its right-hand side only
      std::vector<int> nodes;
      for (int i = 1; i <= n; i += 3) nodes.push_back(i);
      nodes.push_back(std::min(n, 2));
      nodes.push_back(1);
      std::vector<double> v1, v2;
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        v1.push_back(0.5 - 0.1 * static_cast<double>(i));
        v2.push_back(i % 4 == 0 ? 0.0 : (i % 4 == 3 ? -0.25 * static_cast<double>(i) : -0.0));
      }

      qv::BandMatrix k;
      k.copy_from(assembled);
      std::vector<double> moved(nodes.size() * 2 * static_cast<std::size_t>(w - 1));
      double* end = moved.data();
      for (std::size_t i = 0; i < nodes.size(); ++i) end = qv::band_impose(k, f1, nodes[i], v1[i], end);
      qv::BandMatrix factors;
      qv::band_eliminate(k, f1, factors);
      qv::band_backsubstitute(k, f1);

      Array1<double> replayed = f2;
      const double* at = moved.data();
      for (std::size_t i = 0; i < nodes.size(); ++i) at = qv::band_reimpose(k, replayed, nodes[i], v2[i], at);
      EXPECT_EQ(at, end);
      qv::band_forward(factors, replayed);
      qv::band_backsubstitute(k, replayed);

      qv::BandMatrix full;
      full.copy_from(assembled);
      Array1<double> fresh = f2;
      for (std::size_t i = 0; i < nodes.size(); ++i) qv::band_impose(full, fresh, nodes[i], v2[i]);
      qv::band_eliminate(full, fresh);
      qv::band_backsubstitute(full, fresh);
      EXPECT_TRUE(same_band(k, full));
      EXPECT_TRUE(same_values(replayed, fresh));
    }
  }
}

}  // namespace
