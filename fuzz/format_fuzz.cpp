// Fuzz target: the fixed-column reader and the record formatter.
//
// The input is three parts: the first line is a layout, such as
// "(4X,I5,3X,5D15.7)"; the second names the values to read, one letter each
// (I an integer, any other a real; at most 256); the rest is the records.
// The values are read from the records through the layout; a malformed
// layout, a malformed field, a field of another kind or the end of the
// records is a fatal error and ends the reading, a normal outcome.  The
// values read so far are then written through the same layout.  Oracle: when
// the layout holds no quoted text and no field overflowed (asterisks), that
// text reads back through the layout, and the values read back write the
// same text again (unless a value rounded, in its field, beyond the largest
// double and so read back as infinity).  Layouts that unroll to more than about 20000 items are
// skipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"

namespace {

constexpr std::size_t max_values = 256;
constexpr double max_items = 20000;

struct Values {
  std::string kinds;  // 'I' or 'R' per value, in order
  std::vector<int> ints;
  std::vector<double> reals;
};

// Reads values of the given kinds until one fails; returns those read.
Values read_values(const rt::Layout& layout, const std::string_view kinds, const std::string& records) {
  Values v;
  rt::InFile in = rt::InFile::from_text("records", records);
  rt::RecordReader r(in, layout);
  try {
    for (const char k : kinds) {
      if (k == 'I') {
        int x = 0;
        r.get(x);
        v.ints.push_back(x);
      } else {
        double x = 0.0;
        r.get(x);
        v.reals.push_back(x);
      }
      v.kinds.push_back(k == 'I' ? 'I' : 'R');
    }
    r.finish();
  } catch (const rt::Fatal&) {
  }
  return v;
}

std::string write_values(const rt::Layout& layout, const Values& v) {
  std::string out;
  rt::RecordWriter w(out, layout);
  std::size_t i = 0, r = 0;
  for (const char k : v.kinds) {
    if (k == 'I') w.put(v.ints[i++]);
    else w.put(v.reals[r++]);
  }
  w.finish();
  return out;
}

// About how many items the layout unrolls to: each code or literal counts
// its repeat count times those of the groups around it.  Layouts of some
// hundred thousand items are legitimate but slow, and teach the fuzzer
// nothing that a few thousand do not.
double unrolled_size(const std::string_view layout) {
  std::vector<double> outer;
  double factor = 1.0, items = 0.0;
  for (std::size_t p = 0; p < layout.size();) {
    double count = 1.0;
    if (layout[p] >= '0' && layout[p] <= '9') {
      count = 0.0;
      while (p < layout.size() && layout[p] >= '0' && layout[p] <= '9') count = count * 10 + (layout[p++] - '0');
      while (p < layout.size() && layout[p] == ' ') ++p;
      if (p == layout.size()) break;
    }
    const char c = layout[p++];
    if (c == '(') {
      outer.push_back(factor);
      factor *= count;
    } else if (c == ')') {
      if (!outer.empty()) {
        factor = outer.back();
        outer.pop_back();
      }
    } else if (c != ',' && c != ' ' && c != '.') {
      items += factor * count;
    }
  }
  return items;
}

[[noreturn]] void oracle_failed(const rt::Layout& layout, const char* what, const std::string& first,
                                const std::string& second) {
  std::fprintf(stderr, "format_fuzz: layout \"%s\": %s\nwritten:\n%s---\nread back and written again:\n%s---\n",
               layout.text().c_str(), what, first.c_str(), second.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end1 = input.find('\n');
  if (end1 == std::string_view::npos) return 0;
  const std::size_t end2 = input.find('\n', end1 + 1);
  if (end2 == std::string_view::npos) return 0;
  std::string_view kinds = input.substr(end1 + 1, end2 - end1 - 1);
  if (kinds.size() > max_values) kinds = kinds.substr(0, max_values);
  const std::string records(input.substr(end2 + 1));

  if (unrolled_size(input.substr(0, end1)) > max_items) return -1;

  // A layout of its own, not the process-wide cache, which would keep every
  // layout the fuzzer tries.
  std::unique_ptr<rt::Layout> layout;
  try {
    layout = std::make_unique<rt::Layout>(std::string(input.substr(0, end1)));
  } catch (const rt::Fatal&) {
    return 0;
  }

  const Values values = read_values(*layout, kinds, records);
  std::string first;
  try {
    first = write_values(*layout, values);
  } catch (const rt::Fatal& e) {
    oracle_failed(*layout, e.what(), "", "");  // the values came through the same fields
  }
  if (layout->text().find_first_of("'\"") != std::string::npos) return 0;  // a quoted text cannot be read
  if (first.find('*') != std::string::npos) return 0;                      // nor an overflowed field

  const Values back = read_values(*layout, values.kinds, first);
  if (back.kinds != values.kinds) oracle_failed(*layout, "the written text does not read back", first, "");
  // A value near the largest double may round up, in its field, to a
  // number beyond it, which reads back as infinity: there is no finite value
  // to write again.
  for (std::size_t i = 0; i < back.reals.size(); ++i)
    if (std::isfinite(values.reals[i]) && std::isinf(back.reals[i])) return 0;
  const std::string second = write_values(*layout, back);
  if (second != first) oracle_failed(*layout, "the text changed", first, second);
  if (back.ints != values.ints) oracle_failed(*layout, "an integer changed", first, second);
  return 0;
}
