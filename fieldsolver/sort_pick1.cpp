// sort_pick1: straight insertion sort and copy.
#include "fieldsolver/sort_pick1.hpp"

#include "runtime/fatal.hpp"

namespace qv {

// After pass i the first i values are in order: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
void sort_pick1(const int n, rt::Array1<double>& q, rt::Array1<double>& p) {
  if (n <= 0) return;
  if (q.size() < n || p.size() < n) rt::fatal("sort_pick1: the arrays are shorter than n");
  for (int i = 2; i <= n; ++i) {
    const double v = q(i);
    int j = i - 1;
    // Testing j first keeps q(0) from being read.
    for (; j >= 1 && q(j) > v; --j) q(j + 1) = q(j);
    q(j + 1) = v;
  }
  for (int i = 1; i <= n; ++i) p(i) = q(i);
}

}  // namespace qv
