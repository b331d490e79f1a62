// The products with the coupling blocks of a scaled red-black system, in
// both storage modes, against the dense blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparsesolver/package.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// Three red points and two black ones; H (red rows, black columns) is
// [[1, 2], [0, 3], [4, 0]] and K = H^T.  The scaled rows hold their
// off-diagonal entries only, after the n places of the diagonal.
struct Blocks {
  std::vector<int> ia, ja;
  std::vector<double> a;
  explicit Blocks(bool symmetric) {
    // Full rows: red 1: (4, 1), (5, 2); red 2: (5, 3); red 3: (4, 4);
    // black 4: (1, 1), (3, 4); black 5: (2, 3), (1, 2).
    ja = {0, 0, 0, 0, 0, 4, 5, 5, 4};
    a = {1, 1, 1, 1, 1, 1, 2, 3, 4};
    ia = {6, 8, 9, 10, 10, 10};
    if (!symmetric) {
      ja.insert(ja.end(), {1, 3, 2, 1});
      a.insert(a.end(), {1, 4, 3, 2});
      ia = {6, 8, 9, 10, 12, 14};
    }
  }
};

TEST(Prsred, RedRowsSubtractHTimesTheBlackVector) {
  for (const bool symmetric : {true, false}) {
    Blocks b(symmetric);
    std::vector<double> y{10, 100}, v{1, 2, 3};
    zodude::prsred(2, 3, IVec{b.ia.data()}, IVec{b.ja.data()}, DVec{b.a.data()}, DVec{y.data()}, DVec{v.data()});
    // v - H y: 1 - (10 + 200), 2 - 300, 3 - 40.
    EXPECT_EQ(v, (std::vector<double>{-209, -298, -37})) << symmetric;
  }
}

TEST(Prsblk, BlackVectorSubtractsKTimesTheRedVector) {
  for (const bool symmetric : {true, false}) {
    Blocks b(symmetric);
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    std::vector<double> x{1, 10, 100}, v{5, 7};
    zodude::prsblk(st, 2, 3, IVec{b.ia.data()}, IVec{b.ja.data()}, DVec{b.a.data()}, DVec{x.data()}, DVec{v.data()});
    // v - H^T x: 5 - (1 + 400), 7 - (2 + 30).
    EXPECT_EQ(v, (std::vector<double>{-396, -25})) << symmetric;
  }
}

// The row's products are summed first and the sum is subtracted once.  With
// two products of 2^-54 each, 1 - (2^-54 + 2^-54) is 1 - 2^-53, while
// subtracting them one at a time rounds back to 1 both times (each is half
// the spacing of the doubles below 1, a tie that goes to the even 1).
TEST(Prsred, RowProductsAreSummedBeforeTheyAreSubtracted) {
  const double tiny = std::ldexp(1.0, -54);
  const double expected = 1.0 - (tiny + tiny);
  ASSERT_EQ(expected, 1.0 - std::ldexp(1.0, -53));
  ASSERT_EQ((1.0 - tiny) - tiny, 1.0);

  // Red row 1 couples to the black points 2 and 3; the black rows (full
  // storage) couple back to 1.
  std::vector<int> ia{4, 6, 7, 8};
  std::vector<int> ja{0, 0, 0, 2, 3, 1, 1};
  std::vector<double> a{1, 1, 1, tiny, tiny, tiny, tiny};
  const IVec iav{ia.data()}, jav{ja.data()};
  const DVec av{a.data()};

  std::vector<double> y{1.0, 1.0}, v{1.0};
  zodude::prsred(2, 1, iav, jav, av, DVec{y.data()}, DVec{v.data()});
  EXPECT_EQ(v[0], expected);

  // In full storage the black row 2 holds two products with red point 1.
  std::vector<int> ia2{3, 3, 5};
  std::vector<int> ja2{0, 0, 1, 1};
  std::vector<double> a2{1, 1, tiny, tiny};
  zodude::State st;
  st.ISYM = 1;
  std::vector<double> x{1.0}, w{1.0};
  zodude::prsblk(st, 1, 1, IVec{ia2.data()}, IVec{ja2.data()}, DVec{a2.data()}, DVec{x.data()}, DVec{w.data()});
  EXPECT_EQ(w[0], expected);
}

}  // namespace
