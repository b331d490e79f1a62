// The files that stay open from their first use to the end of the run, in
// one record: the four step-loop series of store_data, the three pressure
// files of phit_bvp, and one input stream, the outer-model node file of the
// right-wall coupling.
//
// A stream is opened on its first use in a run (open_result_stream): at step
// 1 it replaces the file, at a later step it appends to it.  A stream that is
// already open is used as it is, so two writers that share one stream at
// step 1 never empty each other's records.  reset_model_state() closes every
// stream, which makes the next use the first of a new run.
//
// The outer-model node file (unit 7) is opened on ifile by whoever switches
// a coupling variant on; no setting does, so in this program only tests open
// it.  extra_dirchnewm reads one snapshot from it per step.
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
  // extra_dirchnewm
  rt::InFile outer_nodes;      // ifile: outer-model node file; unopened: no name
};

ResultFiles& result_files();

// Opens f as `name` unless it is open already: replacing the file at step 1
// (mcycle = 1), appending to it at any later step.
void open_result_stream(rt::OutFile& f, std::string_view name, int mcycle);

// Closes every stream of the record (the input stream too, which then has
// no name again).
void reset_result_files();

}  // namespace qv
