// Per-step result files; see store_data.hpp.
#include "simulation/store_data.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <string>

#include "fieldsolver/interpolate_on_surface.hpp"
#include "model/fem_globalmodule.hpp"
#include "model/result_files.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "simulation/write_continuation.hpp"

namespace qv {

namespace {

// Free-format records "x y" of the nodes 1 ... node.  All nodes of a mesh
// column share one abscissa, so the field of an abscissa is formatted once
// and placed as a text while it repeats (a record of two fields never wraps,
// so it reads the same).
void write_node_records(rt::OutFile& f, const Array2<double>& coord, int node) {
  std::string& out = f.buffer();
  std::string xtext;
  double xlast = 0.0;
  bool have = false;
  for (int j = 1; j <= node; ++j) {
    const double x = coord(j, 1);
    if (!have || std::memcmp(&x, &xlast, sizeof x) != 0) {
      xtext.clear();
      rt::list_to(xtext, x);
      xtext.erase(0, 1);  // the record start
      xtext.pop_back();   // the record end
      xlast = x;
      have = true;
    }
    rt::ListWriter w(out);
    w.put(std::string_view(xtext)).put(coord(j, 2));
    w.end();
    f.commit();
  }
}

// Free-format records of the three node numbers of every element.
void write_element_records(rt::OutFile& f, const Array2<int>& elenod, int element) {
  for (int e = 1; e <= element; ++e) {
    rt::list_to(f.buffer(), elenod(e, 1), elenod(e, 2), elenod(e, 3));
    f.commit();
  }
}

// Layout of the probe records: noxwp+1 fields F15.5, the count written by
// (I2); at step 1 "( nnF15.5)", later "(nnF15.5) ".
std::string probe_layout(int noxwp, bool first_step) {
  std::string forstr = rt::format("(I2)", noxwp + 1);
  forstr.resize(2);
  std::string layout(first_step ? "( " : "(");
  layout.append(forstr);
  layout.append("F15.5)");
  if (!first_step) layout.push_back(' ');
  return layout;
}

bool surface_snapshot_step(int mcycle) {
  const int m = mcycle - 1;
  if (m <= 3000) return m % 50 == 0;
  return m % 25 == 0;
}

// The four series that stay open for the run; at step 1 their headers and
// the probe abscissae.
void open_step_files(const FemGlobalModule& s, ResultFiles& files) {
  open_result_stream(files.gauges, s.ofile.trimmed(), s.mcycle);
  open_result_stream(files.profiles, s.efile.trimmed(), s.mcycle);
  open_result_stream(files.mesh, s.vecfile.trimmed(), s.mcycle);
  open_result_stream(files.probes, s.npfile.trimmed(), s.mcycle);
  if (files.probe_layout == nullptr) files.probe_layout = &rt::Layout::get(probe_layout(s.noxwp, false));
  if (s.mcycle != 1) return;

  rt::list_write(files.mesh, "VARIABLES =  \"X\", \"Y\"");
  rt::list_write(files.profiles, "VARIABLES = \"X\",\"Y\",\"V1\",\"V2\",\"FRAMENO\",\"TI\"");
  rt::write(files.gauges, "(9A12)", " TIME   ", " WP1(paddle) ", " WP2 ", " WP3  ", " WP4  ", " WP5  ", " WP6  ",
            " WP7  ", " WP8(end) ");
  rt::RecordWriter w(files.probes.buffer(), rt::Layout::get(probe_layout(s.noxwp, true)));
  w.put(0.0);
  for (int i = 1; i <= s.noxwp; ++i) w.put(s.xwp(i));
  w.finish();
  files.probes.commit();
}

// The snapshot step after itec.  A schedule that runs out of the 32-bit range
// stays at its end, which no step reaches (ncycle is below half of it).
int next_snapshot_step(const int itec, const int itervec) {
  const long long next = static_cast<long long>(itec) + itervec;
  return static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX));
}

// A Tecplot zone of the latest mesh and the surface profile; itec moves on.
void write_snapshot(FemGlobalModule& s, ResultFiles& files) {
  rt::list_to(files.mesh.buffer(), "ZONE  N  = ", s.node, "  E =", s.element, "  F = FEPOINT", "  ET=TRIANGLE");
  files.mesh.commit();
  write_node_records(files.mesh, s.coord, s.node);
  write_element_records(files.mesh, s.elenod, s.element);
  std::string& prof = files.profiles.buffer();
  for (int j = 1; j <= s.nx + 1; ++j) {
    rt::list_to(prof, s.x(j), s.eta(j), s.ti);
    files.profiles.commit();
  }
  s.itec = next_snapshot_step(s.itec, s.itervec);
}

