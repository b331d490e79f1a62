// The record of open result files: a stream replaces its file at step 1 and
// appends at a later step, a stream already open is used as it is, and the
// reset of the model state closes every stream.
#include "model/result_files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/fem_globalmodule.hpp"
#include "runtime/files.hpp"
#include "support/testsupport.hpp"

namespace {

class ResultFiles : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void SetUp() override { qv::reset_model_state(); }
  void TearDown() override { qv::reset_model_state(); }
  std::string file(const char* name) const { return qvtest::read_file(dir.file(name)); }
};

// Two writers share one stream at step 1, each opening it on its first use:
// the second finds it open and leaves the first one's records, though they
// are already on disk.
TEST_F(ResultFiles, TwoWritersOfOneStreamAtStepOneKeepBothRecords) {
  qvtest::write_file(dir.file("shared.dat"), "an earlier run\n");
  rt::OutFile& f = qv::result_files().field;
  qv::open_result_stream(f, "shared.dat", 1);
  f.write("first writer\n");
  f.flush();
  qv::open_result_stream(f, "shared.dat", 1);
  f.write("second writer\n");
  f.flush();
  EXPECT_EQ(file("shared.dat"), "first writer\nsecond writer\n");
}

// Whether the file is replaced or appended to is decided by the step of the
// stream's first use, not by the step of every use.
TEST_F(ResultFiles, FirstUseAtALaterStepAppends) {
  struct Case {
    int first_step;
    std::string want;
  };
  for (const Case& c : {Case{1, "step a\nstep b\n"}, Case{2, "before\nstep a\nstep b\n"},
                        Case{7, "before\nstep a\nstep b\n"}}) {
    qv::reset_model_state();
    qvtest::write_file(dir.file("series.dat"), "before\n");
    rt::OutFile& f = qv::result_files().gauges;
    qv::open_result_stream(f, "series.dat", c.first_step);
    f.write("step a\n");
    f.flush();
    qv::open_result_stream(f, "series.dat", 1);  // open already: no new start
    f.write("step b\n");
    f.flush();
    EXPECT_EQ(file("series.dat"), c.want) << "first use at step " << c.first_step;
  }
}

// Every stream of the record is closed by the reset, so that the next run's
// step 1 replaces what the run before wrote.
TEST_F(ResultFiles, ResetClosesEveryStreamAndTheNextRunReplaces) {
  qv::ResultFiles& files = qv::result_files();
  rt::OutFile* const streams[] = {&files.gauges, &files.profiles, &files.mesh, &files.probes,
                                  &files.field,  &files.pressure_gauges, &files.paddle};
  const char* const names[] = {"a", "b", "c", "d", "e", "f", "g"};
  for (int k = 0; k < 7; ++k) {
    qv::open_result_stream(*streams[k], names[k], 1);
    streams[k]->write(std::string("run 1 ") + names[k] + "\n");
  }
  files.probe_layout = &rt::Layout::get("(F15.5)");
  qv::reset_model_state();
  for (int k = 0; k < 7; ++k) {
    EXPECT_FALSE(streams[k]->is_open()) << names[k];
    // Closing wrote what the stream held.
    EXPECT_EQ(file(names[k]), std::string("run 1 ") + names[k] + "\n");
  }
  EXPECT_EQ(files.probe_layout, nullptr);
  for (int k = 0; k < 7; ++k) {
    qv::open_result_stream(*streams[k], names[k], 1);
    streams[k]->write(std::string("run 2 ") + names[k] + "\n");
  }
  qv::reset_model_state();
  for (int k = 0; k < 7; ++k) EXPECT_EQ(file(names[k]), std::string("run 2 ") + names[k] + "\n") << names[k];
}

// The outer-model node file is the record's one input stream: the reset
// closes it and leaves it without a name, the mark of a stream not open.
TEST_F(ResultFiles, ResetClosesTheOuterModelNodeFile) {
  qvtest::write_file(dir.file("outer.dat"), "header\nrecord\n");
  rt::InFile& in = qv::result_files().outer_nodes;
  EXPECT_TRUE(in.name().empty());
  in = rt::InFile::open("outer.dat");
  std::string_view line;
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "header");
  qv::reset_model_state();
  EXPECT_TRUE(in.name().empty());
  EXPECT_FALSE(in.next_line(line));
  EXPECT_EQ(in.record(), 0);
}

}  // namespace
