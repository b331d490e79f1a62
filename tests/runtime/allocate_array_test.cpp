// allocate_array: an array that cannot be had ends the run naming it.
#include "runtime/allocate_array.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>

#include "runtime/array.hpp"
#include "runtime/fatal.hpp"

namespace {

// An array whose storage is never there.
struct NoMemory {
  double value = 0.0;
  void allocate(int) { throw std::bad_alloc(); }
  void allocate(int, int) { throw std::bad_alloc(); }
  double* data() { return &value; }
};

template <class F>
std::string fatal_message(F&& action) {
  try {
    action();
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "";
}

TEST(AllocateArray, FailureNamesTheArrayAndItsExtents) {
  NoMemory a;
  EXPECT_EQ(fatal_message([&] { rt::allocate_array(a, "coord", 410041, 2); }),
            "cannot allocate the array coord (410041 x 2 values of 8 bytes): out of memory");
  EXPECT_EQ(fatal_message([&] { rt::allocate_array(a, "xpress", 2147483646); }),
            "cannot allocate the array xpress (2147483646 values of 8 bytes): out of memory");
}

TEST(AllocateArray, ExtentWhoseBytesDoNotFitIsFatal) {
  // INT_MAX squared values exceed what a vector can hold: refused before
  // any memory is asked for.
  rt::Array2<double> a;
  EXPECT_EQ(fatal_message([&] { rt::allocate_array(a, "secy", INT_MAX, INT_MAX); }),
            "cannot allocate the array secy (2147483647 x 2147483647 values of 8 bytes): extent too large");
  EXPECT_FALSE(a.allocated());
}

TEST(AllocateArray, AllocatesWithTheExtentsGiven) {
  rt::Array2<int> a;
  rt::allocate_array(a, "elenod", 4, 3);
  EXPECT_EQ(a.rows(), 4);
  EXPECT_EQ(a.cols(), 3);
  rt::Array1<double> b;
  rt::allocate_array(b, "x", -5);  // a negative extent counts as 0
  EXPECT_EQ(b.size(), 0);
}

}  // namespace
