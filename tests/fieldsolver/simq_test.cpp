// simq: random systems against a dense LAPACK solve, the 1 x 1 system, and
// the singular cases with the partly transformed right-hand side.
#include "fieldsolver/simq.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "runtime/fatal.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace {

using rt::Array1;
using rt::Array2;

Array2<float> matrix(int n, const std::vector<float>& rows) {  // rows: row by row, as written
  Array2<float> a(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = rows[static_cast<std::size_t>((i - 1) * n + (j - 1))];
  return a;
}

Array1<float> vector(const std::vector<float>& v) {
  Array1<float> b(static_cast<int>(v.size()));
  for (int i = 1; i <= b.size(); ++i) b(i) = v[i - 1];
  return b;
}

TEST(Simq, RandomSystemsMatchLapack) {
  // Random entries plus a scaled random permutation: well conditioned, but
  // the large entries sit off the diagonal, so elimination must pivot.
  std::mt19937 gen(21);
  std::uniform_real_distribution<float> u(-1.0F, 1.0F);
  for (int n : {2, 3, 6, 15, 40}) {
    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), gen);
    if (perm[0] == 1) std::swap(perm[0], perm[1]);
    Array2<float> a(n, n);
    Array1<float> b(n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) a(i, j) = u(gen) + (perm[static_cast<std::size_t>(i - 1)] == j ? n : 0.0F);
    for (int i = 1; i <= n; ++i) b(i) = u(gen);

    std::vector<double> ad(a.data(), a.data() + n * n), bd(b.data(), b.data() + n);
    std::vector<int> piv(static_cast<std::size_t>(n));
    int info = 0;
    const int one = 1;
    dgesv_(&n, &one, ad.data(), &n, piv.data(), bd.data(), &n, &info);
    ASSERT_EQ(info, 0);

    int ks = -1;
    qv::simq(a, b, n, ks);
    EXPECT_EQ(ks, 0);
    const double scale = *std::max_element(bd.begin(), bd.end(), [](double p, double q) {
      return std::fabs(p) < std::fabs(q);
    });
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(b(i), bd[i - 1], 2e-6 * std::fabs(scale) * n) << n << " " << i;
  }
}

TEST(Simq, OneByOne) {
  struct Case {
    float a, b;
    int ks;
    float x;
  };
  const Case cases[] = {
      {4.0F, 3.0F, 0, 0.75F},
      {-3.0F, 1.0F, 0, 1.0F / -3.0F},
      {2e-37F, 1e-37F, 0, 1e-37F / 2e-37F},  // just above the threshold
      {1e-37F, 5.0F, 1, 5.0F},               // on the threshold: singular, b untouched
      {-1e-37F, 5.0F, 1, 5.0F},
  };
  for (const Case& c : cases) {
    Array2<float> a(1, 1);
    a(1, 1) = c.a;
    Array1<float> b = vector({c.b});
    int ks = -1;
    qv::simq(a, b, 1, ks);
    EXPECT_EQ(ks, c.ks) << c.a;
    EXPECT_EQ(b(1), c.x) << c.a;
  }
}

TEST(Simq, SingularStopsAtTheColumnWithoutAPivot) {
  struct Case {
    const char* what;
    int n;
    std::vector<float> rows, b, after;
  };
  const Case cases[] = {
      // Nothing to pivot in column 1: b untouched.
      {"zero first column", 3, {0, 1, 2, 0, 3, 4, 0, 5, 7}, {1, 2, 3}, {1, 2, 3}},
      // Row 2 is the pivot of column 1 (b2/4), then column 2 is zero below
      // the diagonal: b holds step 1's result.
      {"zero second column", 3, {2, 0, 1, 4, 0, 3, 1, 0, 5}, {1, 2, 3}, {0.5F, 0.0F, 2.5F}},
      // Equal magnitudes in column 1: the first row is the pivot (b1/2; the
      // second row would give -b2/2), and the second column then vanishes.
      {"tie, singular", 2, {2, 1, -2, -1}, {1, 3}, {0.5F, 4.0F}},
  };
  for (const Case& c : cases) {
    Array2<float> a = matrix(c.n, c.rows);
    Array1<float> b = vector(c.b);
    int ks = -1;
    qv::simq(a, b, c.n, ks);
    EXPECT_EQ(ks, 1) << c.what;
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(b(i), c.after[i - 1]) << c.what << " " << i;
  }
}

TEST(Simq, EmptyAndShortArrays) {
  Array2<float> a(2, 2);
  Array1<float> b = vector({7.0F, 8.0F});
  int ks = -1;
  qv::simq(a, b, 0, ks);
  EXPECT_EQ(ks, 0);
  EXPECT_EQ(b(1), 7.0F);
  EXPECT_THROW(qv::simq(a, b, 3, ks), rt::Fatal);
}

}  // namespace
