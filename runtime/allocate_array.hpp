// allocate_array: allocation of a named array of the model state, whose
// failure ends the run with a message naming it.
//
//   a       the array: anything with allocate(n) or allocate(n1, n2), such
//           as Array1 and Array2 (a negative extent counts as 0)
//   name    the array's name in the message
//   n1, n2  its extents
//
// Memory that cannot be had, or an extent whose size in bytes does not fit,
// raises Fatal: "cannot allocate the array coord (410041 x 2 values of 8
// bytes): out of memory".  allocation_failed is that message on its own, for
// storage that is not an array of this kind (the band matrix).
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string_view>

namespace rt {

[[noreturn]] void allocation_failed(std::string_view name, long long n1, long long n2, std::size_t value_bytes,
                                    std::string_view why);

template <class A>
void allocate_array(A& a, const std::string_view name, const int n1) {
  try {
    a.allocate(n1);
  } catch (const std::bad_alloc&) {
    allocation_failed(name, n1, 1, sizeof(*a.data()), "out of memory");
  } catch (const std::length_error&) {
    allocation_failed(name, n1, 1, sizeof(*a.data()), "extent too large");
  }
}

template <class A>
void allocate_array(A& a, const std::string_view name, const int n1, const int n2) {
  try {
    a.allocate(n1, n2);
  } catch (const std::bad_alloc&) {
    allocation_failed(name, n1, n2, sizeof(*a.data()), "out of memory");
  } catch (const std::length_error&) {
    allocation_failed(name, n1, n2, sizeof(*a.data()), "extent too large");
  }
}

}  // namespace rt
