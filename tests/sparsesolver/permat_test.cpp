// The in-place matrix permutation and its helpers: the sort against
// std::sort, the bisection search against a linear one, the vector
// permutation, and the matrix permutation and its undo against the entry
// lists they must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "support/testsupport.hpp"

namespace {

using zodtest::Csr;
using zodude::DVec;
using zodude::IVec;

// Range 3 draws from just seven keys, so the longer arrays are full of ties; the wide range makes
// ties rare.
TEST(Qsort, SortsKeysAndCarriesValuesForEveryLength) {
  std::mt19937 gen(3);
  for (const int m : {2, 3, 9, 10, 11, 20, 57, 300, 2000}) {
    for (const int range : {3, 1000000}) {  // many equal keys, then few
      std::uniform_int_distribution<int> key(-range, range);
      std::vector<int> keys(static_cast<std::size_t>(m));
      std::vector<double> vals(static_cast<std::size_t>(m));
      std::vector<std::pair<int, double>> pairs;
      for (int i = 0; i < m; ++i) {
        keys[i] = key(gen);
        // Each value is unique, so a value that loses its key during the sort shows up in the pair
        // comparison.
        vals[i] = i + 0.5;
        pairs.emplace_back(keys[i], vals[i]);
      }
      int ifail = -1;
      zodude::qsort(m, IVec{keys.data()}, DVec{vals.data()}, ifail);
      EXPECT_EQ(ifail, 0);
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << m;
      std::vector<std::pair<int, double>> after;
      for (int i = 0; i < m; ++i) after.emplace_back(keys[i], vals[i]);
      // The order of values among equal keys is left open. Sorting both pair lists removes that
      // freedom and still checks that each key kept its own value.
      std::sort(pairs.begin(), pairs.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, pairs) << "m=" << m;
    }
  }
}

// With 5000 equal keys no comparison ever separates two elements, which is a hard case for a
// partitioning loop that relies on a smaller or larger key to stop.
TEST(Qsort, EqualKeysTerminateAndDegenerateLengths) {
  std::vector<int> keys(5000, 7);
  std::vector<double> vals(5000, 1.0);
  int ifail = -1;
  zodude::qsort(5000, IVec{keys.data()}, DVec{vals.data()}, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(keys, std::vector<int>(5000, 7));
  // One key: nothing to do and IFAIL untouched; no key: IFAIL 1.
  ifail = 42;
  zodude::qsort(1, IVec{keys.data()}, DVec{vals.data()}, ifail);
  EXPECT_EQ(ifail, 42);
  zodude::qsort(0, IVec{keys.data()}, DVec{vals.data()}, ifail);
  EXPECT_EQ(ifail, 1);
}

// The result is a one-based j with ivec[j-1] <= v < ivec[j]. For m = 7, v = 8 gives 3 (between 5
// and 9), and v = 9 gives 4, since a value equal to an entry belongs to the interval it opens.
TEST(Bisrch, FindsTheIntervalOfEveryValue) {
  const std::vector<int> ivec{1, 4, 5, 9, 10, 17, 30};
  // v stops short of the last entry in use, because no interval begins there.
  for (int m = 2; m <= 7; ++m)
    for (int v = ivec[0]; v < ivec[m - 1]; ++v) {
      const int j = zodude::bisrch(m, IVec{const_cast<int*>(ivec.data())}, v);
      EXPECT_LE(ivec[j - 1], v) << "m=" << m << " v=" << v;
      EXPECT_LT(v, ivec[j]) << "m=" << m << " v=" << v;
    }
}

// The value at old position i goes to position perm[i]. With perm = (2, 3, 1), the values 1, 11,
// 21 become 21, 1, 11.
TEST(Pervec, MovesEveryValueToItsNewPositionAndKeepsThePermutation) {
  std::mt19937 gen(11);
  for (const int n : {1, 2, 7, 100}) {
    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 1);
    // The identity has to come first: the shuffle changes perm in place, and the second pass
    // starts from what the first left.
    for (const bool identity : {true, false}) {
      if (!identity) std::shuffle(perm.begin(), perm.end(), gen);
      const std::vector<int> perm_in = perm;
      std::vector<double> v(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) v[i] = 10.0 * i + 1.0;
      const std::vector<double> v_in = v;
      zodude::pervec(n, DVec{v.data()}, IVec{perm.data()});
      EXPECT_EQ(perm, perm_in);
      for (int i = 0; i < n; ++i) EXPECT_EQ(v[perm[i] - 1], v_in[i]);
    }
  }
}

// The entries of a matrix as (row, column, value), sorted.
using Entries = std::vector<std::tuple<int, int, double>>;

// Row starts and column numbers are one-based: row i occupies the positions ia[i-1] to ia[i]-1,
// hence the -1 at each array access.
Entries entries_of(const Csr& s) {
  Entries e;
  for (int i = 1; i <= s.n; ++i)
    for (int j = s.ia[i - 1]; j < s.ia[i]; ++j) e.emplace_back(i, s.ja[j - 1], s.a[j - 1]);
  std::sort(e.begin(), e.end());
  return e;
}

bool rows_sorted(const Csr& s) {
  for (int i = 1; i <= s.n; ++i)
    if (!std::is_sorted(s.ja.begin() + (s.ia[i - 1] - 1), s.ja.begin() + (s.ia[i] - 1))) return false;
  return true;
}

// Returns the error code. It starts at -1, so a call that never sets it cannot pass for success,
// and irows is a work array of n places.
int permute(Csr& s, std::vector<int>& perm, bool symmetric, int level = 0, std::string* text = nullptr) {
  std::vector<int> irows(static_cast<std::size_t>(s.n), -1);
  int ier = -1;
  const std::string printed = qvtest::capture_stdout([&] {
    zodude::permat(s.n, IVec{s.ia.data()}, IVec{s.ja.data()}, DVec{s.a.data()}, IVec{perm.data()},
                   IVec{irows.data()}, symmetric ? 0 : 1, level, 6, ier);
  });
  if (text != nullptr) *text = printed;
  return ier;
}

// A grid Laplacian with distinct values and each row reversed, so that the
// sort has work to do.
Csr scrambled_grid(int m, bool symmetric) {
  Csr s = zodtest::laplacian(m, symmetric);
  for (std::size_t k = 0; k < s.a.size(); ++k) s.a[k] += 0.001 * static_cast<double>(k);
  for (int i = 1; i <= s.n; ++i) {
    // Columns and values are reversed over the same bounds, so each value stays with its column.
    std::reverse(s.ja.begin() + (s.ia[i - 1] - 1), s.ja.begin() + (s.ia[i] - 1));
    std::reverse(s.a.begin() + (s.ia[i - 1] - 1), s.a.begin() + (s.ia[i] - 1));
  }
  return s;
}

TEST(Permat, PermutationAndUndoKeepTheEntriesInSortedRows) {
  std::mt19937 gen(5);
  for (const bool symmetric : {true, false}) {
    for (const bool sorted_input : {true, false}) {
      Csr s = sorted_input ? zodtest::laplacian(6, symmetric) : scrambled_grid(6, symmetric);
      const Csr original = s;
      std::vector<int> perm(static_cast<std::size_t>(s.n));
      std::iota(perm.begin(), perm.end(), 1);
      std::shuffle(perm.begin(), perm.end(), gen);
      std::vector<int> inverse(perm.size());
      // The inverse undoes the permutation: perm = (3, 1, 2) gives (2, 3, 1).
      for (int i = 1; i <= s.n; ++i) inverse[perm[i - 1] - 1] = i;

      ASSERT_EQ(permute(s, perm, symmetric), 0);
      Entries expected;
      for (const auto& [i, j, v] : entries_of(original)) {
        int r = perm[i - 1], c = perm[j - 1];
        // Symmetric storage holds one triangle, so an entry that lands below the diagonal is
        // stored mirrored: (1, 2) with 1 going to 5 and 2 to 3 becomes (3, 5), not (5, 3).
        if (symmetric && c < r) std::swap(r, c);  // the row of the smaller new index
        expected.emplace_back(r, c, v);
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(entries_of(s), expected);
      EXPECT_TRUE(rows_sorted(s));
      EXPECT_EQ(s.ia.front(), 1);
      EXPECT_EQ(s.ia.back(), original.ia.back());

      ASSERT_EQ(permute(s, inverse, symmetric), 0);
      EXPECT_EQ(entries_of(s), entries_of(original));
      EXPECT_TRUE(rows_sorted(s));
      // The undo returns sorted rows, so the arrays can match exactly only if the input rows were
      // sorted; for the scrambled grid just the entry lists can agree.
      if (sorted_input) {
        EXPECT_EQ(s.ia, original.ia);
        EXPECT_EQ(s.ja, original.ja);
        EXPECT_EQ(s.a, original.a);
      }
    }
  }
}

// An empty row on entry (301) leaves the arrays as they came; a new row
// left empty (302; here both entries of row 2 go to row 1 in symmetric
// storage) is reported with the new row.
TEST(Permat, EmptyRowsAreReported) {
  Csr s = zodtest::laplacian(3, false);
  // Row 5 loses its entries: every later row start moves back.
  const int cut = s.ia[5] - s.ia[4];
  s.ja.erase(s.ja.begin() + (s.ia[4] - 1), s.ja.begin() + (s.ia[5] - 1));
  s.a.erase(s.a.begin() + (s.ia[4] - 1), s.a.begin() + (s.ia[5] - 1));
  for (int i = 5; i <= 9; ++i) s.ia[i] -= cut;
  const Csr before = s;
  std::vector<int> perm{9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::string text;
  EXPECT_EQ(permute(s, perm, false, 0, &text), 301);
  EXPECT_EQ(s.ia, before.ia);
  EXPECT_EQ(s.ja, before.ja);
  EXPECT_EQ(s.a, before.a);
  EXPECT_EQ(text,
            "0*** F A T A L     E R R O R ************\n"
            "0    IN ZODUDE ROUTINE PERMAT  \n"
            "     NO ENTRY IN ROW          5 OF ORIGINAL MATRIX \n");
  // A negative level silences the message but not the error code.
  EXPECT_EQ(permute(s, perm, false, -1, &text), 301);
  EXPECT_EQ(text, "");

  Csr t;
  // Each row has one entry on entry, so the check for empty original rows passes and the failure
  // can only arise from the new row counts.
  t.n = 2;
  t.ia = {1, 2, 3};
  t.ja = {2, 1};
  t.a = {1.0, 1.0};
  std::vector<int> identity{1, 2};
  EXPECT_EQ(permute(t, identity, true, 0, &text), 302);
  EXPECT_EQ(text,
            "0*** F A T A L     E R R O R ************\n"
            "0    IN ZODUDE ROUTINE PRBNDX  \n"
            "     NO ENTRY IN ROW          2 OF PERMUTED MATRIX \n");
}

}  // namespace
