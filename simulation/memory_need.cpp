// memory_need: the array bytes of a run, group by group.
#include "simulation/memory_need.hpp"

#include "model/regrid_storage.hpp"
#include "simulation/saturating_count.hpp"

namespace qv {

namespace {

using Count = SaturatingCount;

constexpr Count D = sizeof(double);
constexpr Count I = sizeof(int);
constexpr Count F = sizeof(float);

// The buffers of the result files open at the same time (the console, the
// seven series of the step loop and one file being rewritten), 80 KiB each.
constexpr Count file_buffers = 9 * 80 * 1024;

Count signal_bytes(const FemGlobalModule& s) {
  const Count entries = Count::extent(2LL * s.ncycle + 1);
  Count b = 3 * entries * D;  // inpeta, inpvel, inpacc
  if (s.timeseries == "Y") {
    b = b + 2 * entries * D;        // target times, grid displacements (inpxi on macOS)
    b = b + 4 * (entries + 1) * D;  // the spline's work arrays
  }
  return b;
}

Count mesh_bytes(const FemGlobalModule& s) {
  const Count node = Count::extent(s.nx + 1LL) * Count::extent(s.nz + 1LL);
  const Count element = 2 * Count::extent(s.nx) * Count::extent(s.nz);
  const Count nz = Count::extent(s.nz);
  const Count nhbw = Count::extent(s.nz + 3LL);  // the half bandwidth of this node numbering
  // Model state: coord, pp, elenod; fnr, fntr; boundx, boundy, boundphi;
  // the topology's rele, ia and ja.
  Count kept = 2 * node * D + node * D + 3 * element * I;
  kept = kept + 2 * nz * D + 3 * (nz + 1) * D;
  kept = kept + 3 * nz * I + (node + 1) * I + 7 * node * I;
  // While the topology is built: the adjacency table, the right-wall list
  // and the rows found on it (a growing list, up to twice its length).
  const Count topology = 7 * node * I + (nz + 1) * I + 2 * nz * I;
  // From the first step on: the band workspace (the potential's eliminated
  // band with its factors, the entries its impositions moved and copies of
  // coord, elenod and bcdof; FEM's projection matrix and its working copy;
  // two right-hand sides, one pivot row of factors) and the pressure
  // output's phit, velnod and gradnod with the column windows of the nodal
  // gradients (potential, coordinates, result).
  const Count bands = s.meth == "FEM" ? 3 : 1;
  const Count ncol = Count::extent(s.nx + 1LL);
  const Count off_diagonal = Count::extent(s.nz + 2LL);
  const Count factored = node * off_diagonal * D + ncol * 2 * off_diagonal * D + 2 * node * D + 3 * element * I +
                         ncol * I;
  const Count step =
      bands * node * nhbw * D + factored + 2 * node * D + nhbw * D + 5 * node * D + 5 * node * D;
  return kept + (topology.value() > step.value() ? topology : step);
}

// One regrid of n surface nodes: the packing copy, arc lengths, ordinates and
// new abscissae, the spline pattern and coefficients, and one spline fit with
// its copies of the pattern, its system and the solver's workspace.
Count regrid_bytes(const int ncol) {
  const Count n = Count::extent(ncol);
  const Count n1 = Count::extent(ncol - 1LL);
  const Count nn = Count::extent(ncol - 2LL);
  const Count nnz = Count::extent(3LL * (ncol - 2LL) - 2);
  const RegridStorage& st = regrid_storage();
  Count b = (2 * Count::extent(st.z1.cols()) + Count::extent(st.phi1.size())) * F + 2 * D + 12 * I + 12 * D;
  b = b + n * D + 5 * n * F + n1 * I + nnz * I + 4 * n1 * F;  // regrid
  b = b + 2 * n1 * F;                                          // the fault check of a fit
  b = b + n1 * I + nnz * I + 2 * n1 * F + nnz * D + nn * D;    // mspfit: pattern, intervals, system
  b = b + (6 * nn + 2000) * D + nn * D + 3 * nn * I + n * D;   // WORK, U, IWORK, moments
  return b;
}

Count surface_bytes(const FemGlobalModule& s) {
  const Count ncol = Count::extent(s.nx + 1LL);
  // bcdof; x, eta, fps, mu, ptem, x1, y1, v1, v2, etax; the integrators' step
  // start copies and stage values.
  Count b = ncol * I + 10 * ncol * D + 16 * ncol * D;
  if (s.tmeth == "ABM") b = b + 9 * ncol * D + 4 * ncol * D;
  const Count probes = Count::extent(s.noxwp);
  b = b + probes * D + 3 * probes * D;  // xwp, ywp
  return b + regrid_bytes(s.nx + 1) + file_buffers;
}

Count section_bytes(const FemGlobalModule& s) {
  const Count sections = Count::extent(s.nxmov + 1LL);
  const Count points = Count::extent(s.nymov);
  // secx, secy; xsec, ysec, phitsec; velsec, gradsec.
  return sections * D + points * sections * D + 3 * points * D + 4 * points * D;
}

Count gauge_bytes(const FemGlobalModule& s) {
  const Count np = Count::extent(s.nopress);
  const bool potential = s.platform == Platform::macos_records;
  // xpress, ypress; velpr, phitpr (and on macOS phipr and its velocities).
  Count b = 2 * np * D + 3 * np * D;
  if (potential) b = b + 3 * np * D;
  // The record text, 15 columns a value and a line end every 30 values, in
  // a buffer that grows by doubling: up to twice its length, and the old
  // buffer beside it while it moves.
  const Count values = 1 + (potential ? 4 : 3) * np;
  const Count line_ends = values.value() / 30 + 1;
  return b + 3 * (15 * values + line_ends);
}

}  // namespace

std::uint64_t MemoryNeed::total() const noexcept {
  return (Count(signal) + mesh + surface + sections + gauges).value();
}

MemoryNeed memory_need(const FemGlobalModule& fem) {
  MemoryNeed need;
  need.signal = signal_bytes(fem).value();
  need.mesh = mesh_bytes(fem).value();
  need.surface = surface_bytes(fem).value();
  need.sections = section_bytes(fem).value();
  need.gauges = gauge_bytes(fem).value();
  return need;
}

std::string show_bytes(const std::uint64_t bytes) {
  if (bytes == SaturatingCount::saturated) return "more than " + std::to_string(SaturatingCount::saturated - 1);
  return std::to_string(bytes);
}

}  // namespace qv
