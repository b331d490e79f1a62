// extra_dirchnewm: the outer-model coupling hook, which no setting switches on.
#include "simulation/extra_dirchnewm.hpp"

#include <gtest/gtest.h>

#include "runtime/fatal.hpp"
#include "support/steploop_support.hpp"

namespace {

TEST(ExtraDirchnewm, ComparesTheSwitchesAndReturns) {
  qv::FemGlobalModule& s = qvtest::small_tank(4, 2);
  s.fps(5) = 0.25;
  qv::extra_dirchnewm();
  EXPECT_EQ(s.fps(5), 0.25);
  s.dirch = "Y";
  EXPECT_THROW(qv::extra_dirchnewm(), rt::Fatal);
  s.dirch = "N";
  s.neum = "Y";
  EXPECT_THROW(qv::extra_dirchnewm(), rt::Fatal);
}

}  // namespace
