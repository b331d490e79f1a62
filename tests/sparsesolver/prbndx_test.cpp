// Red-black indexing: 5-point grids in both storage modes, small patterns
// with known orders, trees that meet in symmetric storage, and an odd cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "support/testsupport.hpp"

namespace {

using zodtest::Csr;
using zodude::IVec;

struct Indexing {
  int nb = -5;
  int ier = -1;
  std::vector<int> perm, iperm;
  std::string text;
};

Indexing index_of(Csr& s, int level = 0) {
  Indexing r;
  r.perm.assign(static_cast<std::size_t>(s.n), -3);
  r.iperm.assign(static_cast<std::size_t>(s.n), -3);
  r.text = qvtest::capture_stdout([&] {
    zodude::prbndx(s.n, r.nb, IVec{s.ia.data()}, IVec{s.ja.data()}, IVec{r.perm.data()}, IVec{r.iperm.data()}, level,
                   6, r.ier);
  });
  return r;
}

// A system of the given couplings (i < j), diagonal 4, in either storage.
Csr coupled(int n, const std::vector<std::pair<int, int>>& edges, bool symmetric) {
  Csr s;
  s.n = n;
  s.ia.push_back(1);
  for (int i = 1; i <= n; ++i) {
    s.add(i, 4.0);
    for (const auto& [p, q] : edges) {
      if (p == i) s.add(q, -1.0);
      if (!symmetric && q == i) s.add(p, -1.0);
    }
    s.end_row();
  }
  return s;
}

// The red-black order: a permutation with its inverse, no coupling inside
// one colour, red points first in increasing old order, black points from
// the end in increasing old order.
void expect_red_black_order(const Csr& s, const Indexing& r) {
  const int n = s.n;
  const int nred = n - r.nb;
  for (int i = 1; i <= n; ++i) {
    ASSERT_GE(r.perm[i - 1], 1);
    ASSERT_LE(r.perm[i - 1], n);
    EXPECT_EQ(r.iperm[r.perm[i - 1] - 1], i);
  }
  for (int i = 1; i <= n; ++i)
    for (int j = s.ia[i - 1]; j < s.ia[i]; ++j) {
      const int c = s.ja[j - 1];
      if (c != i) {
        EXPECT_NE(r.perm[i - 1] <= nred, r.perm[c - 1] <= nred) << "coupled " << i << "," << c;
      }
    }
  for (int p = 2; p <= nred; ++p) EXPECT_LT(r.iperm[p - 2], r.iperm[p - 1]);
  for (int p = nred + 1; p < n; ++p) EXPECT_GT(r.iperm[p - 1], r.iperm[p]);
}

TEST(Prbndx, FivePointGridsAreTwoColourableInBothStorageModes) {
  for (const int m : {1, 2, 3, 4, 7, 10}) {
    Csr full = zodtest::laplacian(m, false);
    Csr sym = zodtest::laplacian(m, true);
    const Indexing rf = index_of(full);
    const Indexing rs = index_of(sym);
    ASSERT_EQ(rf.ier, 0);
    ASSERT_EQ(rs.ier, 0);
    EXPECT_EQ(rf.nb, m * m / 2) << m;
    expect_red_black_order(full, rf);
    EXPECT_EQ(rs.perm, rf.perm) << m;
    EXPECT_EQ(rs.nb, rf.nb);
    EXPECT_EQ(rf.text, "");
  }
}

TEST(Prbndx, SmallPatternsWithKnownOrders) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    int nb;
    std::vector<int> perm;
  };
  const Case cases[] = {
      {"diagonal", 4, {}, 0, {1, 2, 3, 4}},
      {"path 1-2-3", 3, {{1, 2}, {2, 3}}, 1, {1, 3, 2}},
      {"path 1-2-3-4", 4, {{1, 2}, {2, 3}, {3, 4}}, 2, {1, 4, 2, 3}},
      // In symmetric storage the tree of 2 meets that of 1 at point 3 with
      // the right colour and merges into it.
      {"trees agree", 3, {{1, 3}, {2, 3}}, 1, {1, 2, 3}},
      // The tree of 2 meets red point 4 of tree 1 while red itself: its
      // colours are reversed.  Row 4 stores only its diagonal and is
      // labelled from row 3.
      {"trees clash", 4, {{1, 3}, {3, 4}, {2, 4}}, 2, {1, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    for (const bool symmetric : {true, false}) {
      Csr s = coupled(c.n, c.edges, symmetric);
      const Indexing r = index_of(s);
      EXPECT_EQ(r.ier, 0) << c.name;
      EXPECT_EQ(r.nb, c.nb) << c.name << " symmetric " << symmetric;
      EXPECT_EQ(r.perm, c.perm) << c.name << " symmetric " << symmetric;
      expect_red_black_order(s, r);
    }
  }
}

TEST(Prbndx, OddCycleIsNotTwoColourable) {
  for (const bool symmetric : {true, false}) {
    for (const int level : {-1, 0}) {
      Csr s = coupled(4, {{1, 2}, {2, 3}, {1, 3}, {3, 4}}, symmetric);
      const Csr before = s;
      const Indexing r = index_of(s, level);
      EXPECT_EQ(r.ier, 201);
      EXPECT_EQ(r.nb, -5);
      EXPECT_EQ(s.ja, before.ja);
      EXPECT_EQ(r.text, level < 0 ? ""
                                  : "0*** F A T A L     E R R O R ************\n"
                                    "0    IN ZODUDE ROUTINE PRBNDX  \n"
                                    "     RED-BLACK INDEXING NOT POSSIBLE\n");
    }
  }
}

// Random two-colourable patterns: a random colouring of the points, random
// couplings between points of different colours only, rows in random entry
// order.  In symmetric storage the trees grown from the rows meet and merge
// in every way the numbering allows; the order found must be a red-black
// one whatever the merges.
TEST(Prbndx, RandomTwoColourablePatternsGetARedBlackOrder) {
  std::mt19937 gen(17);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 2 + static_cast<int>(gen() % 30);
    std::vector<int> colour(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) colour[i] = static_cast<int>(gen() % 2);
    std::vector<std::pair<int, int>> edges;
    const int tries = static_cast<int>(gen() % static_cast<unsigned>(3 * n));
    for (int k = 0; k < tries; ++k) {
      const int p = 1 + static_cast<int>(gen() % n), q = 1 + static_cast<int>(gen() % n);
      if (colour[p] == colour[q]) continue;
      const std::pair<int, int> e{std::min(p, q), std::max(p, q)};
      if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
    }
    for (const bool symmetric : {true, false}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " symmetric " + std::to_string(symmetric));
      Csr s = coupled(n, edges, symmetric);
      for (int i = 1; i <= n; ++i) {
        std::shuffle(s.ja.begin() + (s.ia[i - 1] - 1), s.ja.begin() + (s.ia[i] - 1), gen);
      }
      const Indexing r = index_of(s);
      ASSERT_EQ(r.ier, 0);
      expect_red_black_order(s, r);
    }
  }
}

}  // namespace
