// The products with the coupling blocks of a scaled red-black system, in
// both storage modes, against the dense blocks.
#include <gtest/gtest.h>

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

}  // namespace
