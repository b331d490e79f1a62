// Per-step result files; see store_data.hpp.
#include "simulation/store_data.hpp"

#include <cstring>
#include <string>
#include <utility>

#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "simulation/fem_globalmodule.hpp"
#include "simulation/write_continuation.hpp"

namespace qv {

SurfacePoint locate_on_surface(std::span<const double> xs, double xg) noexcept {
  SurfacePoint p;
  p.xg = xg;
  const int n = static_cast<int>(xs.size());
  int g = 1;
  while (g <= n && !(xs[static_cast<std::size_t>(g - 1)] > xg)) ++g;
  if (g == 1) {
    p.end = 1;          // left of the first node
  } else if (g > n) {
    p.end = n;          // at or beyond the last node (or not a number)
  } else {
    p.g = g;
  }
  return p;
}

double surface_value(std::span<const double> xs, std::span<const double> f, const SurfacePoint& p) noexcept {
  if (p.g == 0) return p.end >= 1 ? f[static_cast<std::size_t>(p.end - 1)] : 0.0;
  const std::size_t g = static_cast<std::size_t>(p.g - 1);
  return f[g] - (f[g] - f[g - 1]) * (xs[g] - p.xg) / (xs[g] - xs[g - 1]);
}

namespace {

// The result files that stay open from step 1 to the end of the run.
struct StepFiles {
  rt::OutFile gauges;    // ofile
  rt::OutFile profiles;  // efile
  rt::OutFile mesh;      // vecfile
  rt::OutFile probes;    // npfile
  const rt::Layout* probe_layout = nullptr;  // layout of the probe records after step 1
};

StepFiles& step_files() {
  static StepFiles files;
  return files;
}

void open_fresh(rt::OutFile& f, std::string_view name) {
  if (f.is_open()) f.close();
  f.open(name, rt::OpenMode::replace);
}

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

}  // namespace

void store_data() {
  FemGlobalModule& s = fem_globalmodule();
  StepFiles& files = step_files();
  const int mcycle = s.mcycle;
  const int ns = s.nx + 1;
  const std::span<const double> xs(s.x.data(), static_cast<std::size_t>(ns > 0 ? ns : 0));
  const auto surface = [&](const Array1<double>& f) {
    return std::span<const double>(f.data(), xs.size());
  };

  // 1. Files.
  rt::OutFile xyfem;
  if (mcycle == 1) {
    open_fresh(files.gauges, s.ofile.trimmed());
    open_fresh(files.profiles, s.efile.trimmed());
    open_fresh(files.mesh, s.vecfile.trimmed());
    xyfem.open("XY_FEM.DAT", rt::OpenMode::replace);
    open_fresh(files.probes, s.npfile.trimmed());

    rt::list_write(files.mesh, "VARIABLES =  \"X\", \"Y\"");
    rt::list_write(files.profiles, "VARIABLES = \"X\",\"Y\",\"V1\",\"V2\",\"FRAMENO\",\"TI\"");
    rt::write(files.gauges, "(9A12)", " TIME   ", " WP1(paddle) ", " WP2 ", " WP3  ", " WP4  ", " WP5  ", " WP6  ",
              " WP7  ", " WP8(end) ");

    // Probe layout: the count noxwp+1 in two digits.
    files.probe_layout = &rt::Layout::get(probe_layout(s.noxwp, false));
    rt::RecordWriter w(files.probes.buffer(), rt::Layout::get(probe_layout(s.noxwp, true)));
    w.put(0.0);
    for (int i = 1; i <= s.noxwp; ++i) w.put(s.xwp(i));
    w.finish();
    files.probes.commit();
  } else {
    // Open since step 1; a first call at a later step appends.
    for (auto [f, name] : {std::pair{&files.gauges, s.ofile.trimmed()}, std::pair{&files.profiles, s.efile.trimmed()},
                           std::pair{&files.mesh, s.vecfile.trimmed()}, std::pair{&files.probes, s.npfile.trimmed()}}) {
      if (!f->is_open()) f->open(name, rt::OpenMode::append);
    }
    if (files.probe_layout == nullptr) files.probe_layout = &rt::Layout::get(probe_layout(s.noxwp, false));
    xyfem.open("XY_FEM.DAT", rt::OpenMode::append);
  }

  // 2. Snapshot step: mesh zone and surface profile.
  if (mcycle == s.itec || mcycle == s.ncycle) {
    std::string& out = files.mesh.buffer();
    rt::list_to(out, "ZONE  N  = ", s.node, "  E =", s.element, "  F = FEPOINT", "  ET=TRIANGLE");
    files.mesh.commit();
    write_node_records(files.mesh, s.coord, s.node);
    for (int e = 1; e <= s.element; ++e) {
      rt::list_to(out, s.elenod(e, 1), s.elenod(e, 2), s.elenod(e, 3));
      files.mesh.commit();
    }
    files.mesh.commit();
    std::string& prof = files.profiles.buffer();
    for (int j = 1; j <= ns; ++j) {
      rt::list_to(prof, s.x(j), s.eta(j), s.ti);
      files.profiles.commit();
    }
    files.profiles.commit();
    s.itec = s.itec + s.itervec;
  }

  // 3. Node coordinates of the latest mesh.
  {
    rt::OutFile nodes;
    nodes.open("FEMNODE.DAT", rt::OpenMode::replace);
    write_node_records(nodes, s.coord, s.node);
    nodes.close();
  }

  // 4. Elements, once.
  if (mcycle == 1) {
    rt::OutFile elements;
    elements.open("FEMELE.DAT", rt::OpenMode::replace);
    for (int e = 1; e <= s.element; ++e) {
      rt::list_to(elements.buffer(), s.elenod(e, 1), s.elenod(e, 2), s.elenod(e, 3));
      elements.commit();
    }
    elements.close();
  }

  // 5. Surface snapshot.
  if (surface_snapshot_step(mcycle)) {
    rt::list_to(xyfem.buffer(), "TIME=", s.ti);
    for (int j = 1; j <= ns; ++j) {
      rt::list_to(xyfem.buffer(), s.x(j), s.eta(j));
      xyfem.commit();
    }
    xyfem.commit();
  }
  xyfem.close();

  // 6-7. Probes.
  for (int i = 1; i <= s.noxwp; ++i) {
    const SurfacePoint p = locate_on_surface(xs, s.xwp(i));
    s.ywp(i, 1) = surface_value(xs, surface(s.eta), p);
    s.ywp(i, 2) = surface_value(xs, surface(s.v1), p);
    s.ywp(i, 3) = surface_value(xs, surface(s.v2), p);
  }
  {
    rt::RecordWriter w(files.probes.buffer(), *files.probe_layout);
    w.put(s.ti);
    for (int i = 1; i <= s.noxwp; ++i) w.put(s.ywp(i, 1));
    w.finish();
    files.probes.commit();
  }

  // 8. Fixed gauges.
  const std::span<const double> eta = surface(s.eta);
  s.ywp0 = interpolate_on_surface(xs, eta, s.xwp0);
  s.ywp1 = interpolate_on_surface(xs, eta, s.xwp1);
  s.ywp2 = interpolate_on_surface(xs, eta, s.xwp2);
  s.ywp3 = interpolate_on_surface(xs, eta, s.xwp3);
  s.ywp4 = interpolate_on_surface(xs, eta, s.xwp4);
  s.ywp5 = interpolate_on_surface(xs, eta, s.xwp5);
  s.ywm = s.eta(1);
  s.ywend = s.eta(ns);
  {
    static const rt::Layout& L = rt::Layout::get("(F8.4,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)");
    rt::RecordWriter w(files.gauges.buffer(), L);
    w.put(s.ti).put(s.eta(1)).put(s.ywp0).put(s.ywp1).put(s.ywp2).put(s.ywp3).put(s.ywp4).put(s.ywp5).put(s.eta(ns));
    w.finish();
    files.gauges.commit();
  }

  // 9. End of the run.
  if (mcycle == s.ncycle) {
    rt::OutFile& con = rt::console();
    rt::list_write(con, "COLD START FILES ARE GENERATED IN .CON");
    rt::list_write(con, "SUCCESSFULLY COMPLETED THE SIMULATIONS!");
    rt::list_write(con, "JOB DONE - VERIFY MY OUTPUT FILES");
    con.flush();
    rt::pause_for_operator();
    write_continuation();
  }
}

}  // namespace qv
