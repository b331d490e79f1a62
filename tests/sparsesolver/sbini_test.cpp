// Entry-by-entry build of compressed rows: hand-traced fixtures, random builds
// against plain per-row lists, and the printed records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"

namespace {

using Row = std::vector<std::pair<int, double>>;  // (column, value) in row order
using Rows = std::vector<Row>;                    // rows 1..n at [0..n-1]

struct Build {
  int n, nz;
  std::vector<int> ia, ja, links;
  std::vector<double> a;
  // The arrays start with rubbish, so that sbini has to clear them.
  Build(int n_, int nz_)
      : n(n_),
        nz(nz_),
        ia(static_cast<std::size_t>(n_ + 1), 77),
        ja(static_cast<std::size_t>(std::max(nz_, 1)), 77),
        links(static_cast<std::size_t>(std::max(nz_, 1)), 77),
        a(static_cast<std::size_t>(std::max(nz_, 1)), 77.0) {}
  void ini() { zodude::sbini(n, nz, ia.data(), ja.data(), a.data(), links.data()); }
  int sij(int i, int j, double v, int mode = 0, int level = -1) {
    int ier = -1;
    zodude::sbsij(n, nz, ia.data(), ja.data(), a.data(), links.data(), i, j, v, mode, level, 6, ier);
    return ier;
  }
  void end() { zodude::sbend(n, nz, ia.data(), ja.data(), a.data(), links.data()); }
  int agn(int level = -1) {
    int ier = -1;
    zodude::sbagn(n, nz, ia.data(), ja.data(), a.data(), links.data(), level, 6, ier);
    return ier;
  }
  // sbini, then the entries (i, j, value), each of them new.
  void fill(const std::vector<std::tuple<int, int, double>>& entries) {
    ini();
    for (const auto& [i, j, v] : entries) ASSERT_EQ(sij(i, j, v), 0) << i << "," << j;
  }
  bool operator==(const Build&) const = default;
  int& IA(int i) { return ia[static_cast<std::size_t>(i - 1)]; }
  int& JA(int p) { return ja[static_cast<std::size_t>(p - 1)]; }
  int& LINKS(int p) { return links[static_cast<std::size_t>(p - 1)]; }
  double& A(int p) { return a[static_cast<std::size_t>(p - 1)]; }

  // The rows of the list form, checking that every position above IA(n+1)
  // lies on exactly one list and every position below it is free.
  Rows lists() {
    Rows rows(static_cast<std::size_t>(n));
    std::vector<int> seen(static_cast<std::size_t>(nz + 1), 0);
    for (int i = 1; i <= n; ++i) {
      if (IA(i) <= 0) {
        EXPECT_EQ(IA(i), -i) << "row " << i;
        continue;
      }
      int p = IA(i);
      for (;;) {
        EXPECT_GT(p, IA(n + 1)) << "row " << i;
        EXPECT_LE(p, nz) << "row " << i;
        if (p <= IA(n + 1) || p > nz || seen[static_cast<std::size_t>(p)]++ != 0) {
          ADD_FAILURE() << "broken list of row " << i;
          return rows;
        }
        rows[static_cast<std::size_t>(i - 1)].emplace_back(JA(p), A(p));
        if (LINKS(p) < 0) break;
        p = LINKS(p);
      }
      EXPECT_EQ(LINKS(p), -i) << "end mark of row " << i;
    }
    for (int p = 1; p <= nz; ++p) {
      EXPECT_EQ(seen[static_cast<std::size_t>(p)] != 0, p > IA(n + 1)) << "position " << p;
      if (p <= IA(n + 1)) {
        EXPECT_EQ(LINKS(p), 0) << "free position " << p;
      }
    }
    return rows;
  }

