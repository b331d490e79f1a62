// Vector kernels of the package.
//
//   sum3(n, c1, x1, c2, x2, c3, x3)  x3 <- c1 x1 + c2 x2 + c3 x3; with c3 = 0
//                                    exactly x3 is not read
//   vevmw(n, v, w)                   v <- v - w
//   vevpw(n, v, w)                   v <- v + w
//   wevmw(n, v, w)                   w <- v - w
//   vfill(n, v, value), ivfill(n, iv, value)   fill entries 1..n
#include "sparsesolver/package.hpp"

namespace zodude {

void sum3(int n, double c1, DVec x1, double c2, DVec x2, double c3, DVec x3) {
  if (n <= 0) return;
  if (c3 == 0.0) {
    for (int i = 1; i <= n; ++i) x3(i) = c1 * x1(i) + c2 * x2(i);
  } else {
    for (int i = 1; i <= n; ++i) x3(i) = c1 * x1(i) + c2 * x2(i) + c3 * x3(i);
  }
}

void vevmw(int n, DVec v, DVec w) {
  for (int i = 1; i <= n; ++i) v(i) -= w(i);
}

void vevpw(int n, DVec v, DVec w) {
  for (int i = 1; i <= n; ++i) v(i) += w(i);
}

void wevmw(int n, DVec v, DVec w) {
  for (int i = 1; i <= n; ++i) w(i) = v(i) - w(i);
}

void vfill(int n, DVec v, double value) {
  for (int i = 1; i <= n; ++i) v(i) = value;
}

void ivfill(int n, IVec v, int value) {
  for (int i = 1; i <= n; ++i) v(i) = value;
}

}  // namespace zodude
