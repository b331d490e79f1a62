// pmult, pjac, pvtbv: the matrix products of the solver package.
#include <gtest/gtest.h>

#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/scaled2.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// Both storage modes must give 4*1 + 1*2 = 6 and 1*1 + 9*2 = 19. Counting the diagonal twice would
// turn the 6 into 10.
TEST(Pmult, ProductCountsAStoredDiagonalOnce) {
  // [[4,1],[1,9]] stored as the upper triangle with diagonals.
  std::vector<int> ia{1, 3, 4}, ja{1, 2, 2};
  // w starts at -5 to show that the product overwrites it and is not added to it.
  std::vector<double> a{4.0, 1.0, 9.0}, u{1.0, 2.0}, w(2, -5.0);
  zodude::State st;
  st.ISYM = 0;
  zodude::pmult(st, 2, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{u.data()}, DVec{w.data()});
  EXPECT_EQ(w, (std::vector<double>{6.0, 19.0}));
  // Full rows, diagonal last in row 2.
  std::vector<int> ia2{1, 3, 5}, ja2{1, 2, 1, 2};
  std::vector<double> a2{4.0, 1.0, 1.0, 9.0};
  st.ISYM = 1;
  zodude::pmult(st, 2, IVec{ia2.data()}, IVec{ja2.data()}, DVec{a2.data()}, DVec{u.data()}, DVec{w.data()});
  EXPECT_EQ(w, (std::vector<double>{6.0, 19.0}));
}

// The two results agree: pjac takes each 1 to 0.5, so the matrix contributes -0.5 per row, and the
// quadratic form with v = (1, 1) sums these to -1.
TEST(Pmult, JacobiQuadraticFormAndStepOnTheScaledSystem) {
  for (zodtest::Scaled2 s : zodtest::both_storage_modes()) {
    zodude::State st = s.state();
    std::vector<double> v{1.0, 1.0};
    EXPECT_EQ(zodude::pvtbv(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}), -1.0);
    std::vector<double> acc{1.0, 1.0};
    zodude::pjac(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{acc.data()});
    EXPECT_EQ(acc, (std::vector<double>{0.5, 0.5}));
  }
}

}  // namespace
