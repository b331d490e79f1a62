// echall: the system echo's edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "sparsesolver/package.hpp"
#include "sparsesolver/zodude.hpp"

namespace {

using zodude::DVec;
using zodude::IVec;

// At print level 5 the system echo does not read IA for a negative order; for
// order 0 it shows IA(1) alone.
TEST(Echall, SystemEchoForDegenerateOrders) {
  std::vector<int> iparm(12);
  std::vector<double> rparm(12);
  zodude::dfault(iparm.data(), rparm.data());
  iparm[1] = 5;
  zodude::State st;
  const std::string negative = qvtest::capture_stdout([&] {
    zodude::echall(st, -2, IVec{nullptr}, IVec{nullptr}, DVec{nullptr}, DVec{nullptr}, iparm.data(), rparm.data(), 1);
  });
  EXPECT_EQ(negative.find("THE LINEAR SYSTEM"), std::string::npos);
  EXPECT_NE(negative.find("INITIAL ITERATIVE PARAMETERS"), std::string::npos);
  int ia1 = 1;
  const std::string zero = qvtest::capture_stdout([&] {
    zodude::echall(st, 0, IVec{&ia1}, IVec{nullptr}, DVec{nullptr}, DVec{nullptr}, iparm.data(), rparm.data(), 1);
  });
  EXPECT_NE(zero.find("  IA ARRAY\n           1\n"), std::string::npos) << zero;
}

}  // namespace
