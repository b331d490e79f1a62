// Defaults and the parameter intake.
#include <gtest/gtest.h>

#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/zodude.hpp"

namespace {

// Both arrays start at -99, so an entry that dfault left unset would fail the exact comparison.
TEST(Dfault, StoresEveryDefault) {
  std::vector<int> iparm(12, -99);
  std::vector<double> rparm(12, -99.0);
  zodude::dfault(iparm.data(), rparm.data());
  EXPECT_EQ(iparm, (std::vector<int>{100, 0, 0, 6, 0, 1, 1, 0, -1, 0, 0, 0}));
  EXPECT_EQ(rparm, (std::vector<double>{5.0e-6, 0, 0, 0.75, 1.0, 0, 0.25, 1.0000000036274937e-13, 0, 0, 0, 0}));
  // dfault also stores DRELPR in the shared package state; the default in rparm[7] is a hundred
  // times this value.
  EXPECT_EQ(zodude::package_state().DRELPR, 1.0000000036274937e-15);
}

TEST(Intake, SmallestEigenvalueAndAdaptiveFlags) {
  std::vector<int> iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  zodude::State st;
  // These four fields get values other than the defaults to show which ones echout resets and
  // which it leaves alone.
  st.NOUT = 17;
  st.DRELPR = 3.0;
  st.ITER = 9;
  st.CONVERGED = true;
  zodude::echout(st, iparm.data(), rparm.data(), 5);
  EXPECT_EQ(st.SME, -1.0);
  EXPECT_EQ(st.SPRIME, -1.0);
  EXPECT_EQ(st.ZETA, 5.0e-6);
  EXPECT_EQ(st.ITMAX, 100);
  EXPECT_TRUE(st.ADAPT);
  EXPECT_TRUE(st.BETADT);
  EXPECT_FALSE(st.PARTAD);
  EXPECT_EQ(st.ITER, 0);
  EXPECT_FALSE(st.CONVERGED);
  EXPECT_EQ(st.NOUT, 17);     // not the intake's
  EXPECT_EQ(st.DRELPR, 3.0);  // set by dfault only

  // The values 0.4 and 0.7 differ to show which one counts: with iparm[6] = 2, SME is rparm[1]
  // negated, and rparm[2] has no effect on it.
  iparm[6] = 2;
  rparm[1] = 0.4;
  rparm[2] = 0.7;
  zodude::echout(st, iparm.data(), rparm.data(), 5);
  EXPECT_EQ(st.SME, -0.4);
  EXPECT_TRUE(st.CASEII);

  struct Flags {
    int iadapt;
    bool adapt, betadt, partad;
  };
  // The same State serves every pass, so echout must clear flags as well as set them: going from 1
  // to 2 drops ADAPT and BETADT and raises PARTAD.
  for (const Flags f : {Flags{0, false, false, false}, Flags{1, true, true, false}, Flags{2, false, false, true},
                        Flags{3, true, false, false}}) {
    iparm[5] = f.iadapt;
    zodude::echout(st, iparm.data(), rparm.data(), 5);
    EXPECT_EQ(st.ADAPT, f.adapt) << f.iadapt;
    EXPECT_EQ(st.BETADT, f.betadt) << f.iadapt;
    EXPECT_EQ(st.PARTAD, f.partad) << f.iadapt;
  }
}

}  // namespace
