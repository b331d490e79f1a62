// output_need: the bytes that the files of a run take on the disk, worked
// out from the counts of the settings before any file is written.
//
// One entry per file, at its size at the end of the run: the run summary,
// the signal table and the adjacency table of the start-up; the wave-gauge,
// probe, profile, mesh-snapshot, surface-snapshot and three pressure files,
// which grow step by step, at their size after ncycle steps; the node file,
// rewritten every step, once, and once more for the copy written beside it
// while it is replaced ("FEMNODE.DAT.tmp", from step 2 on, when the file
// beside it is this run's own); the element file; and the continuation file.
// Every record of these files has a width that the counts fix (fixed-width
// fields, free-format items of 12 or 24 columns), so each entry is the exact
// size of its file, for a run that takes all its steps.
//
// Counts are read from the model state as the settings reader leaves them
// (ncycle, nx, nz, itervec, nxmov, nymov, nopress, noxwp, tmeth, the
// platform's record set and the output names); a count below 1 writes
// nothing of what it counts.  The arithmetic saturates at the largest 64-bit
// value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/fem_globalmodule.hpp"

namespace qv {

struct OutputFile {
  std::string name;
  std::uint64_t bytes = 0;
};

struct OutputNeed {
  std::vector<OutputFile> files;       // in the order a run first writes them
  std::uint64_t total() const noexcept;  // saturating sum
  const OutputFile& largest() const;     // the first of the largest; files is never empty
};

OutputNeed output_need(const FemGlobalModule& fem);

}  // namespace qv
