// A settings file for the start-up tests, record by record, with small
// defaults: a one-cell tank, regular wave, no steps; the bundled example
// with some records changed; and the run of a rejected case.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace qvtest {

struct Settings {
  std::string start = "1";
  std::string depths = "1.0 1.0";
  std::string length = "2.0";
  std::string signal = "2";
  std::string rec10 = "0.25 0.5";  // def, amp (time series: wp)
  std::string rec11 = "2.5";       // omg (time series: ifile)
  std::string ncycle = "0";
  std::string dt = "0.5";
  std::string rec14 = "0.0 1.0 10";
  std::string smiter = "5";
  std::string method = "2";
  std::string lbeach = "-1.0";
  std::string nx = "1";
  std::string nz = "1";
  std::string alpha = "1.0";
  std::string gauges = "0.0 0.5 1.0 1.5 0.25 0.75";
  std::string tmeth = "RK4";
  std::string name = "tiny";
  std::string sections = "0.5 1.5 2 3";
  std::vector<std::string> press = {"1.0 -0.5"};
  std::string nopress;  // written instead of the number of press records when not empty
  std::string slopes;  // written only when not empty
  std::string probes = "3 0.25 0.5";

  std::string text() const {
    std::string t = "test tank\n\n\nheader line four\n-----\n";
    for (const std::string* r : {&start, &depths, &length, &signal, &rec10, &rec11, &ncycle, &dt, &rec14, &smiter,
                                 &method, &lbeach, &nx, &nz, &alpha, &gauges, &tmeth, &name, &sections})
      t += *r + "\n";
    t += (nopress.empty() ? std::to_string(press.size()) : nopress) + "\n";
    for (const std::string& p : press) t += p + "\n";
    if (!slopes.empty()) t += slopes + "\n";
    t += probes + "\n";
    return t;
  }
  // Switches to a time series read from the named file.
  Settings& series(const std::string& file, const std::string& period = "1.5") {
    signal = "1";
    rec10 = period;
    rec11 = file;
    return *this;
  }
};

// The bundled example's settings file with ncycle 3 (three steps on a mesh of
// 1809 nodes) and the given records, by number, replaced or added.
inline std::string bundled_example(const std::map<int, std::string>& records) {
  std::vector<std::string> lines = lines_of(read_file(QV_SOURCE_DIR "/examples/regular-wave-beach/FEMINPUT.dat"));
  lines.at(11) = "3";
  for (const auto& [record, text] : records) {
    if (lines.size() < static_cast<std::size_t>(record)) lines.resize(static_cast<std::size_t>(record));
    lines[static_cast<std::size_t>(record - 1)] = text;
  }
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// Every file of the folder with its contents.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files[e.path().filename().string()] = read_file(e.path().string());
  }
  return files;
}

struct Rejected {
  const char* what;
  std::function<void(Settings&)> change;
  std::vector<std::string> message;  // texts the message must hold
  std::map<std::string, std::string> extra_files = {};
  std::string console = {};  // the replies on standard input
};

inline const std::string good_series = "3\n-1.0 0.0\n1.0 0.1\n2.0 0.0\n";

// Runs a rejected case in a folder holding result files of an earlier run:
// exit status 1, a message holding the texts wanted, the folder untouched.
inline void expect_rejected(const Rejected& c) {
  SCOPED_TRACE(c.what);
  ScratchDir dir;
  Settings s;
  c.change(s);
  write_file(dir.file("FEMINPUT.dat"), s.text());
  // Result files of an earlier run, which a rejected run must leave alone.
  write_file(dir.file("tiny INFO.dat"), "earlier summary\n");
  write_file(dir.file("INPUTSIGNAL.DAT"), "earlier signal\n");
  write_file(dir.file("ID.dat"), "earlier table\n");
  for (const auto& [name, text] : c.extra_files) write_file(dir.file(name), text);
  const auto before = snapshot(dir.path());
  const RunResult r = run_program(dir.path(), 100, 50.0, ChildConsole{c.console});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(count_of(r.out, " RUNNING TIMESTEP="), 0U);
  for (const std::string& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << "wanted: " << m << "\n" << r.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace qvtest
