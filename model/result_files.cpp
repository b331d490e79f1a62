// The record of open result files.
#include "model/result_files.hpp"

namespace qv {

ResultFiles& result_files() {
  static ResultFiles files;
  return files;
}

void open_result_stream(rt::OutFile& f, const std::string_view name, const int mcycle) {
  // An open stream ignores both name and mcycle, even when they differ from those it was opened
  // with.
  if (f.is_open()) return;
  f.open(name, mcycle == 1 ? rt::OpenMode::replace : rt::OpenMode::append);
}

void reset_result_files() {
  ResultFiles& files = result_files();
  for (rt::OutFile* f : {&files.gauges, &files.profiles, &files.mesh, &files.probes, &files.field,
                         &files.pressure_gauges, &files.paddle}) {
    if (f->is_open()) f->close();
  }
  // Move assignment closes the old input and also clears its name and line count, which close()
  // alone would keep.
  files.outer_nodes = rt::InFile{};
  files.probe_layout = nullptr;
}

}  // namespace qv
