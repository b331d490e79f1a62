// Time-derivative solve and pressure output; see phit_bvp.hpp.
#include "fieldsolver/phit_bvp.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "fieldsolver/interpolate_on_surface.hpp"
#include "fieldsolver/lindata.hpp"
#include "fieldsolver/lsqdom_columns.hpp"
#include "fieldsolver/potential.hpp"
#include "model/fem_globalmodule.hpp"
#include "model/result_files.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"

namespace qv {

namespace {

inline double pressure(double g, double y, double phit, double u, double v) {
  return -(g * y + phit + 0.5 * (u * u + v * v));
}

// The points of the nxmov+1 vertical output sections: section sec stands at
// secx(sec), its point m at secy(m, sec), from the bed to the surface.
struct Sections {
  int count = 0;
  Array1<double> secx;
  Array2<double> secy;
};

// Steps the sections from xmov1 to xmov2 and spaces nymov points on each
// between the bed and the surface there.  The surface values at each
// section land in ywp5 (eta), ywp4 (v1) and ywp3 (v2), as scratch.
Sections section_points(FemGlobalModule& s) {
  const int ns = s.nx + 1;
  const std::span<const double> xs(s.x.data(), static_cast<std::size_t>(ns));
  const auto surface = [&](const Array1<double>& f) { return std::span<const double>(f.data(), xs.size()); };
  const int nymov = s.nymov;
  Sections sec;
  sec.count = s.nxmov >= 0 ? s.nxmov + 1 : 0;
  sec.secx.allocate(sec.count);
  sec.secy.allocate(nymov, sec.count);
  double X = s.xmov1;
  for (int k = 0; k <= s.nxmov; ++k) {
    const SurfacePoint p = locate_on_surface(xs, X);
    s.ywp5 = surface_value(xs, surface(s.eta), p);
    s.ywp4 = surface_value(xs, surface(s.v1), p);
    s.ywp3 = surface_value(xs, surface(s.v2), p);
    const double etaX = s.ywp5;
    const double H = etaX + s.h;
    const double a = 0.0001 * H;
    sec.secx(k + 1) = X;
    if (nymov >= 1) sec.secy(1, k + 1) = -s.h;
    for (int m = 2; m <= nymov; ++m) {
      sec.secy(m, k + 1) = etaX - H * (1.0 - std::exp(a * (nymov - m) / (nymov - 1))) / (1.0 - std::exp(a));
    }
    if (s.nxmov > 0) X = X + (s.xmov2 - s.xmov1) / s.nxmov;
  }
  return sec;
}

// The nodal velocity (gradient of pp) and the gradient of phi_t.  They are
// read only at the nodes of the elements that hold the section and gauge
// points (and the velocity on the wave-maker face), so only those node
// columns are computed; the values there are those of the whole-tank call.
void nodal_gradients(const FemGlobalModule& s, const Sections& sec, const Array1<double>& phit, Array2<double>& velnod,
                     Array2<double>& gradnod) {
  const int node = s.node;
  const int ns = s.nx + 1;
  const double* xnod = s.coord.column(1).data();
  const double* ynod = s.coord.column(2).data();
  const bool tank = s.nx >= 1 && s.nz >= 1 && node == ns * (s.nz + 1);
  // Without the tank's node columns, the whole mesh (which reports it).
  std::vector<bool> vel_cols(static_cast<std::size_t>(ns > 0 ? ns : 0), !tank);
  std::vector<bool> grad_cols = vel_cols;
  const bool located = tank && lindata_uses_locator(node, xnod, ynod, s.elenod.data(), s.element);
  const auto mark = [&](double xp, double yp, bool gradient) {
    int first, last;
    if (!lindata_columns(s.nx, s.nz, node, xnod, ynod, s.elenod.data(), s.element, located, xp, yp, first, last))
      return;
    for (int col = first; col <= last; ++col) {
      vel_cols[static_cast<std::size_t>(col - 1)] = true;
      if (gradient) grad_cols[static_cast<std::size_t>(col - 1)] = true;
    }
  };
  if (tank) {
    vel_cols[0] = true;  // the wave-maker face
    for (int k = 1; k <= sec.count; ++k)
      for (int m = 1; m <= s.nymov; ++m) mark(sec.secx(k), sec.secy(m, k), true);
    for (int i = 1; i <= s.nopress; ++i) mark(s.xpress(i), s.ypress(i), false);
  }
  lsqdom_columns(s.nx, s.nz, node, s.pp, s.coord, s.inpvel(s.t), vel_cols, velnod);
  lsqdom_columns(s.nx, s.nz, node, phit, s.coord, s.inpacc(s.t), grad_cols, gradnod);
}

// The field records: per section point ti, x, y, p, u, v and the gradient of
// phi_t.
void write_section_records(const FemGlobalModule& s, const Sections& sec, const Array1<double>& phit,
                           const Array2<double>& velnod, const Array2<double>& gradnod, rt::OutFile& field) {
  const int node = s.node;
  const int nymov = s.nymov;
  const double* xnod = s.coord.column(1).data();
  const double* ynod = s.coord.column(2).data();
  Array1<double> xsec(nymov), ysec(nymov), phitsec(nymov);
  Array2<double> velsec(nymov, 2), gradsec(nymov, 2);
  static const rt::Layout& L = rt::Layout::get("(F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)");
  for (int k = 1; k <= sec.count; ++k) {
    const double Xs = sec.secx(k);
    for (int m = 1; m <= nymov; ++m) xsec(m) = Xs;
    for (int m = 1; m <= nymov; ++m) ysec(m) = sec.secy(m, k);
    lindata(node, nymov, xnod, ynod, velnod.data(), phit.data(), xsec.data(), ysec.data(), velsec.data(),
            phitsec.data(), s.elenod.data(), s.element);
    lindata(node, nymov, xnod, ynod, gradnod.data(), phit.data(), xsec.data(), ysec.data(), gradsec.data(),
            phitsec.data(), s.elenod.data(), s.element);
    for (int m = 1; m <= nymov; ++m) {
      const double u = velsec(m, 1), v = velsec(m, 2), y = ysec(m);
      rt::RecordWriter w(field.buffer(), L);
      w.put(s.ti).put(Xs).put(y).put(pressure(s.g, y, phitsec(m), u, v)).put(u).put(v).put(gradsec(m, 1)).put(gradsec(m, 2));
      w.finish();
      field.commit();
    }
  }
}

// The pressure-gauge record: ti, then p, u, v of each gauge; the macOS
// records put the potential at the gauge before the three.
void write_gauge_record(const FemGlobalModule& s, const Array1<double>& phit, const Array2<double>& velnod,
                        rt::OutFile& gauges) {
  const int node = s.node;
  const int np = s.nopress;
  const double* xnod = s.coord.column(1).data();
  const double* ynod = s.coord.column(2).data();
  const bool with_potential = s.platform == Platform::macos_records;
  Array2<double> velpr(np, 2);
  Array1<double> phitpr(np);
  Array1<double> phipr(with_potential ? np : 0);
  if (with_potential) {
    Array2<double> velpp(np, 2);
    lindata(node, np, xnod, ynod, velnod.data(), s.pp.data(), s.xpress.data(), s.ypress.data(), velpp.data(),
            phipr.data(), s.elenod.data(), s.element);
  }
  lindata(node, np, xnod, ynod, velnod.data(), phit.data(), s.xpress.data(), s.ypress.data(), velpr.data(),
          phitpr.data(), s.elenod.data(), s.element);
  for (int i = 1; i <= np; ++i) phitpr(i) = pressure(s.g, s.ypress(i), phitpr(i), velpr(i, 1), velpr(i, 2));
  static const rt::Layout& L = rt::Layout::get("(30F15.5)");
  rt::RecordWriter w(gauges.buffer(), L);
  w.put(s.ti);
  for (int i = 1; i <= np; ++i) {
    if (with_potential) w.put(phipr(i));
    w.put(phitpr(i)).put(velpr(i, 1)).put(velpr(i, 2));
  }
  w.finish();
  gauges.commit();
}

// The wave-maker face, bed to surface: x, y, p, u, v of each node.
void write_paddle_records(const FemGlobalModule& s, const Array1<double>& phit, const Array2<double>& velnod,
                          rt::OutFile& paddle) {
  static const rt::Layout& L = rt::Layout::get("(F15.5,F15.5,F15.5,F15.5,F15.5)");
  for (int j = 1; j <= s.nz + 1; ++j) {
    const double x = s.coord(j, 1), y = s.coord(j, 2), u = velnod(j, 1), v = velnod(j, 2);
    rt::RecordWriter w(paddle.buffer(), L);
    w.put(x).put(y).put(pressure(s.g, y, phit(j), u, v)).put(u).put(v);
    w.finish();
    paddle.commit();
  }
}

}  // namespace

void phit_bvp() {
  FemGlobalModule& s = fem_globalmodule();
  const int node = s.node;

  // Dirichlet data from the dynamic free-surface condition, then phi_t with
  // the paddle acceleration as flux.
  for (int k = 1; k <= s.nfps1; ++k) s.ptem(k) = -s.g * s.eta(k) - 0.5 * (s.v1(k) * s.v1(k) + s.v2(k) * s.v2(k));
  Array1<double> phit(node);
  potential(node, s.element, s.nz, s.bcdof, s.ptem, s.nfps, s.elenod, s.coord, s.inpacc(s.t), s.nhbw, phit);

  ResultFiles& files = result_files();
  open_result_stream(files.field, s.pfile.trimmed(), s.mcycle);
  open_result_stream(files.pressure_gauges, s.prfile.trimmed(), s.mcycle);
  open_result_stream(files.paddle, s.prefile.trimmed(), s.mcycle);
  rt::list_write(files.paddle, "TIME = ", s.ti);

  const Sections sec = section_points(s);
  Array2<double> velnod(node, 2), gradnod(node, 2);
  nodal_gradients(s, sec, phit, velnod, gradnod);
  write_section_records(s, sec, phit, velnod, gradnod, files.field);
  write_gauge_record(s, phit, velnod, files.pressure_gauges);
  write_paddle_records(s, phit, velnod, files.paddle);
}

}  // namespace qv
