// The BLAS level-1 routines the package uses, with unit strides.
#include "sparsesolver/package.hpp"

extern "C" {
// Fortran calling convention: lower-case names with a trailing underscore, and every argument,
// scalars included, passed by address.
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y, const int* incy);
}

namespace zodude {

namespace {
// A named object, because the stride must have an address to pass.
const int one = 1;
}

double ddot(int n, const double* x, const double* y) {
  // An empty vector returns before x or y is touched.
  if (n <= 0) return 0.0;
  return ddot_(&n, x, &one, y, &one);
}

void dcopy(int n, const double* x, double* y) {
  if (n <= 0) return;
  dcopy_(&n, x, &one, y, &one);
}

// Adds a * x to y in place: a = 3, x = (1, 2), y = (10, 20) leaves y = (13, 26).
void daxpy(int n, double a, const double* x, double* y) {
  if (n <= 0) return;
  daxpy_(&n, &a, x, &one, y, &one);
}

}  // namespace zodude
