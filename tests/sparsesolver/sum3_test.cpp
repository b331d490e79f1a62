// sum3: the three-term vector combination.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sparsesolver/package.hpp"

namespace {

using zodude::DVec;

// Seeds x3, both third operand and output, with NaN, which would survive multiplication by zero;
// the second call then reuses that result, e.g. 1 + 3 - 3.5 = 0.5.
TEST(Sum3, DoesNotReadX3WhenC3IsZero) {
  std::vector<double> x1{1.0, 2.0}, x2{3.0, 4.0}, x3(2, std::numeric_limits<double>::quiet_NaN());
  zodude::sum3(2, 2.0, DVec{x1.data()}, 0.5, DVec{x2.data()}, 0.0, DVec{x3.data()});
  EXPECT_EQ(x3, (std::vector<double>{3.5, 6.0}));
  zodude::sum3(2, 1.0, DVec{x1.data()}, 1.0, DVec{x2.data()}, -1.0, DVec{x3.data()});
  EXPECT_EQ(x3, (std::vector<double>{0.5, 0.0}));
}

}  // namespace
