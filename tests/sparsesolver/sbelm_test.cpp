// Row removal on small systems: which rows go, what the system looks like
// afterwards in both storage modes, and the two errors, which leave the
// system untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/systems.hpp"
#include "support/testsupport.hpp"

namespace {

using zodtest::Csr;
using zodude::DVec;
using zodude::IVec;

struct Removal {
  int ier = -1;
  std::vector<int> imark;
  std::vector<double> rmax;
  std::string text;
};

Removal remove_rows(Csr& s, std::vector<double>& rhs, double tol, bool symmetric, int level = 0) {
  Removal r;
  r.imark.assign(static_cast<std::size_t>(s.n), -1);
  r.rmax.assign(static_cast<std::size_t>(s.n), -1.0);
  r.text = qvtest::capture_stdout([&] {
    zodude::sbelm(s.n, IVec{s.ia.data()}, IVec{s.ja.data()}, DVec{s.a.data()}, DVec{rhs.data()},
                  IVec{r.imark.data()}, DVec{r.rmax.data()}, tol, symmetric ? 0 : 1, level, 6, r.ier);
  });
  return r;
}

// Five rows, TOL = 0.25: row 1 only a diagonal 4 (1/4 <= TOL: removed),
// row 2 only a diagonal 2 (kept), row 3 diagonal 4 with largest coupling 1
// (ratio 1/4: removed), rows 4 and 5 diagonal 2 coupled by -1 to each other
// and row 4 to row 3 (kept).
//        1   2   3    4    5
//   1 [  4                    ]
//   2 [      2                ]
//   3 [          4   -1       ]
//   4 [         -1    2   -1  ]
//   5 [              -1    2  ]
Csr five_rows(bool symmetric) {
  Csr s;
  s.n = 5;
  s.ia.push_back(1);
  const double m[5][5] = {{4, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 4, -1, 0}, {0, 0, -1, 2, -1}, {0, 0, 0, -1, 2}};
  for (int i = 1; i <= 5; ++i) {
    for (int j = symmetric ? i : 1; j <= 5; ++j)
      if (m[i - 1][j - 1] != 0.0) s.add(j, m[i - 1][j - 1]);
    s.end_row();
  }
  return s;
}

TEST(Sbelm, RemovesRowsWithNegligibleCouplingsInBothStorageModes) {
  for (const bool symmetric : {true, false}) {
    Csr s = five_rows(symmetric);
    std::vector<double> rhs{8.0, 3.0, 2.0, 1.0, 1.0};
    const Removal r = remove_rows(s, rhs, 0.25, symmetric);
    ASSERT_EQ(r.ier, 0);
    EXPECT_EQ(r.imark, (std::vector<int>{1, 0, 3, 0, 0}));
    EXPECT_EQ(r.rmax, (std::vector<double>{4.0, 0.0, 4.0, 1.0, 1.0}));
    // Rows 1 and 3 solved: u1 = 2, u3 = 0.5; row 4 gets -(-1)(0.5).
    EXPECT_EQ(rhs, (std::vector<double>{2.0, 3.0, 0.5, 1.5, 1.0}));
    const std::vector<double> a_sym{1.0, 2.0, 1.0, 0.0, 2.0, -1.0, 2.0};
    const std::vector<double> a_full{1.0, 2.0, 1.0, 0.0, 0.0, 2.0, -1.0, -1.0, 2.0};
    EXPECT_EQ(s.a, symmetric ? a_sym : a_full);
    EXPECT_EQ(r.text, "");
  }
}

TEST(Sbelm, NothingToRemoveLeavesTheSystem) {
  Csr s = five_rows(false);
  const Csr before = s;
  std::vector<double> rhs{8.0, 3.0, 2.0, 1.0, 1.0};
  const Removal r = remove_rows(s, rhs, 0.1, false);
  EXPECT_EQ(r.ier, 0);
  EXPECT_EQ(r.imark, std::vector<int>(5, 0));
  EXPECT_EQ(s.a, before.a);
  EXPECT_EQ(rhs, (std::vector<double>{8.0, 3.0, 2.0, 1.0, 1.0}));
}

// A bad row after a removable one: the error leaves every row as it came.
TEST(Sbelm, ErrorsLeaveTheSystemUntouched) {
  struct Case {
    int row;          // 1-based row whose diagonal is changed
    bool drop;        // remove the diagonal entry, else set it to `value`
    double value;
    int ier;
    const char* text;
  };
  const Case cases[] = {
      {4, false, 0.0, 101,
       "0*** F A T A L     E R R O R ************\n"
       "0    IN ZODUDE ROUTINE SBELM   \n"
       "     DIAGONAL ELEMENT         4 NOT POSITIVE  \n"
       "     CURRENT VALUE =  0.00000000D+00\n"},
      {5, false, -2.5, 101,
       "0*** F A T A L     E R R O R ************\n"
       "0    IN ZODUDE ROUTINE SBELM   \n"
       "     DIAGONAL ELEMENT         5 NOT POSITIVE  \n"
       "     CURRENT VALUE = -0.25000000D+01\n"},
      {4, true, 0.0, 102,
       "0*** F A T A L     E R R O R ************\n"
       "0    IN ZODUDE ROUTINE SBELM   \n"
       "     NO DIAGONAL ENTRY IN ROW           4\n"},
  };
  for (const Case& c : cases) {
    for (const int level : {-1, 0}) {
      Csr s = five_rows(false);
      for (int j = s.ia[c.row - 1]; j < s.ia[c.row]; ++j)
        if (s.ja[j - 1] == c.row) {
          if (c.drop)
            s.ja[j - 1] = c.row == 1 ? 2 : 1;
          else
            s.a[j - 1] = c.value;
        }
      const Csr before = s;
      std::vector<double> rhs{8.0, 3.0, 2.0, 1.0, 1.0};
      const Removal r = remove_rows(s, rhs, 0.25, false, level);
      EXPECT_EQ(r.ier, c.ier);
      EXPECT_EQ(s.a, before.a);
      EXPECT_EQ(rhs, (std::vector<double>{8.0, 3.0, 2.0, 1.0, 1.0}));
      EXPECT_EQ(r.text, level < 0 ? "" : c.text);
    }
  }
}

}  // namespace
