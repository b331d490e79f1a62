// sort_pick1: sorts q ascending by straight insertion and copies it to p.
//
//   n     number of values; n <= 0 does nothing, n = 1 only copies
//   q(n)  the values, sorted in place (equal values keep their order)
//   p(n)  out: a copy of the sorted q
//
// Arrays shorter than n are fatal.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void sort_pick1(int n, rt::Array1<double>& q, rt::Array1<double>& p);

}  // namespace qv
