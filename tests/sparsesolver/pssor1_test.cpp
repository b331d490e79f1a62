// The SSOR sweeps on small scaled systems computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/scaled2.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

TEST(Pssor1, TwoByTwoStepInBothStorageModes) {
  for (zodtest::Scaled2 s : zodtest::both_storage_modes()) {
    zodude::State st = s.state();
    // With OMEGA 1 the old value of an unknown drops out, so each step simply solves its row:
    // forward gives 1 and 1 - 0.5*1 = 0.5.
    st.OMEGA = 1.0;
    std::vector<double> u{0.0, 0.0}, rhs{1.0, 1.0}, fr(2), br(2);
    zodude::pssor1(st, 2, s.IA(), s.JA(), s.A(), DVec{u.data()}, DVec{rhs.data()}, DVec{fr.data()}, DVec{br.data()});
    EXPECT_EQ(u, (std::vector<double>{0.75, 0.5}));
    EXPECT_EQ(fr, (std::vector<double>{1.0, 0.5}));
    EXPECT_EQ(br, (std::vector<double>{0.75, 0.5}));
    // Symmetric storage holds the coupling in row 1 only, so the sweep carries it to row 2 through
    // rhs: 1 - 0.5*1 = 0.5. Full rows leave rhs as it came.
    EXPECT_EQ(rhs, s.symmetric ? (std::vector<double>{1.0, 0.5}) : (std::vector<double>{1.0, 1.0}));

    // The two halves alone give the same values.
    std::vector<double> v{0.0, 0.0}, r{1.0, 1.0};
    zodude::pfsor(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{r.data()});
    EXPECT_EQ(v, (std::vector<double>{1.0, 0.5}));
    // A fresh right-hand side, since a sweep may overwrite the one it is given; v is kept on
    // purpose, as the backward half starts from the forward result.
    std::vector<double> r2{1.0, 1.0};
    zodude::pbsor(st, 2, s.IA(), s.JA(), s.A(), DVec{v.data()}, DVec{r2.data()});
    // Backward from (1, 0.5): row 2 = 1 - 0.5*1 = 0.5, row 1 = 1 - 0.5*0.5.
    EXPECT_EQ(v, (std::vector<double>{0.75, 0.5}));
  }
}

TEST(Pssor1, OverrelaxedSweepOnThreeByThree) {
  // Scaled tridiagonal with off-diagonals -0.25, omega 1.5, from u = 0 with
  // rhs (1, 1, 1), computed by hand in full rows and in symmetric storage.
  const double w = 1.5;
  std::vector<double> expect_fwd(3), expect(3);
  {
    std::vector<double> u{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      double s = 1.0;
      if (i > 0) s += 0.25 * u[i - 1];
      if (i < 2) s += 0.25 * u[i + 1];
      // Updated in place, so row i already uses the new u[i - 1]: 1.5, then 1.5 * 1.375 = 2.0625,
      // then 2.2734375.
      u[i] = w * s - (w - 1.0) * u[i];
    }
    expect_fwd = u;
    // Starts from the forward values, so the -(w - 1) u[i] term counts here: the last row gives
    // 1.5 * 1.515625 - 0.5 * 2.2734375 = 1.13671875.
    for (int i = 2; i >= 0; --i) {
      double s = 1.0;
      if (i > 0) s += 0.25 * u[i - 1];
      if (i < 2) s += 0.25 * u[i + 1];
      u[i] = w * s - (w - 1.0) * u[i];
    }
    expect = u;
  }
  for (const bool symmetric : {false, true}) {
    std::vector<int> ia, ja;
    std::vector<double> a;
    if (symmetric) {
      // Pointers and columns are 1-based and the unit diagonal fills the first three places, so
      // row 1 starts at 4; equal last pointers make row 3 empty.
      ia = {4, 5, 6, 6};
      ja = {0, 0, 0, 2, 3};
      a = {1, 1, 1, -0.25, -0.25};
    } else {
      ia = {4, 5, 7, 8};
      ja = {0, 0, 0, 2, 1, 3, 2};
      a = {1, 1, 1, -0.25, -0.25, -0.25, -0.25};
    }
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    st.OMEGA = w;
    std::vector<double> u{0, 0, 0}, rhs{1, 1, 1}, fr(3), br(3);
    zodude::pssor1(st, 3, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{u.data()}, DVec{rhs.data()},
                   DVec{fr.data()}, DVec{br.data()});
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(u[i], expect[i]);
      EXPECT_DOUBLE_EQ(fr[i], expect_fwd[i]);
      EXPECT_DOUBLE_EQ(br[i], expect[i]);
    }
  }
}

}  // namespace
