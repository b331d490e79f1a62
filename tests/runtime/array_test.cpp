// 1-based arrays: element 1 is the first stored, two-dimensional arrays are
// stored column by column, negative extents give empty arrays.
#include "runtime/array.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Array1, IndexedFromOneAndZeroed) {
  rt::Array1<double> a(3);
  EXPECT_EQ(a.size(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a(i), 0.0);
  a(1) = 10;
  a(3) = 30;
  EXPECT_EQ(a.data()[0], 10);
  EXPECT_EQ(a.data()[2], 30);
  EXPECT_EQ(a.span().size(), 3U);
  EXPECT_FALSE(rt::Array1<int>(-2).allocated());
  EXPECT_EQ(rt::Array1<int>(-2).size(), 0);
}

TEST(Array2, ColumnMajorFromOne) {
  rt::Array2<int> m(3, 2);
  EXPECT_EQ(m.rows(), 3);
  EXPECT_EQ(m.cols(), 2);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = 10 * i + j;
  const int stored[] = {11, 21, 31, 12, 22, 32};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.data()[k], stored[k]);
  const auto col = m.column(2);
  ASSERT_EQ(col.size(), 3U);
  EXPECT_EQ(col[0], 12);
  EXPECT_EQ(col[2], 32);
  rt::Array2<int> e(-1, 5);
  EXPECT_EQ(e.rows(), 0);
  EXPECT_EQ(e.cols(), 5);
  EXPECT_FALSE(e.allocated());
}

}  // namespace
