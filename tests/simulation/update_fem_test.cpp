#include "simulation/update_fem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/listio.hpp"
#include "support/steploop_support.hpp"

namespace {

TEST(UpdateFem, InstallsTheNewSurfaceAndAdvancesTheClock) {
  for (const char* meth : {"LAN", "SIG"}) {
    qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0);
    s.meth = meth;
    s.t = 5;
    s.ti = 0.2;
    for (int i = 1; i <= 5; ++i) {
      s.x1(i) = (i - 1) * 1.0 + 0.1;
      s.y1(i) = 0.01 * i;
    }
    qv::update_fem();
    const bool moving = std::string(meth) == "LAN";
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(s.x(i), (i - 1) * 1.0 + (moving ? 0.1 : 0.0)) << meth;
      EXPECT_EQ(s.eta(i), 0.01 * i) << meth;
    }
    EXPECT_EQ(s.t, 7);
    EXPECT_DOUBLE_EQ(s.ti, 0.25);
  }
}

struct OrderCase {
  const char* name;
  std::vector<double> x;    // new abscissae, initdx = 1
  std::vector<int> pairs;   // left node of each reported pair, in order
};

// Each reported pair pauses once; a child process answers the pauses with
// SIGTERM and the check goes on with the next pair.
TEST(UpdateFem, NodeOrderCheck) {
  const OrderCase cases[] = {
      {"spacing exactly 2*initdx", {0.0, 1.0, 3.0, 3.5, 4.0}, {2}},
      {"just below 2*initdx", {0.0, 1.0, std::nextafter(3.0, 0.0), 3.5, 4.0}, {}},
      {"negative spacing", {0.0, 1.0, 0.999, 2.0, 3.0}, {2}},
      {"wide and then negative", {0.0, 2.5, 2.0, 3.0, 4.0}, {1, 2}},
      {"zero spacing passes", {0.0, 1.0, 1.0, 2.0, 3.0}, {}},
      {"NaN spacing passes", {0.0, 1.0, std::nan(""), 2.0, 3.0}, {}},
  };
  for (const OrderCase& c : cases) {
    const qvtest::RunResult r = qvtest::run_in_child([&] {
      qv::FemGlobalModule& s = qvtest::small_tank(4, 2, 4.0);
      for (int i = 1; i <= 5; ++i) s.x1(i) = c.x[i - 1];
      qv::update_fem();
      rt::list_write(rt::console(), "DONE", s.t);
    });
    EXPECT_EQ(r.exit_status, 0) << c.name << r.err;
    EXPECT_NE(r.out.find("DONE"), std::string::npos) << c.name;
    EXPECT_EQ(r.pauses, static_cast<int>(c.pairs.size())) << c.name << r.out;
    // The report of a pair: i, x(i), i+1, x(i+1), free format, before its pause.
    std::size_t from = 0;
    for (int i : c.pairs) {
      char want[32];
      std::snprintf(want, sizeof want, " %12d", i);
      const std::size_t p = r.out.find(want, from);
      ASSERT_NE(p, std::string::npos) << c.name << r.out;
      std::snprintf(want, sizeof want, "%12d", i + 1);
      const std::size_t q = r.out.find(want, p + 13);
      ASSERT_NE(q, std::string::npos) << c.name << r.out;
      EXPECT_EQ(q, p + 13 + 24) << c.name << r.out;  // x(i) takes 24 columns
      const std::size_t pause = r.out.find("SIGTERM", q);
      ASSERT_NE(pause, std::string::npos) << c.name;
      from = pause;
    }
  }
}

}  // namespace