// "FEMNODE.DAT": the node coordinates of the latest mesh, rewritten through
// "FEMNODE.DAT.tmp" so that the previous copy stays whole until this one is.
void write_node_file(const FemGlobalModule& s) {
  rt::OutFile nodes;
  nodes.open("FEMNODE.DAT", rt::OpenMode::replace_at_close);
  write_node_records(nodes, s.coord, s.node);
  nodes.close();
}

// "FEMELE.DAT": the elements, once.
void write_element_file(const FemGlobalModule& s) {
  rt::OutFile elements;
  elements.open("FEMELE.DAT", rt::OpenMode::replace);
  write_element_records(elements, s.elenod, s.element);
  elements.close();
}

// "XY_FEM.DAT": created at step 1, appended to later; a snapshot of the
// surface at the snapshot steps.
void write_surface_snapshot(const FemGlobalModule& s) {
  rt::OutFile xyfem;
  xyfem.open("XY_FEM.DAT", s.mcycle == 1 ? rt::OpenMode::replace : rt::OpenMode::append);
  if (surface_snapshot_step(s.mcycle)) {
    rt::list_to(xyfem.buffer(), "TIME=", s.ti);
    for (int j = 1; j <= s.nx + 1; ++j) {
      rt::list_to(xyfem.buffer(), s.x(j), s.eta(j));
      xyfem.commit();
    }
    xyfem.commit();
  }
  xyfem.close();
}

std::span<const double> surface_of(const FemGlobalModule& s, const Array1<double>& f) {
  const int ns = s.nx + 1;
  return {f.data(), static_cast<std::size_t>(ns > 0 ? ns : 0)};
}

// The probes: elevation and velocities at each, and the elevations' record.
void write_probes(FemGlobalModule& s, ResultFiles& files) {
  const std::span<const double> xs = surface_of(s, s.x);
  for (int i = 1; i <= s.noxwp; ++i) {
    const SurfacePoint p = locate_on_surface(xs, s.xwp(i));
    s.ywp(i, 1) = surface_value(xs, surface_of(s, s.eta), p);
    s.ywp(i, 2) = surface_value(xs, surface_of(s, s.v1), p);
    s.ywp(i, 3) = surface_value(xs, surface_of(s, s.v2), p);
  }
  rt::RecordWriter w(files.probes.buffer(), *files.probe_layout);
  w.put(s.ti);
  for (int i = 1; i <= s.noxwp; ++i) w.put(s.ywp(i, 1));
  w.finish();
  files.probes.commit();
}

// The six fixed gauges between the wave maker and the right wall.
void write_gauges(FemGlobalModule& s, ResultFiles& files) {
  const std::span<const double> xs = surface_of(s, s.x);
  const std::span<const double> eta = surface_of(s, s.eta);
  const int ns = s.nx + 1;
  s.ywp0 = interpolate_on_surface(xs, eta, s.xwp0);
  s.ywp1 = interpolate_on_surface(xs, eta, s.xwp1);
  s.ywp2 = interpolate_on_surface(xs, eta, s.xwp2);
  s.ywp3 = interpolate_on_surface(xs, eta, s.xwp3);
  s.ywp4 = interpolate_on_surface(xs, eta, s.xwp4);
  s.ywp5 = interpolate_on_surface(xs, eta, s.xwp5);
  s.ywm = s.eta(1);
  s.ywend = s.eta(ns);
  static const rt::Layout& L = rt::Layout::get("(F8.4,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)");
  rt::RecordWriter w(files.gauges.buffer(), L);
  w.put(s.ti).put(s.eta(1)).put(s.ywp0).put(s.ywp1).put(s.ywp2).put(s.ywp3).put(s.ywp4).put(s.ywp5).put(s.eta(ns));
  w.finish();
  files.gauges.commit();
}

// The completion messages, the operator pause and the continuation file.
// Every result file still open is written out first: one that cannot take
// its last records ends the run with a fatal message before success is
// reported and before the continuation file replaces the previous one.
void finish_run() {
  rt::OutFile::flush_all_checked();
  rt::OutFile& con = rt::console();
  rt::list_write(con, "COLD START FILES ARE GENERATED IN .CON");
  rt::list_write(con, "SUCCESSFULLY COMPLETED THE SIMULATIONS!");
  rt::list_write(con, "JOB DONE - VERIFY MY OUTPUT FILES");
  con.flush();
  rt::pause_for_operator();
  write_continuation();
}

}  // namespace

void store_data() {
  FemGlobalModule& s = fem_globalmodule();
  ResultFiles& files = result_files();

  open_step_files(s, files);
  if (s.mcycle == s.itec || s.mcycle == s.ncycle) write_snapshot(s, files);
  write_node_file(s);
  if (s.mcycle == 1) write_element_file(s);
  write_surface_snapshot(s);
  write_probes(s, files);
  write_gauges(s, files);
  if (s.mcycle == s.ncycle) finish_run();
}

}  // namespace qv
