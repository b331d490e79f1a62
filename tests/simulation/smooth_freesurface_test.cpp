/*
 * Checks the smoothing of the free surface on hand-worked node values, then the schedule that
 * decides in which steps it runs. The functions under test take no arguments and work on the
 * shared model state, so surface() must fill that state before each call, and results are read
 * back through the reference it returns. The table calls the smoother directly; the second test
 * goes through smooth_freesurface(), which also looks at mcycle, smit, smiter and smooth.
 */
#include "simulation/smooth_freesurface.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/fatal.hpp"
#include "support/steploop_support.hpp"

namespace {

using Values = std::vector<double>;

// The three vectors must have equal length, one value per node: five values give nx = 4. Vectors
// count from 0 and the model arrays from 1, hence the j - 1.
qv::FemGlobalModule& surface(const Values& x, const Values& eta, const Values& fps) {
  const int nx = static_cast<int>(x.size()) - 1;
  qv::FemGlobalModule& s = qvtest::small_tank(nx, 2, 1.0);
  for (int j = 1; j <= nx + 1; ++j) {
    s.x(j) = x[j - 1];
    s.eta(j) = eta[j - 1];
    s.fps(j) = fps[j - 1];
  }
  return s;
}

struct SmoothCase {
  const char* name;
  Values x, eta, fps;
  // An empty eta_after marks a case checked by properties of the result instead of by listed
  // values.
  Values eta_after, fps_after, x_after;
};

TEST(Smoothing, Table) {
  // Node 3 is 63/16 = 3.9375. Nodes 2 and 4 then average with this new value, not the old 4: node
  // 2 becomes (4 + 1 + 3.9375)/4 = 2.234375.
  const double e3 = (-1.0 + 4 * 2 + 10 * 4 + 4 * 8 - 16) / 16.0;  // even spacing, eta = 1 2 4 8 16
  const double f3 = (-1.0 * 5 + 0 + 0 + 0 - 1 * 0) / 16.0;          // fps = 5 0 0 0 0
  // Uneven spacing: the weights reproduce quadratics, so x and
  // eta = 1 + x + x^2 come out of the interior pass unchanged.
  const Values xu{0.0, 0.7, 1.9, 2.4, 3.9, 4.3, 5.0};
  Values q;
  for (double v : xu) q.push_back(1.0 + v + v * v);
  const SmoothCase cases[] = {
      {"even, nx = 4", {0, 1, 2, 3, 4}, {1, 2, 4, 8, 16}, {5, 0, 0, 0, 0},
       {1, (2 * 2 + 1 + e3) / 4, e3, (2 * 8 + e3 + 16) / 4, 16},
       {5, (0 + 5 + f3) / 4, f3, (0 + f3 + 0) / 4, 0},
       {0, 1, 2, 3, 4}},
      {"nx = 3 skips the interior pass", {0, 1, 2, 3}, {1, 2, 4, 8}, {0, 4, 0, 0},
       {1, (4 + 1 + 4) / 4.0, (8 + 9 / 4.0 + 8) / 4, 8},
       {0, 2, (0 + 2 + 0) / 4.0, 0},
       {0, 1, 2, 3}},
      {"uneven", xu, q, xu, {}, {}, {}},
  };
  for (const SmoothCase& c : cases) {
    qv::FemGlobalModule& s = surface(c.x, c.eta, c.fps);
    qv::smooth_surface_nodes();
    const int n = static_cast<int>(c.x.size());
    if (!c.eta_after.empty()) {
      for (int j = 1; j <= n; ++j) {
        EXPECT_DOUBLE_EQ(s.eta(j), c.eta_after[j - 1]) << c.name << " eta " << j;
        EXPECT_DOUBLE_EQ(s.fps(j), c.fps_after[j - 1]) << c.name << " fps " << j;
        EXPECT_DOUBLE_EQ(s.x(j), c.x_after[j - 1]) << c.name << " x " << j;
      }
    } else {
      // Interior nodes 3 ... nx-1 keep the quadratic; node 2 and nx get 1-2-1.
      for (int j = 3; j <= 4; ++j) {
        EXPECT_NEAR(s.eta(j), c.eta[j - 1], 1e-13) << c.name << j;
        EXPECT_NEAR(s.x(j), c.x[j - 1], 1e-14) << c.name << j;
      }
      // Node 3 keeps x = 1.9, so node 2 moves from 0.7 to 3.3/4 = 0.825.
      EXPECT_NEAR(s.x(2), (2 * 0.7 + 0.0 + 1.9) / 4, 1e-14);
      // The end nodes must keep their values exactly, so no tolerance is allowed here.
      EXPECT_EQ(s.x(1), 0.0);
      EXPECT_EQ(s.x(7), 5.0);
      EXPECT_EQ(s.eta(1), c.eta[0]);
      EXPECT_EQ(s.eta(7), c.eta[6]);
    }
  }
}

TEST(SmoothFreesurface, ScheduleAndBranches) {
  qv::FemGlobalModule& s = surface({0, 1, 2, 3, 4}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0});
  s.smiter = 3;
  s.smit = 3;
  s.smooth = "YES";
  // Step 2 comes before smit = 3, so nothing happens; step 3 is due, smooths, and moves smit on by
  // smiter to 6.
  s.mcycle = 2;
  qv::smooth_freesurface();
  EXPECT_EQ(s.smit, 3);
  EXPECT_EQ(s.eta(3), 1.0);
  s.mcycle = 3;
  qv::smooth_freesurface();
  EXPECT_EQ(s.smit, 6);
  // With zero neighbours only the centre weight is left: 10/16 of 1 is 0.625.
  EXPECT_DOUBLE_EQ(s.eta(3), 10.0 / 16.0);

  // Only "YES" smooths and only "NO" regrids; any other text does nothing
  // and leaves smit where it is.
  struct Branch {
    const char* smooth;
    bool acts;
  };
  for (const Branch& b : {Branch{"NO", true}, Branch{"NO  ", true}, Branch{"N", false}, Branch{"yes", false},
                          Branch{"YESS", false}}) {
    qv::FemGlobalModule& t = surface({0, 1, 2, 3, 4}, {0, 0, 0.01, 0, 0}, {0, 0, 0, 0, 0});
    t.smiter = 2;
    t.smit = 4;
    t.mcycle = 4;
    t.smooth = b.smooth;
    qv::smooth_freesurface();
    // Step 4 is due, so a text that acts moves smit from 4 to 4 + 2 = 6.
    EXPECT_EQ(t.smit, b.acts ? 6 : 4) << b.smooth;
    EXPECT_NE(t.eta(3), 10.0 / 16.0 * 0.01) << b.smooth;  // never the smoothing
    if (!b.acts) {
      EXPECT_EQ(t.eta(3), 0.01) << b.smooth;
    }
  }

  // smiter <= 0: never due.
  s.smiter = 0;
  s.smit = 0;
  // The loop counts in s.mcycle itself because smooth_freesurface() reads the step from the model
  // state.
  for (s.mcycle = 1; s.mcycle <= 5; ++s.mcycle) EXPECT_NO_THROW(qv::smooth_freesurface());
  EXPECT_EQ(s.smit, 0);
}

}  // namespace