  // The rows of the compressed form.
  Rows compressed() {
    Rows rows(static_cast<std::size_t>(n));
    EXPECT_EQ(IA(1), 1);
    for (int i = 1; i <= n; ++i) {
      EXPECT_LE(IA(i), IA(i + 1));
      for (int p = IA(i); p < IA(i + 1); ++p) rows[static_cast<std::size_t>(i - 1)].emplace_back(JA(p), A(p));
    }
    return rows;
  }
};

const std::string kFatal = "0*** F A T A L     E R R O R ************\n";
const std::string kWarning = "0*** W A R N I N G ************\n";
const std::string kInSbsij = "0    IN ZODUDE ROUTINE SBSIJ   \n";
const std::string kNoRoom = "     NZ TOO SMALL - NO ROOM FOR NEW ENTRY\n";

TEST(SparseBuild, FirstEntriesTakeThePositionsFromTheTopDown) {
  Build b(3, 10);
  b.ini();
  EXPECT_EQ(b.ia, (std::vector<int>{-1, -2, -3, 10}));
  EXPECT_EQ(b.ja, std::vector<int>(10, 0));
  EXPECT_EQ(b.a, std::vector<double>(10, 0.0));
  EXPECT_EQ(b.links, std::vector<int>(10, 0));

  EXPECT_EQ(b.sij(1, 1, 11.0), 0);
  EXPECT_EQ(b.sij(1, 2, 12.0), 0);
  EXPECT_EQ(b.sij(2, 2, 22.0), 0);
  EXPECT_EQ(b.IA(1), 10);
  EXPECT_EQ(b.LINKS(10), 9);
  EXPECT_EQ(b.LINKS(9), -1);
  EXPECT_EQ(b.IA(2), 8);
  EXPECT_EQ(b.LINKS(8), -2);
  EXPECT_EQ(b.IA(3), -3);
  EXPECT_EQ(b.IA(4), 7);
  EXPECT_EQ(b.JA(10), 1);
  EXPECT_EQ(b.JA(9), 2);
  EXPECT_EQ(b.JA(8), 2);
  EXPECT_EQ(b.A(8), 22.0);

  b.end();
  EXPECT_EQ(b.ia, (std::vector<int>{1, 3, 4, 4}));
  EXPECT_EQ(b.compressed(), (Rows{{{1, 11.0}, {2, 12.0}}, {{2, 22.0}}, {}}));
}

TEST(SparseBuild, NoRows) {
  Build b(0, 3);
  b.ini();
  EXPECT_EQ(b.ia, (std::vector<int>{3}));
  EXPECT_EQ(b.sij(1, 1, 1.0), 701);
  b.ja = {5, 6, 7};
  b.end();
  EXPECT_EQ(b.ia, (std::vector<int>{1}));
  EXPECT_EQ(b.ja, (std::vector<int>{5, 6, 7}));
}

// Positions 5..1 hold (1,1) (1,2) (1,3) (2,2) (1,4).  Taking (1,1) finds the
// final position 1 occupied by (1,4), which moves into position 5 while its
// predecessor (1,3) at position 3 still has to be pointed at 5.  Moving
// first would give position 5 the end mark of (1,4), and the walk from the
// row's head at 5 would miss position 1 and leave the list.
TEST(SparseBuild, EntryBlockingTheFinalRowsIsRelinkedBeforeItMoves) {
  Build b(4, 5);
  b.fill({{1, 1, 11.0}, {1, 2, 12.0}, {1, 3, 13.0}, {2, 2, 22.0}, {1, 4, 14.0}});
  EXPECT_EQ(b.IA(5), 0);
  b.end();
  EXPECT_EQ(b.ia, (std::vector<int>{1, 5, 6, 6, 6}));
  EXPECT_EQ(b.ja, (std::vector<int>{1, 2, 3, 4, 2}));
  EXPECT_EQ(b.a, (std::vector<double>{11, 12, 13, 14, 22}));
}

// Random builds with repeated entries in every mode, into structures with no,
// one or two positions to spare; then the structure is reopened, filled to
// the last position and closed again.  The truth is a plain list per row in
// first-entry order.
TEST(SparseBuild, RandomBuildsKeepEachRowInFirstEntryOrder) {
  std::mt19937 gen(20240614u);
  auto uniform = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  int reopened = 0;
  for (int build = 0; build < 600; ++build) {
    const int n = uniform(1, 9);
    const int slack = build % 3;
    const int tries = uniform(0, 3 * n);
    const int max_row = uniform(1, n);  // rows above max_row stay empty

    // The entries and the truth they give.
    std::vector<std::pair<int, int>> pos;
    std::vector<std::pair<double, int>> valmode;
    Rows truth(static_cast<std::size_t>(n));
    std::vector<int> expected_ier;
    for (int t = 0; t < tries; ++t) {
      const int i = uniform(1, max_row);
      const int j = uniform(1, n);
      const double v = uniform(-9, 9);
      const int mode = uniform(-1, 1);
      pos.emplace_back(i, j);
      valmode.emplace_back(v, mode);
      Row& row = truth[static_cast<std::size_t>(i - 1)];
      auto it = row.begin();
      while (it != row.end() && it->first != j) ++it;
      if (it == row.end()) {
        row.emplace_back(j, v);
        expected_ier.push_back(0);
      } else {
        if (mode == 0) it->second = v;
        if (mode > 0) it->second += v;
        expected_ier.push_back(700);
      }
    }
    int distinct = 0;
    for (const Row& r : truth) distinct += static_cast<int>(r.size());

    Build b(n, distinct + slack);
    b.ini();
    for (std::size_t t = 0; t < pos.size(); ++t)
      ASSERT_EQ(b.sij(pos[t].first, pos[t].second, valmode[t].first, valmode[t].second), expected_ier[t]);
    ASSERT_EQ(b.lists(), truth) << "build " << build;
    b.end();
    ASSERT_EQ(b.ia[static_cast<std::size_t>(n)], distinct + 1);
    ASSERT_EQ(b.compressed(), truth) << "build " << build;

    const Build closed = b;
    if (slack == 0) {
      ASSERT_EQ(b.agn(), 703);
      EXPECT_TRUE(b == closed);
      continue;
    }
    ASSERT_EQ(b.agn(), 0);
    ASSERT_EQ(b.lists(), truth) << "build " << build;
    ASSERT_EQ(b.IA(n + 1), slack);

    // Fill the spare positions with new entries, anywhere in the matrix.
    for (int added = 0; added < slack && distinct + added < n * n;) {
      const int i = uniform(1, n);
      const int j = uniform(1, n);
      Row& row = truth[static_cast<std::size_t>(i - 1)];
      bool present = false;
      for (const auto& e : row) present = present || e.first == j;
      if (present) continue;
      ASSERT_EQ(b.sij(i, j, 100.0 + added), 0);
      row.emplace_back(j, 100.0 + added);
      ++added;
    }
    b.end();
    ASSERT_EQ(b.compressed(), truth) << "build " << build;
    ++reopened;
  }
  EXPECT_GT(reopened, 300);
}

// A reopened empty row is an empty list, and the rows around it keep their
// end marks.
TEST(SparseBuild, ReopenedEmptyRowsAreEmptyLists) {
  Build b(4, 5);
  b.fill({{2, 1, 21.0}, {2, 2, 22.0}, {4, 4, 44.0}});
  b.end();
  ASSERT_EQ(b.ia, (std::vector<int>{1, 1, 3, 3, 4}));

  ASSERT_EQ(b.agn(), 0);
  EXPECT_EQ(b.ia, (std::vector<int>{-1, 3, -3, 5, 2}));
  EXPECT_EQ(b.ja, (std::vector<int>{0, 0, 1, 2, 4}));
  EXPECT_EQ(b.a, (std::vector<double>{0, 0, 21, 22, 44}));
  EXPECT_EQ(b.links, (std::vector<int>{0, 0, 4, -2, -4}));

  ASSERT_EQ(b.sij(3, 3, 33.0), 0);
  ASSERT_EQ(b.sij(1, 1, 11.0), 0);
  b.end();
  EXPECT_EQ(b.compressed(), (Rows{{{1, 11.0}}, {{1, 21.0}, {2, 22.0}}, {{3, 33.0}}, {{4, 44.0}}}));
}

TEST(SparseBuild, EntryAlreadyPresentIsTreatedByMode) {
  struct Case {
    int mode;
    double stored;
    std::string last_lines;
  };
  const std::vector<Case> cases = {
      {1, 3.5,
       "     ENTRY ALREADY SET - CURRENT VALUE OF 0.10000000D+01\n                                 RESET TO 0.35000000D+01\n"},
      {0, 2.5,
       "     ENTRY ALREADY SET - CURRENT VALUE OF 0.10000000D+01\n                                 RESET TO 0.25000000D+01\n"},
      {-1, 1.0, "     ENTRY ALREADY SET AND IS LEFT AS  0.10000000D+01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const int level : {0, 1}) {
      Build b(3, 4);
      b.fill({{2, 3, 1.0}, {2, 1, 7.0}});
      int ier = -1;
      const std::string text = qvtest::capture_stdout([&] { ier = b.sij(2, 3, 2.5, c.mode, level); });
      EXPECT_EQ(ier, 700);
      EXPECT_EQ(text, level == 0 ? std::string()
                                 : kWarning + kInSbsij + "     IER =        700\n     (          2 ,          3 )\n" +
                                       c.last_lines);
      EXPECT_EQ(b.lists(), (Rows{{}, {{3, c.stored}, {1, 7.0}}, {}}));
    }
  }
}

TEST(SparseBuild, IndexOutsideTheMatrixChangesNothing) {
  const std::vector<std::pair<int, int>> cases = {{0, 1}, {1, 4}, {4, 1}, {1, 0}, {-1, 2}};
  for (const auto& [i, j] : cases) {
    Build b(3, 4);
    b.fill({{1, 1, 1.0}});
    const Build before = b;
    int ier = -1;
    const std::string text = qvtest::capture_stdout([&] { ier = b.sij(i, j, 5.0, 0, 0); });
    EXPECT_EQ(ier, 701);
    char pair[40];
    std::snprintf(pair, sizeof pair, "     ( %10d , %10d )\n", i, j);
    EXPECT_EQ(text, kFatal + kInSbsij + "     IER =        701\n" + pair + "     IMPROPER VALUE FOR I OR J \n");
    EXPECT_TRUE(b == before);
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.sij(i, j, 5.0, 0, -1); }), "");
    EXPECT_EQ(ier, 701);
  }
}

