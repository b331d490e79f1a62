// matr: y = A*x for a sparse matrix stored with exactly seven entries per
// row.
//
//   x      the vector multiplied
//   y(n)   out: the product
//   a(n,7)   values, column by column: a(i,k) is slot k of row i
//   ja(n,7)  the column index of each slot
//   n      number of rows
//
// Every slot takes part (an unused slot holds a zero value and any valid
// index); the seven products of a row are added in slot order.  A column
// index outside x, or arrays smaller than n rows of seven slots, are fatal.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void matr(const rt::Array1<double>& x, rt::Array1<double>& y, const rt::Array2<double>& a,
          const rt::Array2<int>& ja, int n);

}  // namespace qv
