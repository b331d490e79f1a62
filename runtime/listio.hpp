// Free-format ("list-directed") records.
//
// Output: a record starts with one blank; a 32-bit integer takes 12 columns,
// right-aligned; a double takes 24 columns with 15 significant digits: fixed
// point right-aligned in 19 columns and five blanks when 0.1 <= |x| < 1e15
// (decided on the value rounded to 15 digits), otherwise scientific form with
// a three-digit exponent; texts stand as they are, with no separators.  When
// the next item would pass column 80 the record continues on a new line that
// again starts with a blank; an item longer than a line is written whole.
// The 24 columns of a double, by example:
//   "   1.00000000000000     "  fixed point (19 columns, then five blanks)
//   " -0.123456789012345     "
//   "   0.00000000000000     "  zero ("  -0.00000000000000     " for -0)
//   "   1.00000000000000E-003"  scientific: one non-zero digit, 14 decimals,
//   "  -2.50000000000000E+300"    E and a signed three-digit exponent
//   "                     NaN"  and "Infinity", "-Infinity", right-aligned
//
// Input: one read per record; a short record continues on the next lines,
// surplus values are ignored; blanks, tabs and commas separate values; a slash
// ends the read and leaves the remaining variables unchanged; null values
// (two commas) leave a variable unchanged; repeat counts r*c and r*; texts
// quoted with apostrophes or double quotes (a doubled quote inside) or
// unquoted up to the next blank, comma or slash; exponents with E, D, e or d;
// NaN, Inf and Infinity in any letter case.  End of file and malformed values
// are fatal and name the file, the record number and the offending text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runtime/files.hpp"
#include "runtime/fixedtext.hpp"

namespace rt {

class ListWriter {
 public:
  explicit ListWriter(std::string& out);  // starts a record
  ListWriter& put(int value);
  ListWriter& put(double value);
  ListWriter& put(std::string_view text);
  ListWriter& put(const char* text) { return put(std::string_view(text)); }
  template <std::size_t N>
  ListWriter& put(const FixedText<N>& text) { return put(text.view()); }
  void end();  // ends the record with '\n'

 private:
  std::string& out_;
  std::size_t line_start_;
  bool ended_ = false;
  void place(std::string_view item);
};

// One free-format record.
template <class... Args>
void list_to(std::string& out, const Args&... args) {
  ListWriter w(out);
  (w.put(args), ...);
  w.end();
}

template <class... Args>
void list_write(OutFile& file, const Args&... args) {
  list_to(file.buffer(), args...);
  file.commit();
}

// The target of one value of a free-format read.
struct ListTarget {
  enum class Kind { integer, real, text, string };
  Kind kind;
  void* ptr;
  std::size_t length;  // for text: the fixed length

  ListTarget(int& v) : kind(Kind::integer), ptr(&v), length(0) {}
  ListTarget(double& v) : kind(Kind::real), ptr(&v), length(0) {}
  template <std::size_t N>
  ListTarget(FixedText<N>& v) : kind(Kind::text), ptr(v.data()), length(N) {}
  ListTarget(std::string& v) : kind(Kind::string), ptr(&v), length(0) {}
};

class ListReader {
 public:
  explicit ListReader(InFile& in) : in_(in) {}

  // One read statement: starts at the next record.
  void read(std::span<ListTarget> targets);
  template <class... T>
  void read(T&... targets) requires(sizeof...(T) > 0) {
    ListTarget list[] = {ListTarget(targets)...};
    read(std::span<ListTarget>(list, sizeof...(T)));
  }
  // A read with an empty list: skips one record.
  void skip();

  InFile& file() noexcept { return in_; }

 private:
  InFile& in_;
};

}  // namespace rt
