// method_code: the names and codes of the velocity-recovery methods, which
// of them move the surface nodes, and the smallest mesh each works on.
#include "simulation/method_code.hpp"

#include <gtest/gtest.h>

#include "runtime/fixedtext.hpp"

namespace {

using Text4 = rt::FixedText<4>;

TEST(MethodCode, NamesCodesMovingNodesAndSmallestMeshes) {
  struct Case {
    const char* meth;
    int code;
    bool moving;
    int min_nx;  // five surface points for the spline windows, four for "SIGL", three for "LSQ"
  };
  const Case cases[] = {
      {"LAN", 1, true, 4},  {"FEM", 2, true, 1},  {"SIGL", 3, true, 3}, {"LSQ", 4, true, 2},
      {"EUL", 5, false, 4}, {"SIG", 6, false, 4}, {"ELSQ", 7, false, 4},
      {"LAN ", 1, true, 4},  // compared with the shorter operand filled with blanks
      {"lan", 0, false, 1}, {"SI", 0, false, 1}, {"SIGM", 0, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::method_code(Text4(c.meth)), c.code) << c.meth;
    EXPECT_EQ(qv::moving_node_method(Text4(c.meth)), c.moving) << c.meth;
    EXPECT_EQ(qv::method_min_nx(c.code), c.min_nx) << c.meth;
  }
  for (int code = 1; code <= 7; ++code) EXPECT_EQ(qv::method_name(code), cases[code - 1].meth);
  EXPECT_EQ(qv::method_name(0), "");
  EXPECT_EQ(qv::method_name(8), "");
  // An unset method (four zero bytes) matches no method at all.
  EXPECT_EQ(qv::method_code(Text4()), 0);
  EXPECT_FALSE(qv::moving_node_method(Text4()));
}

}  // namespace
