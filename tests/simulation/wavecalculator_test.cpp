// wavecalculator: the lengths and tanh evaluation counts of a wave in
// intermediate, deep and shallow water, and non-convergence.
#include "simulation/wavecalculator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct DispersionCase {
  double T, h, L;
  int evaluations;
};

// Periods of 2 s in 1 m (intermediate depth), 0.5 s in 10 m (deep water:
// the first iterate equals L0 and ends the iteration) and 10 s in 1 m
// (shallow water, where the iteration converges slowest).
TEST(Wavecalculator, IntermediateDeepAndShallowWater) {
  const DispersionCase cases[] = {{2.0, 1.0, 5.2115, 16}, {0.5, 10.0, 0.39, 1}, {10.0, 1.0, 31.09, 576}};
  for (const DispersionCase& c : cases) {
    double L = 0.0;
    EXPECT_EQ(qv::wavecalculator(c.T, c.h, L), c.evaluations) << "T = " << c.T;
    EXPECT_NEAR(L, c.L, 0.005) << "T = " << c.T;
    // The result solves the dispersion relation L = L0 tanh(2 pi h / L) to
    // within the iteration's tolerance.
    const double l0 = static_cast<double>(1.56f) * c.T * c.T;
    EXPECT_NEAR(L, l0 * std::tanh(static_cast<double>(6.28f) * c.h / L), 2e-4);
  }
}

TEST(Wavecalculator, NoConvergenceKeepsThePreviousValue) {
  double L = 7.0;
  EXPECT_EQ(qv::wavecalculator(std::numeric_limits<double>::quiet_NaN(), 1.0, L), 10000);
  EXPECT_EQ(L, 7.0);
}

}  // namespace
