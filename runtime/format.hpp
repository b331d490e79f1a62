// Record formatter for layouts such as "(4F16.8)", "(1X,7I4)", "(9A12)" or
// "(/1X,'SSORSI  HAS CONVERGED IN ',I5,' ITERATIONS')".
//
// Field codes: Iw, Fw.d, Ew.d, ESw.d, Dw.d, nX, A and Aw, quoted literals
// (apostrophes or double quotes, a doubled quote inside), repeat counts on
// codes and parenthesised groups, and "/" for a new record.  A number too wide
// for its field fills it with asterisks.  Output stops at the first data field
// left without a value.  With more values than data fields a new record starts
// and the layout resumes at its last top-level parenthesised group (with that
// group's repeat count), or at its start when it has none.  Rounding, the sign
// of a value that rounds to zero, the optional leading zero and three-digit
// exponents follow gfortran.
//
// Parentheses nest at most 16 deep, the outer pair included; a deeper layout
// is malformed.
//
// A layout string is parsed once: Layout::get caches it by its text, and a
// caller on a hot path may keep the returned reference.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.hpp"
#include "runtime/fixedtext.hpp"

namespace rt {

class Layout {
 public:
  // Parses (or finds in the cache) a layout; a malformed layout is fatal.
  static const Layout& get(std::string_view text);

  struct Item;  // one edit descriptor or literal, defined in format.cpp
  const std::string& text() const noexcept { return text_; }

  Layout(std::string text);  // use get()
  ~Layout();

 private:
  friend class RecordWriter;
  friend class RecordReader;
  std::string text_;
  std::vector<Item> items_;   // flattened program, see format.cpp
  int reversion_ = 0;         // index where reversion restarts
  bool reversion_has_data_ = false;  // a data field follows reversion_
};

// Writes values through a layout, appending text to a string.  Each value goes
// to the next data field; finish() ends the output (writes what the layout
// holds up to its next data field, then the record end '\n').
class RecordWriter {
 public:
  RecordWriter(std::string& out, const Layout& layout);
  RecordWriter(std::string& out, std::string_view layout) : RecordWriter(out, Layout::get(layout)) {}

  RecordWriter& put(int value);
  RecordWriter& put(long long value);
  RecordWriter& put(double value);
  RecordWriter& put(float value) { return put(static_cast<double>(value)); }
  RecordWriter& put(std::string_view text);
  RecordWriter& put(const char* text) { return put(std::string_view(text)); }
  template <std::size_t N>
  RecordWriter& put(const FixedText<N>& text) { return put(text.view()); }
  RecordWriter& put(std::span<const double> values) { for (double v : values) put(v); return *this; }
  RecordWriter& put(std::span<const int> values) { for (int v : values) put(v); return *this; }

  void finish();

 private:
  std::string& out_;
  const Layout& layout_;
  int pc_ = 0;            // position in the layout program
  int pending_ = 0;       // blanks of nX not yet written
  bool finished_ = false;
  void advance_to_data();   // writes literals, X and '/' up to the next data field
  int next_data_field();    // index of the data item to fill
  void end_record();
  void flush_pending();
  [[noreturn]] void type_error(int index, const char* what) const;
};

// One formatted write: the values, then finish().
template <class... Args>
void format_to(std::string& out, std::string_view layout, const Args&... args) {
  RecordWriter w(out, layout);
  (w.put(args), ...);
  w.finish();
}

template <class... Args>
std::string format(std::string_view layout, const Args&... args) {
  std::string s;
  format_to(s, layout, args...);
  return s;
}

// A formatted write to a file: the records are appended and committed.
template <class... Args>
void write(OutFile& file, std::string_view layout, const Args&... args) {
  format_to(file.buffer(), layout, args...);
  file.commit();
}

// Formatted input of fixed-column fields (Iw, Fw.d, Ew.d, ESw.d, Dw.d, nX, '/')
// from the records of a file.  Each read starts at the next record.  A blank
// field reads as zero; a malformed field or end of file is fatal and names the
// file, the record and the text.
class RecordReader {
 public:
  RecordReader(InFile& in, const Layout& layout);
  RecordReader(InFile& in, std::string_view layout) : RecordReader(in, Layout::get(layout)) {}
  RecordReader& get(int& value);
  RecordReader& get(double& value);
  void finish();
  // The record being read, as the file holds it.
  std::string_view record_text() const noexcept { return line_; }

 private:
  InFile& in_;
  const Layout& layout_;
  std::string_view line_;
  std::size_t col_ = 0;
  int pc_ = 0;
  bool have_line_ = false;
  void next_record();
  std::string_view take_field(int width);
  void advance_to_data();
  int next_data_field();
  [[noreturn]] void bad_value(int index, std::string_view text) const;
  [[noreturn]] void type_error(int index, const char* what) const;
};

template <class... Args>
void read(InFile& in, std::string_view layout, Args&... args) {
  RecordReader r(in, layout);
  (r.get(args), ...);
  r.finish();
}

}  // namespace rt