// A full structure refuses a new entry, both as a row's first entry and
// appended to a row, and still updates an entry it holds.
TEST(SparseBuild, NoRoomForANewEntry) {
  const std::string record = kFatal + kInSbsij + "     IER =        702\n" + kNoRoom;
  Build b(3, 2);
  b.fill({{1, 1, 1.0}, {2, 2, 2.0}});
  const Build before = b;
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{3, 3}, {1, 2}}) {
    int ier = -1;
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.sij(i, j, 9.0, 0, 0); }), record);
    EXPECT_EQ(ier, 702);
    EXPECT_TRUE(b == before);
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.sij(i, j, 9.0, 0, -1); }), "");
  }
  EXPECT_EQ(b.sij(2, 2, 0.5, 1), 700);
  EXPECT_EQ(b.lists(), (Rows{{{1, 1.0}}, {{2, 2.5}}, {}}));

  Build none(2, 0);
  none.ini();
  EXPECT_EQ(none.ia, (std::vector<int>{-1, -2, 0}));
  EXPECT_EQ(none.sij(1, 1, 1.0), 702);
}

TEST(SparseBuild, ReopeningAFullStructureChangesNothing) {
  Build b(2, 3);
  b.fill({{1, 1, 1.0}, {2, 1, 2.0}, {2, 2, 3.0}});
  b.end();
  const Build before = b;
  int ier = -1;
  EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.agn(0); }),
            kFatal + "0    IN ZODUDE ROUTINE SBAGN   \n     IER =        703\n" + kNoRoom);
  EXPECT_EQ(ier, 703);
  EXPECT_TRUE(b == before);
  EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.agn(-1); }), "");
  EXPECT_EQ(ier, 703);
}

