// output_need: the size of every file of a run, from its counts.
#include "simulation/output_need.hpp"

#include <algorithm>
#include <string_view>

#include "runtime/fixedtext.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "simulation/output_names.hpp"
#include "simulation/saturating_count.hpp"
#include "simulation/write_continuation.hpp"

namespace qv {

namespace {

using Bytes = SaturatingCount;

// The length of one free-format record of the given items, line ends
// included: items take the same columns whatever their values, so zeros
// stand in for them.
template <class... Args>
Bytes list_record(const Args&... items) {
  std::string r;
  rt::list_to(r, items...);
  return Bytes(r.size());
}

// The length of one formatted output of n copies of a value through a
// layout of fixed-width fields, line ends included.
template <class T>
Bytes formatted(const std::string_view layout, const int n, const T& value) {
  std::string r;
  rt::RecordWriter w(r, rt::Layout::get(layout));
  for (int k = 0; k < n; ++k) w.put(value);
  w.finish();
  return Bytes(r.size());
}

// The snapshot steps of a run of ncycle steps: step 1, every itervec-th
// step after it, and the last step.
Bytes snapshot_steps(const int ncycle, const int itervec) {
  if (ncycle < 1) return 0;
  if (itervec <= 0) return ncycle == 1 ? 1 : 2;
  const long long after_first = (static_cast<long long>(ncycle) - 1) / itervec;
  const bool last_on_schedule = (static_cast<long long>(ncycle) - 1) % itervec == 0;
  return Bytes::extent(after_first + 1 + (last_on_schedule ? 0 : 1));
}

// The surface snapshot steps: every 50th step from step 1 while fewer than
// 3000 steps lie before it, every 25th after that.
Bytes surface_snapshot_steps(const int ncycle) {
  if (ncycle < 1) return 0;
  const long long m = static_cast<long long>(ncycle) - 1;
  if (m <= 3000) return Bytes::extent(m / 50 + 1);
  return Bytes::extent(61 + m / 25 - 120);
}

}  // namespace

std::uint64_t OutputNeed::total() const noexcept {
  Bytes sum;
  for (const OutputFile& f : files) sum = sum + f.bytes;
  return sum.value();
}

const OutputFile& OutputNeed::largest() const {
  return *std::max_element(files.begin(), files.end(),
                           [](const OutputFile& a, const OutputFile& b) { return a.bytes < b.bytes; });
}

OutputNeed output_need(const FemGlobalModule& s) {
  const Bytes steps = Bytes::extent(s.ncycle);
  const Bytes ncol = Bytes::extent(s.nx + 1LL);
  const Bytes node = ncol * Bytes::extent(s.nz + 1LL);
  const Bytes element = 2 * Bytes::extent(s.nx) * Bytes::extent(s.nz);
  const Bytes snapshots = snapshot_steps(s.ncycle, s.itervec);
  const Bytes node_record = list_record(0.0, 0.0);
  const Bytes element_record = list_record(0, 0, 0);
  const bool stepping = s.ncycle >= 1;
  OutputNeed need;
  const auto add = [&need](std::string name, const Bytes b) { need.files.push_back({std::move(name), b.value()}); };

  // Start-up: the summary, the signal table at the half steps, the adjacency table.
  {
    const rt::FixedText<4> meth;
    const Bytes summary = list_record("WATER DEPTH", 0.0) + list_record("LENGTH OF THE TANK", 0.0) +
                          list_record("NUMBER OF NODES IN X DIRECTION(NX)", 0) +
                          list_record("NUMBER OF NODES IN Y DIRECTION(NZ)", 0) +
                          list_record("INPUT FREQUENCY(W)", 0.0) + list_record("INPUT DEFLECTION(DEF)", 0.0) +
                          list_record("INPUT TIME STEP(DT)", 0.0) +
                          list_record("BEACH LENGHT(NEGATIVE INDICATES-WALL)", 0.0) +
                          list_record("VELOCITY RECOVERY METHOD", meth) + list_record("REGRIDDING APPLIED AFTER", 0) +
                          list_record("WAVE GAUGES LOCATION", "1).", 0.0, "2).", 0.0, "3).", 0.0, "4).", 0.0, "5).",
                                      0.0, "6).", 0.0);
    add(file_name(s.yfile), summary);
  }
  add("INPUTSIGNAL.DAT", Bytes::extent(2LL * s.ncycle + 1) * formatted("(4F16.8)", 4, 0.0));
  add("ID.dat", node * formatted("(1X,7I4)", 7, 0));
  if (!stepping) return need;

  // The series of the step loop, each with its header.
  const int probe_values = s.noxwp + 1;
  add(file_name(s.ofile), formatted("(9A12)", 9, "") +
                              steps * formatted("(F8.4,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)", 9, 0.0));
  // The probe records, header included: noxwp+1 fields F15.5.
  add(file_name(s.npfile), (steps + 1) * (Bytes::extent(probe_values) * 15 + 1));
  add(file_name(s.efile), list_record("VARIABLES = \"X\",\"Y\",\"V1\",\"V2\",\"FRAMENO\",\"TI\"") +
                              snapshots * ncol * list_record(0.0, 0.0, 0.0));
  const Bytes zone = list_record("ZONE  N  = ", 0, "  E =", 0, "  F = FEPOINT", "  ET=TRIANGLE") +
                     node * node_record + element * element_record;
  add(file_name(s.vecfile), list_record("VARIABLES =  \"X\", \"Y\"") + snapshots * zone);
  add("XY_FEM.DAT", surface_snapshot_steps(s.ncycle) * (list_record("TIME=", 0.0) + ncol * node_record));
  add("FEMNODE.DAT", node * node_record);
  if (s.ncycle >= 2) add("FEMNODE.DAT.tmp", node * node_record);
  add("FEMELE.DAT", element * element_record);

  // The pressure files: the section points, the gauge record in records of
  // 30 values, the wave-maker face.
  const Bytes sections = Bytes::extent(s.nxmov >= 0 ? s.nxmov + 1LL : 0);
  add(file_name(s.pfile), steps * sections * Bytes::extent(s.nymov) *
                              formatted("(F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)", 8, 0.0));
  const long long per_gauge = s.platform == Platform::macos_records ? 4 : 3;
  const Bytes values = Bytes(1) + Bytes(static_cast<std::uint64_t>(per_gauge)) * Bytes::extent(s.nopress);
  const Bytes gauge_records = Bytes(values.value() / 30 + (values.value() % 30 != 0 ? 1 : 0));
  add(file_name(s.prfile), steps * (values * 15 + gauge_records));
  add(file_name(s.prefile), steps * (list_record("TIME = ", 0.0) +
                                     Bytes::extent(s.nz + 1LL) * formatted("(F15.5,F15.5,F15.5,F15.5,F15.5)", 5, 0.0)));

  // At the end: the continuation file.
  {
    const rt::FixedText<4> text;
    const bool abm = s.tmeth == "ABM";
    const Bytes header = list_record(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) +
                         list_record(0.0, 0.0, 0.0, 0.0) + list_record(text, " ", text);
    add(continuation_name(output_prefix(s.filename)), header + ncol * formatted(node_record_layout(abm), abm ? 12 : 5, 0.0));
  }
  return need;
}

}  // namespace qv
