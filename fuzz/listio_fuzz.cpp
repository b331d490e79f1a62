// Fuzz target: the free-format record reader on the records of a settings
// file.
//
// The input is the text of a settings file, read (from memory) with the
// settings reader's read statements.  A malformed value or the end of the
// text is a fatal error, a normal outcome.  Oracle: the numbers of each
// statement, written as one free-format record, read back into targets of
// the same kinds and written again, give the same text, and the integers
// come back equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "settings_records.hpp"

namespace {

using rt::ListTarget;

// The integer and real targets of one statement, in order; texts are left
// out (the writer puts them down unquoted, so they do not read back).
struct Numbers {
  std::vector<ListTarget::Kind> kinds;
  std::vector<int> ints;
  std::vector<double> reals;
};

Numbers numbers_of(const std::span<ListTarget> targets) {
  Numbers n;
  for (const ListTarget& t : targets) {
    if (t.kind == ListTarget::Kind::integer) {
      n.kinds.push_back(t.kind);
      n.ints.push_back(*static_cast<const int*>(t.ptr));
    } else if (t.kind == ListTarget::Kind::real) {
      n.kinds.push_back(t.kind);
      n.reals.push_back(*static_cast<const double*>(t.ptr));
    }
  }
  return n;
}

std::string record_of(const Numbers& n) {
  std::string out;
  rt::ListWriter w(out);
  std::size_t i = 0, r = 0;
  for (const ListTarget::Kind k : n.kinds) {
    if (k == ListTarget::Kind::integer) w.put(n.ints[i++]);
    else w.put(n.reals[r++]);
  }
  w.end();
  return out;
}

Numbers read_back(const std::string& record, const Numbers& like) {
  Numbers n = like;
  std::vector<ListTarget> targets;
  std::size_t i = 0, r = 0;
  for (const ListTarget::Kind k : like.kinds) {
    if (k == ListTarget::Kind::integer) targets.emplace_back(n.ints[i++]);
    else targets.emplace_back(n.reals[r++]);
  }
  rt::InFile in = rt::InFile::from_text("round trip", record);
  rt::ListReader(in).read(std::span<ListTarget>(targets));
  return n;
}

[[noreturn]] void oracle_failed(const char* what, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "listio_fuzz: %s\nwritten:\n%s---\nread back and written again:\n%s---\n", what,
               first.c_str(), second.c_str());
  std::abort();
}

void check_round_trip(const std::span<ListTarget> targets) {
  const Numbers n = numbers_of(targets);
  if (n.kinds.empty()) return;
  const std::string first = record_of(n);
  Numbers back;
  try {
    back = read_back(first, n);
  } catch (const rt::Fatal& e) {
    oracle_failed(e.what(), first, "");
  }
  const std::string second = record_of(back);
  if (second != first) oracle_failed("the record changed", first, second);
  if (back.ints != n.ints) oracle_failed("an integer changed", first, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size) {
  rt::InFile in = rt::InFile::from_text("FEMINPUT.dat", std::string(reinterpret_cast<const char*>(data), size));
  rt::ListReader rd(in);
  qvfuzz::SettingsRecords s;
  try {
    qvfuzz::read_settings_records(rd, s, [](qvfuzz::Statement, const std::span<ListTarget> targets) {
      check_round_trip(targets);
    });
  } catch (const rt::Fatal&) {
  }
  return 0;
}