// With a negative order there are no row starts: sbini and sbend write
// nothing (the row-start array's neighbours stay as they were), sbsij
// refuses every index, sbagn returns 704.
TEST(SparseBuild, NegativeOrderWritesNothing) {
  std::vector<int> around(8, 77), ja(3, 77), links(3, 77);
  std::vector<double> a(3, 77.0);
  int* const ia = around.data() + 4;  // IA(n+1) for n = -2 would be around[2]
  const auto same = [&] {
    return around == std::vector<int>(8, 77) && ja == std::vector<int>(3, 77) && links == ja &&
           a == std::vector<double>(3, 77.0);
  };
  zodude::sbini(-2, 3, ia, ja.data(), a.data(), links.data());
  EXPECT_TRUE(same());
  zodude::sbend(-2, 3, ia, ja.data(), a.data(), links.data());
  EXPECT_TRUE(same());
  int ier = -1;
  zodude::sbsij(-2, 3, ia, ja.data(), a.data(), links.data(), 1, 1, 5.0, 0, -1, 6, ier);
  EXPECT_EQ(ier, 701);
  EXPECT_EQ(qvtest::capture_stdout(
                [&] { zodude::sbagn(-2, 3, ia, ja.data(), a.data(), links.data(), 0, 6, ier); }),
            kFatal + "0    IN ZODUDE ROUTINE SBAGN   \n     IER =        704\n     NO ROWS TO REOPEN, N =        -2\n");
  EXPECT_EQ(ier, 704);
  EXPECT_TRUE(same());
}

