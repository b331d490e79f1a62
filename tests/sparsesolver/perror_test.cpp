// Error analysis and the vector print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sparsesolver/package.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// A zero residual counts as relative size DRELPR, so the second figure is -log10(1e-15) = 15, and
// the first is -log10(STOPVAL) = 7. The 15 gets a looser tolerance because DRELPR is a widened
// float, not exactly 1e-15.
TEST(Perror, ZeroRightHandSideGivesFullPrecisionDigits) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.ISYM = 1;
  st.STOPVAL = 1e-7;
  std::vector<int> ia{1, 2, 3}, ja{1, 2};
  std::vector<double> a{2.0, 2.0}, rhs{0.0, 0.0}, u{0.0, 0.0}, w(2, 9.0);
  double d1 = -1, d2 = -1;
  zodude::perror(st, 2, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()},
                 DVec{w.data()}, d1, d2, 0);
  EXPECT_NEAR(d1, 7.0, 1e-12);
  EXPECT_NEAR(d2, 15.0, 1e-8);
  // A residual of relative size 1e-3 gives three digits.
  std::vector<double> rhs2{2.0, 2.0}, u2{1.001, 1.001};
  zodude::perror(st, 2, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs2.data()}, DVec{u2.data()},
                 DVec{w.data()}, d1, d2, 0);
  EXPECT_NEAR(d2, 3.0, 1e-9);
}

// The last argument selects the output: 0 prints nothing, 1 the digits, 2 adds the solution and 3
// the residual.
TEST(Perror, PrintSwitches) {
  zodude::State st;
  st.DRELPR = static_cast<double>(1.0e-15F);
  st.ISYM = 1;
  st.LEVEL = 1;
  std::vector<int> ia{1, 2}, ja{1};
  std::vector<double> a{4.0}, rhs{2.0}, u{0.5}, w(1);
  double d1, d2;
  auto run = [&](int idgts) {
    return qvtest::capture_stdout([&] {
      zodude::perror(st, 1, IVec{ia.data()}, IVec{ja.data()}, DVec{a.data()}, DVec{rhs.data()}, DVec{u.data()},
                     DVec{w.data()}, d1, d2, idgts);
    });
  };
  EXPECT_EQ(run(0), "");
  const std::string digits = run(1);
  EXPECT_NE(digits.find("(DIGIT2)"), std::string::npos);
  // A value beyond the listed choices prints the same as 1.
  EXPECT_EQ(run(5), digits);
  const std::string r3 = run(3);
  EXPECT_NE(r3.find("RESIDUAL VECTOR"), std::string::npos);
  EXPECT_EQ(r3.find("SOLUTION VECTOR"), std::string::npos);
  const std::string r2 = run(2);
  EXPECT_NE(r2.find("SOLUTION VECTOR"), std::string::npos);
  EXPECT_EQ(r2.find("RESIDUAL VECTOR"), std::string::npos);
  // LEVEL overrides the switch: at 0 even a nonzero choice prints nothing.
  st.LEVEL = 0;
  EXPECT_EQ(run(4), "");
}

// Eight values fit on a line, each 15 characters wide, which gives the rule of 120 dashes. Each
// line starts with the number of values already printed, so the ninth value opens the line marked
// 8+. The last argument, 2, selects the solution heading.
TEST(Vout, TenValuesInTwoLines) {
  zodude::State st;
  std::vector<double> v{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::string text = qvtest::capture_stdout([&] { zodude::vout(st, 10, DVec{v.data()}, 2); });
  const std::string expect =
      "\n\n     SOLUTION VECTOR\n"
      "                        1              2              3              4              5              6"
      "              7              8\n"
      "          " + std::string(120, '-') + "\n\n"
      "        0+      0.10000D+01    0.20000D+01    0.30000D+01    0.40000D+01    0.50000D+01    0.60000D+01"
      "    0.70000D+01    0.80000D+01\n"
      "        8+      0.90000D+01    0.10000D+02\n";
  EXPECT_EQ(text, expect);
}

}  // namespace
