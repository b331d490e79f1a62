// memory_need: the bytes that the arrays of a run need, worked out from the
// counts of the settings before anything is allocated.
//
// Each group holds the arrays that one setting (or pair of settings) sizes,
// with the extents they are allocated with, so that the settings reader can
// check a count at its record and the whole run before its summary is
// written:
//   signal    ncycle: the wave-maker signal table (2*ncycle+1 entries each)
//             and, in time-series mode, its interpolation and spline work
//   mesh      nx and nz: the node and element arrays of the model state
//             (coord, pp, elenod), the coupling arrays of the right wall, the
//             topology (rele, ia, ja, and the adjacency table while it is
//             built), the band workspace of the Laplace solves (a second band
//             matrix for the FEM velocity projection) and the node arrays of
//             the pressure output
//   surface   nx, noxwp, tmeth: the surface-node arrays, the integrators'
//             stage and history arrays, the probes, the regridding's fixed
//             record and its spline and solver workspace, and the buffers of
//             the open result files
//   sections  nxmov and nymov: the points of the output sections and their
//             interpolated fields
//   gauges    nopress: the gauge positions, their interpolated fields and
//             the text of one pressure-gauge record as it is built
// Counts are read from the model state (a negative extent counts as 0).
// The arithmetic saturates at the largest 64-bit value, which no machine has.
#pragma once

#include <cstdint>
#include <string>

#include "model/fem_globalmodule.hpp"

namespace qv {

struct MemoryNeed {
  std::uint64_t signal = 0;
  std::uint64_t mesh = 0;
  std::uint64_t surface = 0;
  std::uint64_t sections = 0;
  std::uint64_t gauges = 0;
  std::uint64_t total() const noexcept;  // saturating sum of the groups
};

MemoryNeed memory_need(const FemGlobalModule& fem);

// A byte count for a message; a saturated one reads "more than 18446744073709551614".
std::string show_bytes(std::uint64_t bytes);

}  // namespace qv
