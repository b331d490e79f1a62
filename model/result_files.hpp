// The result files that stay open from their first write to the end of the
// run: the four step-loop series of store_data and the three pressure files
// of phit_bvp, in one record.
//
// A stream is opened on its first use in a run (open_result_stream): at step
// 1 it replaces the file, at a later step it appends to it.  A stream that is
// already open is used as it is, so two writers that share one stream at
// step 1 never empty each other's records.  reset_model_state() closes every
// stream, which makes the next use the first of a new run.
#pragma once

#include <string_view>

#include "runtime/files.hpp"
#include "runtime/format.hpp"

namespace qv {

struct ResultFiles {
  // store_data
  rt::OutFile gauges;    // ofile: wave-gauge series
  rt::OutFile profiles;  // efile: surface profiles
  rt::OutFile mesh;      // vecfile: Tecplot mesh snapshots
  rt::OutFile probes;    // npfile: probe-array series
  const rt::Layout* probe_layout = nullptr;  // layout of the probe records after step 1
  // phit_bvp
  rt::OutFile field;           // pfile: field output on the vertical sections
  rt::OutFile pressure_gauges; // prfile: pressure gauges
  rt::OutFile paddle;          // prefile: the wave-maker face
};

ResultFiles& result_files();

// Opens f as `name` unless it is open already: replacing the file at step 1
// (mcycle = 1), appending to it at any later step.
void open_result_stream(rt::OutFile& f, std::string_view name, int mcycle);

// Closes every stream of the record.
void reset_result_files();

}  // namespace qv