// Rows compressed to capacity (IA(N+1) = NZ + 1, and here IA(3) = NZ + 1
// for the empty row 3) have no free position: a new entry gives 702, in a
// row with entries and in the empty row alike, and nothing is written
// (the arrays are exactly NZ long).
TEST(SparseBuild, RowsCompressedToCapacityTakeNoNewEntry) {
  const std::string record = kFatal + kInSbsij + "     IER =        702\n" + kNoRoom;
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 3}, {3, 3}, {2, 1}}) {
    Build b(3, 3);
    b.fill({{1, 1, 11.0}, {1, 2, 12.0}, {2, 2, 22.0}});
    b.end();
    ASSERT_EQ(b.ia, (std::vector<int>{1, 3, 4, 4}));
    const Build before = b;
    int ier = -1;
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.sij(i, j, 9.0, 0, 0); }), record) << i << "," << j;
    EXPECT_EQ(ier, 702);
    EXPECT_TRUE(b == before) << i << "," << j;
  }
}

// sbagn on rows that are not in compressed form returns 704 and writes
// nothing: rows already reopened (IA(1) = 3), lists straight from the
// build (IA(1) = 5, the first entry's position; or -1 for an empty row 1),
// and row starts that decrease after IA(1) = 1.
TEST(SparseBuild, ReopeningRowsThatAreNotCompressedChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(Build&)> prepare;
    int index, value;
  };
  const std::vector<Case> cases = {
      {"reopened twice",
       [](Build& b) {
         b.fill({{1, 1, 11.0}, {1, 2, 12.0}, {2, 2, 22.0}});
         b.end();
         ASSERT_EQ(b.agn(), 0);
         ASSERT_EQ(b.ia, (std::vector<int>{3, 5, -3, 2}));
       },
       1, 3},
      {"lists", [](Build& b) { b.fill({{1, 1, 11.0}, {2, 2, 22.0}}); }, 1, 5},
      {"lists, row 1 empty", [](Build& b) { b.fill({{2, 2, 22.0}}); }, 1, -1},
      {"decreasing",
       [](Build& b) {
         b.fill({{1, 1, 11.0}, {1, 2, 12.0}, {2, 2, 22.0}});
         b.end();
         b.IA(3) = 2;
       },
       3, 2},
  };
  for (const Case& c : cases) {
    Build b(3, 5);
    c.prepare(b);
    const Build before = b;
    int ier = -1;
    char line[80];
    std::snprintf(line, sizeof line, "     ROWS NOT IN COMPRESSED FORM AT IA(%10d) =%11d\n", c.index, c.value);
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.agn(0); }),
              kFatal + "0    IN ZODUDE ROUTINE SBAGN   \n     IER =        704\n" + line)
        << c.what;
    EXPECT_EQ(ier, 704) << c.what;
    EXPECT_TRUE(b == before) << c.what;
    EXPECT_EQ(qvtest::capture_stdout([&] { ier = b.agn(-1); }), "") << c.what;
  }
}

// sbend on rows already compressed writes nothing, also at capacity with
// an empty last row (whose start NZ + 1 lies past the arrays).
TEST(SparseBuild, ClosingRowsThatAreNoListsChangesNothing) {
  for (const int nz : {3, 5}) {
    Build b(3, nz);
    b.fill({{1, 1, 11.0}, {1, 2, 12.0}, {2, 2, 22.0}});
    b.end();
    const Build closed = b;
    b.end();
    EXPECT_TRUE(b == closed) << nz;
    EXPECT_EQ(b.compressed(), (Rows{{{1, 11.0}, {2, 12.0}}, {{2, 22.0}}, {}}));
  }
}

}  // namespace
