// Time-derivative solve and pressure output; see phit_bvp.hpp.
#include "fieldsolver/phit_bvp.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "fieldsolver/lindata.hpp"
#include "fieldsolver/lsqdom_columns.hpp"
#include "fieldsolver/potential.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "simulation/fem_globalmodule.hpp"
#include "simulation/store_data.hpp"

namespace qv {

namespace {

// The three pressure files, open from step 1 to the end of the run.
struct PressureFiles {
  rt::OutFile field;   // pfile
  rt::OutFile gauges;  // prfile
  rt::OutFile paddle;  // prefile
};

PressureFiles& pressure_files() {
  static PressureFiles files;
  return files;
}

void connect(rt::OutFile& f, std::string_view name, bool first_step) {
  if (first_step) {
    if (f.is_open()) f.close();
    f.open(name, rt::OpenMode::replace);
  } else if (!f.is_open()) {
    f.open(name, rt::OpenMode::append);
  }
}

inline double pressure(double g, double y, double phit, double u, double v) {
  return -(g * y + phit + 0.5 * (u * u + v * v));
}

}  // namespace

void phit_bvp() {
  FemGlobalModule& s = fem_globalmodule();
  const int node = s.node;
  const double g = s.g;

  // 1. Dirichlet data from the dynamic free-surface condition.
  for (int k = 1; k <= s.nfps1; ++k) s.ptem(k) = -g * s.eta(k) - 0.5 * (s.v1(k) * s.v1(k) + s.v2(k) * s.v2(k));

  // 2. Solve for phi_t with the paddle acceleration as flux.
  Array1<double> phit(node);
  potential(node, s.element, s.nz, s.bcdof, s.ptem, s.nfps, s.elenod, s.coord, s.inpacc(s.t), s.nhbw, phit);

  // 3. Files.
  PressureFiles& files = pressure_files();
  const bool first = s.mcycle == 1;
  connect(files.field, s.pfile.trimmed(), first);
  connect(files.gauges, s.prfile.trimmed(), first);
  connect(files.paddle, s.prefile.trimmed(), first);

  // 4. Paddle-face time record.
  rt::list_write(files.paddle, "TIME = ", s.ti);

  // Points of the vertical output sections (steps 5 and 6).
  const double* xnod = s.coord.column(1).data();
  const double* ynod = s.coord.column(2).data();
  const int ns = s.nx + 1;
  const std::span<const double> xs(s.x.data(), static_cast<std::size_t>(ns));
  const auto surface = [&](const Array1<double>& f) { return std::span<const double>(f.data(), xs.size()); };
  const int nymov = s.nymov;
  const int nsec = s.nxmov >= 0 ? s.nxmov + 1 : 0;
  Array1<double> xsec(nymov), ysec(nymov), phitsec(nymov);
  Array2<double> velsec(nymov, 2), gradsec(nymov, 2);
  Array1<double> secx(nsec);
  Array2<double> secy(nymov, nsec);
  double X = s.xmov1;
  for (int sec = 0; sec <= s.nxmov; ++sec) {
    const SurfacePoint p = locate_on_surface(xs, X);
    s.ywp5 = surface_value(xs, surface(s.eta), p);
    s.ywp4 = surface_value(xs, surface(s.v1), p);
    s.ywp3 = surface_value(xs, surface(s.v2), p);
    const double etaX = s.ywp5;
    const double H = etaX + s.h;
    const double a = 0.0001 * H;
    secx(sec + 1) = X;
    if (nymov >= 1) secy(1, sec + 1) = -s.h;
    for (int m = 2; m <= nymov; ++m) {
      secy(m, sec + 1) = etaX - H * (1.0 - std::exp(a * (nymov - m) / (nymov - 1))) / (1.0 - std::exp(a));
    }
    if (s.nxmov > 0) X = X + (s.xmov2 - s.xmov1) / s.nxmov;
  }

  // 5. Velocity and gradient of phi_t.  They are read only at the nodes of
  // the elements that hold the section and gauge points (and the velocity on
  // the wave-maker face), so only those node columns are computed.
  Array2<double> velnod(node, 2), gradnod(node, 2);
  {
    const int nz1 = s.nz + 1;
    const bool tank = s.nx >= 1 && s.nz >= 1 && node == ns * nz1;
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
      for (int sec = 1; sec <= nsec; ++sec)
        for (int m = 1; m <= nymov; ++m) mark(secx(sec), secy(m, sec), true);
      for (int i = 1; i <= s.nopress; ++i) mark(s.xpress(i), s.ypress(i), false);
    }
    lsqdom_columns(s.nx, s.nz, node, s.pp, s.coord, s.inpvel(s.t), vel_cols, velnod);
    lsqdom_columns(s.nx, s.nz, node, phit, s.coord, s.inpacc(s.t), grad_cols, gradnod);
  }

