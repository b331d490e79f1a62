// matr: hand-computed rows with padded, repeated and order-sensitive slots,
// and column indices outside x.
#include "fieldsolver/matr.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "runtime/fatal.hpp"

namespace {

using rt::Array1;
using rt::Array2;

struct Row {
  std::array<double, 7> a;
  std::array<int, 7> ja;
};

struct System {
  Array2<double> a;
  Array2<int> ja;
};

System rows_of(const std::vector<Row>& rows) {
  const int n = static_cast<int>(rows.size());
  System s{Array2<double>(n, 7), Array2<int>(n, 7)};
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 7; ++k) {
      s.a(i, k) = rows[i - 1].a[k - 1];
      s.ja(i, k) = rows[i - 1].ja[k - 1];
    }
  return s;
}

Array1<double> x_values() {
  Array1<double> x(4);
  x(1) = 1.0, x(2) = -2.0, x(3) = 0.5, x(4) = 3.0;
  return x;
}

TEST(Matr, RowsByHand) {
  const double big = std::ldexp(1.0, 53);
  const System s = rows_of({
      // Three stencil entries, the rest padded with zeros at a valid index.
      {{2.0, -1.0, -1.0, 0, 0, 0, 0}, {1, 2, 4, 1, 1, 1, 1}},
      // Every slot used; one column twice.
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 4, 3, 2}},
      // Added in slot order: 2^53 + 1 rounds back to 2^53, so the 1 is lost.
      {{big, 1.0, -big, 0, 0, 0, 0}, {1, 1, 1, 4, 4, 4, 4}},
  });
  Array1<double> y(4);
  y.fill(9.0);
  qv::matr(x_values(), y, s.a, s.ja, 3);
  EXPECT_EQ(y(1), 2.0 * 1.0 - 1.0 * -2.0 - 1.0 * 3.0);
  EXPECT_EQ(y(2), 1.0 - 4.0 + 1.5 + 12.0 + 15.0 + 3.0 - 14.0);
  EXPECT_EQ(y(3), 0.0);
  EXPECT_EQ(y(4), 9.0);  // beyond n: untouched
}

TEST(Matr, IndexOutsideXIsFatal) {
  for (int bad : {0, 5}) {
    System s = rows_of({{{1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}}, {{1, 0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2, 2}}});
    s.ja(2, 7) = bad;  // even a zero-valued slot is read
    Array1<double> y(2);
    y.fill(9.0);
    EXPECT_THROW(qv::matr(x_values(), y, s.a, s.ja, 2), rt::Fatal) << bad;
    EXPECT_EQ(y(1), 9.0);
  }
}

TEST(Matr, NoRowsDoNothing) {
  const System s = rows_of({});
  Array1<double> y(1);
  y(1) = 9.0;
  qv::matr(x_values(), y, s.a, s.ja, 0);
  EXPECT_EQ(y(1), 9.0);
}

}  // namespace
