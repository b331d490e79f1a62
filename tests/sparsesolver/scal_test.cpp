// Scaling and unscaling of the system, layouts worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "sparsesolver/package.hpp"
#include "support/testsupport.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// Scales small hand-built systems with zodude::scal, reverses that with unscal, and compares the
// arrays with hand-computed values after both steps. Sys owns the storage and passes raw pointers,
// so both calls change its vectors in place. unscal is given the factors that scal left in d, so
// it has to follow a successful scal on the same object. The last test looks instead at what a
// failing scal has already changed.
struct Sys {
  int n;
  std::vector<int> ia, ja;
  std::vector<double> a, rhs, u, d;
  int scal(int level = -1) {
    d.assign(static_cast<std::size_t>(n), 0.0);
    // Starting from -1 means that a result of 0 must have been written by scal.
    int ier = -1;
    zodude::scal(n, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()}, DVec{d.data()},
                 level, 6, ier);
    return ier;
  }
  void unscal() {
    zodude::unscal(n, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()},
                   DVec{d.data()});
  }
};

TEST(Scal, OneByOne) {
  Sys s{1, {1, 2}, {1}, {4.0}, {2.0}, {3.0}, {}};
  EXPECT_EQ(s.scal(), 0);
  EXPECT_EQ(s.a[0], 2.0);
  // The single row has no off-diagonal entry, so it starts and ends at 2, just past the diagonal
  // root in position 1.
  EXPECT_EQ(s.ia, (std::vector<int>{2, 2}));
  EXPECT_EQ(s.rhs[0], 1.0);
  EXPECT_EQ(s.u[0], 6.0);
  s.unscal();
  EXPECT_EQ(s.a[0], 4.0);
  EXPECT_EQ(s.rhs[0], 2.0);
  EXPECT_EQ(s.u[0], 3.0);
  EXPECT_EQ(s.ia, (std::vector<int>{1, 2}));
}

TEST(Scal, TwoByTwoFullRows) {
  Sys s{2, {1, 3, 5}, {1, 2, 1, 2}, {4.0, 1.0, 1.0, 9.0}, {2.0, 3.0}, {1.0, 1.0}, {}};
  EXPECT_EQ(s.scal(), 0);
  EXPECT_EQ(s.ia, (std::vector<int>{3, 4, 5}));
  // The first two places hold the roots 2 and 3; both off-diagonal ones become 1 / (2 * 3).
  EXPECT_EQ(s.a, (std::vector<double>{2.0, 3.0, 1.0 / 6.0, 1.0 / 6.0}));
  EXPECT_EQ(s.ja[2], 2);
  EXPECT_EQ(s.ja[3], 1);
  EXPECT_EQ(s.d, (std::vector<double>{2.0, 3.0}));
  s.unscal();
  EXPECT_EQ(s.ia, (std::vector<int>{1, 3, 5}));
  // Row 2 went in as columns 1, 2 and comes back as 2, 1, because the diagonal is put first.
  EXPECT_EQ(s.ja, (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(s.a, (std::vector<double>{4.0, 1.0, 9.0, 1.0}));
}

// The restored values are products of the scaled ones, in the order
// (a d(i)) d(column): with d = (sqrt 2, sqrt 3) they come back off by one or
// two units in the last place.
TEST(Scal, RestoredValuesAreProductsOfTheScaledOnes) {
  Sys s{2, {1, 3, 5}, {1, 2, 1, 2}, {2.0, 1.0, 1.0, 3.0}, {5.0, 7.0}, {0.0, 0.0}, {}};
  EXPECT_EQ(s.scal(), 0);
  EXPECT_EQ(s.a[2], 0x1.a20bd700c2c3dp-2);
  EXPECT_EQ(s.a[3], 0x1.a20bd700c2c3dp-2);
  s.unscal();
  EXPECT_EQ(s.a, (std::vector<double>{0x1.0000000000001p+1, 0x1.fffffffffffffp-1, 0x1.7ffffffffffffp+1,
                                      0x1.ffffffffffffep-1}));
  EXPECT_EQ(s.ja, (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(s.rhs, (std::vector<double>{5.0, 7.0}));
}

TEST(Scal, DiagonalInTheMiddleOfARow) {
  // 3 x 3, row 2 stored as columns 3, 2, 1.
  Sys s{3, {1, 3, 6, 8}, {1, 2, 3, 2, 1, 3, 2}, {4, 1, 2, 16, 1, 64, 2}, {1, 1, 1}, {1, 1, 1}, {}};
  EXPECT_EQ(s.scal(), 0);
  // The roots take positions 1..3, so the rows, with 1, 2 and 1 off-diagonal entries, start at 4,
  // 5 and 7 and end before 8.
  EXPECT_EQ(s.ia, (std::vector<int>{4, 5, 7, 8}));
  EXPECT_EQ(s.ja[3], 2);
  EXPECT_EQ(s.ja[4], 3);
  EXPECT_EQ(s.ja[5], 1);
  EXPECT_EQ(s.ja[6], 2);
  EXPECT_EQ(s.a[4], 2.0 / (8.0 * 4.0));
  EXPECT_EQ(s.a[5], 1.0 / (2.0 * 4.0));
  s.unscal();
  EXPECT_EQ(s.ia, (std::vector<int>{1, 3, 6, 8}));
  EXPECT_EQ(s.ja, (std::vector<int>{1, 2, 2, 3, 1, 3, 2}));
  EXPECT_EQ(s.a, (std::vector<double>{4, 1, 16, 2, 1, 64, 2}));
}

TEST(Scal, FailuresLeaveEarlierRowsScaled) {
  struct Case {
    double diag3;
    bool drop;
    int ier;
    const char* line;
  };
  const Case cases[] = {
      {0.0, false, 401, "     DIAGONAL ENTRY IN ROW          3 IS ZERO\n"},
      {-1.0, false, 401, "     DIAGONAL ENTRY IN ROW          3 NEGATIVE\n"},
      {4.0, true, 402, "     NO DIAGONAL ENTRY IN ROW         3\n"},
  };
  for (const Case& c : cases) {
    Sys s{4, {1}, {}, {}, {4, 4, 4, 4}, {1, 1, 1, 1}, {}};
    for (int i = 1; i <= 4; ++i) {
      if (!(c.drop && i == 3)) {
        s.ja.push_back(i);
        s.a.push_back(i == 3 ? c.diag3 : 4.0);
      }
      // Only the right neighbour is stored, so this is the upper triangle of a tridiagonal matrix.
      if (i < 4) {
        s.ja.push_back(i + 1);
        s.a.push_back(-1.0);
      }
      s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
    }
    const Sys before = s;
    int ier = 0;
    const std::string text = qvtest::capture_stdout([&] { ier = s.scal(0); });
    EXPECT_EQ(ier, c.ier);
    EXPECT_EQ(text, std::string("0*** F A T A L     E R R O R ************\n0    IN ZODUDE ROUTINE SCAL    \n") + c.line);
    // Rows 1 and 2 were scaled before row 3 failed: 4 / 2 = 2 in rhs and 1 * 2 = 2 in u.
    EXPECT_EQ(s.rhs, (std::vector<double>{2, 2, 4, 4}));
    EXPECT_EQ(s.u, (std::vector<double>{2, 2, 1, 1}));
    EXPECT_EQ(s.ia, before.ia);
    EXPECT_EQ(s.ja, before.ja);
    EXPECT_EQ(s.a, before.a);
    // The matrix is unchanged, so row 3 fails again, this time silently at level -1.
    EXPECT_EQ(qvtest::capture_stdout([&] { s.scal(-1); }), "");
  }
}

}  // namespace
