/*
 * Checks the beach damping coefficient at surface nodes, and the surface rates of moving and fixed
 * nodes, against values worked out by hand.
 */
#include "simulation/fsconditions.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/steploop_support.hpp"

namespace {

struct DampingCase {
  const char* name;
  double lbeach;
  double x;         // abscissa of node 2
  double expected;  // mu(2), in units of wbeach
};

TEST(BeachDamping, ZoneStartInsideWallAndNoBeach) {
  // Tank of length 10 with wbeach = 2.
  const DampingCase cases[] = {
      {"zone start", 4.0, 6.0, 0.0},
      {"just before the zone", 4.0, 5.999, 0.0},
      {"inside", 4.0, 7.0, 0.0625},      // r = 1/4
      {"three quarters", 4.0, 9.0, 0.5625},
      {"wall", 4.0, 10.0, 1.0},
      {"negative beach, wall", -1.0, 10.0, 0.0},
      {"negative beach, inside", -3.0, 8.0, 0.0},
      {"zero beach, wall", 0.0, 10.0, 0.0},
      {"zero beach, inside", 0.0, 5.0, 0.0},
  };
  for (const DampingCase& c : cases) {
    qv::FemGlobalModule& s = qvtest::small_tank(2, 2, 10.0);
    s.wbeach = 2.0;
    s.lbeach = c.lbeach;
    s.x(2) = c.x;
    // With this fill, an expected 0 passes only if beach_damping wrote it.
    s.mu.fill(-99.0);
    qv::beach_damping();
    // Inside the zone mu is wbeach*r^2, with r = (x - (l - lbeach))/lbeach: x = 9 gives r = 3/4
    // and mu = 2*0.5625.
    EXPECT_DOUBLE_EQ(s.mu(2), 2.0 * c.expected) << c.name;
    EXPECT_EQ(s.mu(1), 0.0) << c.name;
    EXPECT_TRUE(std::isfinite(s.mu(3))) << c.name;
  }
}

TEST(SurfaceRates, BothFormsByHand) {
  // u = 2, w = 3, s = 0.5, eta = 0.1, phi0 = 4, eta0 = 0.2, mu = 0.5, g = 10.
  const qv::SurfaceRates m = qv::moving_node_rates(2.0, 3.0, 0.1, 4.0, 0.2, 0.5, 10.0);
  // (u^2 + w^2)/2 = 6.5, less g*eta = 1 and mu*phi0 = 2.
  EXPECT_DOUBLE_EQ(m.fps, 6.5 - 1.0 - 2.0);
  EXPECT_DOUBLE_EQ(m.x, 2.0);
  EXPECT_DOUBLE_EQ(m.eta, 3.0 - 0.1);
  const qv::SurfaceRates f = qv::fixed_node_rates(2.0, 3.0, 0.5, 0.1, 4.0, 0.2, 0.5, 10.0);
  // At fixed x the velocity terms become (w^2 - u^2)/2 = 2.5 less u*w*s = 3.
  EXPECT_DOUBLE_EQ(f.fps, -1.0 + 2.5 - 3.0 - 2.0);
  EXPECT_DOUBLE_EQ(f.x, 0.0);
  EXPECT_DOUBLE_EQ(f.eta, 3.0 - 1.0 - 0.1);
}

}  // namespace
