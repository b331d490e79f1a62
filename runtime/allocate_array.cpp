// allocate_array: the fatal message of an allocation that failed.
#include "runtime/allocate_array.hpp"

#include <string>

#include "runtime/fatal.hpp"

namespace rt {

void allocation_failed(const std::string_view name, const long long n1, const long long n2,
                       const std::size_t value_bytes, const std::string_view why) {
  std::string m = "cannot allocate the array ";
  m += name;
  m += " (";
  m += std::to_string(n1 > 0 ? n1 : 0);
  // An n2 of 1 stands for a one-dimensional array: extents 500 and 1 with 8-byte values print as
  // "(500 values of 8 bytes)", 500 and 0 as "(500 x 0 values of 8 bytes)".
  if (n2 != 1) {
    m += " x ";
    m += std::to_string(n2 > 0 ? n2 : 0);
  }
  m += " values of ";
  m += std::to_string(value_bytes);
  m += " bytes): ";
  m += why;
  fatal(m);
}

}  // namespace rt