  // 6. The section records.
  static const rt::Layout& Lfield = rt::Layout::get("(F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)");
  for (int sec = 1; sec <= nsec; ++sec) {
    const double Xs = secx(sec);
    for (int m = 1; m <= nymov; ++m) xsec(m) = Xs;
    for (int m = 1; m <= nymov; ++m) ysec(m) = secy(m, sec);
    lindata(node, nymov, xnod, ynod, velnod.data(), phit.data(), xsec.data(), ysec.data(), velsec.data(),
            phitsec.data(), s.elenod.data(), s.element);
    lindata(node, nymov, xnod, ynod, gradnod.data(), phit.data(), xsec.data(), ysec.data(), gradsec.data(),
            phitsec.data(), s.elenod.data(), s.element);
    for (int m = 1; m <= nymov; ++m) {
      const double u = velsec(m, 1), v = velsec(m, 2), y = ysec(m);
      rt::RecordWriter w(files.field.buffer(), Lfield);
      w.put(s.ti).put(Xs).put(y).put(pressure(g, y, phitsec(m), u, v)).put(u).put(v).put(gradsec(m, 1)).put(gradsec(m, 2));
      w.finish();
      files.field.commit();
    }
  }

  // 7. Pressure gauges.
  const int np = s.nopress;
  Array2<double> velpr(np, 2);
  Array1<double> phitpr(np);
#if defined(__APPLE__)
  Array1<double> phipr(np);
  Array2<double> velpp(np, 2);
  lindata(node, np, xnod, ynod, velnod.data(), s.pp.data(), s.xpress.data(), s.ypress.data(), velpp.data(),
          phipr.data(), s.elenod.data(), s.element);
#endif
  lindata(node, np, xnod, ynod, velnod.data(), phit.data(), s.xpress.data(), s.ypress.data(), velpr.data(),
          phitpr.data(), s.elenod.data(), s.element);
  for (int i = 1; i <= np; ++i) phitpr(i) = pressure(g, s.ypress(i), phitpr(i), velpr(i, 1), velpr(i, 2));
  {
    static const rt::Layout& Lgauge = rt::Layout::get("(30F15.5)");
    rt::RecordWriter w(files.gauges.buffer(), Lgauge);
    w.put(s.ti);
    for (int i = 1; i <= np; ++i) {
#if defined(__APPLE__)
      w.put(phipr(i));
#endif
      w.put(phitpr(i)).put(velpr(i, 1)).put(velpr(i, 2));
    }
    w.finish();
    files.gauges.commit();
  }

  // 8. Wave-maker face, bed to surface.
  static const rt::Layout& Lpaddle = rt::Layout::get("(F15.5,F15.5,F15.5,F15.5,F15.5)");
  for (int j = 1; j <= s.nz + 1; ++j) {
    const double x = s.coord(j, 1), y = s.coord(j, 2), u = velnod(j, 1), v = velnod(j, 2);
    rt::RecordWriter w(files.paddle.buffer(), Lpaddle);
    w.put(x).put(y).put(pressure(g, y, phit(j), u, v)).put(u).put(v);
    w.finish();
    files.paddle.commit();
  }
}

}  // namespace qv
