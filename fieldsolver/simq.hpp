// simq: a dense linear system A*x = B solved in single precision by Gaussian
// elimination with partial pivoting.
//
//   a(n,n)  the matrix, column by column; destroyed
//   b(n)    in: right-hand side; out: the solution
//   n       order; n <= 0 does nothing but set ks = 0
//   ks      out: 0 solved, 1 singular (a pivot of magnitude <= 1e-37; a and b
//           are then left partly transformed)
//
// The pivot of each column is its first entry of largest magnitude on or
// below the diagonal.  Arrays smaller than n are fatal.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void simq(rt::Array2<float>& a, rt::Array1<float>& b, int n, int& ks);

}  // namespace qv
