// snrm2: the Euclidean norm of n elements of x taken with stride incx, by the
// four-phase scaled algorithm of the reference BLAS (sums of squares are
// scaled only where they would underflow or overflow).
//
//   n     number of elements; n <= 0 gives 0
//   x     address of element 1 of the array
//   incx  stride; the elements taken are x(s), x(s+incx), ..., n of them,
//         with s = 1 for incx >= 0 and s = 1 + (1-n)*incx for incx < 0
//         (incx = 0 takes element 1 n times)
//
// Double-precision data and result with the reference routine's
// single-precision cut-offs.
#pragma once

namespace qv {

double snrm2(int n, const double* x, int incx);

}  // namespace qv
