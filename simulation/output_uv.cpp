// Section velocity output; see output_uv.hpp.
#include "simulation/output_uv.hpp"

#include <span>

#include "fieldsolver/column_stretching.hpp"
#include "fieldsolver/interpolate_on_surface.hpp"
#include "fieldsolver/lindata.hpp"
#include "fieldsolver/velocitylsqdom.hpp"
#include "model/fem_globalmodule.hpp"
#include "model/result_files.hpp"
#include "runtime/fatal.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"

namespace qv {

namespace {

// "TIME=" ti, then x, y, u, v of each point.
void write_points(rt::OutFile& field, double ti, int npts, const Array1<double>& xp, const Array1<double>& yp,
                  const Array2<double>& velp) {
  // The layout is looked up on the first call only and reused for every later record.
  static const rt::Layout& L = rt::Layout::get("(E15.5,E15.5,E15.5,E15.5,E15.5)");
  rt::list_write(field, "TIME=", ti);
  for (int j = 1; j <= npts; ++j) {
    rt::RecordWriter w(field.buffer(), L);
    w.put(xp(j)).put(yp(j)).put(velp(j, 1)).put(velp(j, 2));
    w.finish();
    field.commit();
  }
}

void interpolate(const FemGlobalModule& s, const Array2<double>& vel, int npts, const Array1<double>& xp,
                 const Array1<double>& yp, Array2<double>& velp, Array1<double>& phip) {
  // The arrays go in as bare pointers without their lengths, so the callers must have checked that
  // the point arrays hold npts values.
  lindata(s.node, npts, s.coord.column(1).data(), s.coord.column(2).data(), vel.data(), s.pp.data(), xp.data(),
          yp.data(), velp.data(), phip.data(), s.elenod.data(), s.element);
}

void moving_points(FemGlobalModule& s, const Array2<double>& vel, rt::OutFile& field) {
  // A negative mnz counts as no points: the "TIME=" record is still written, but nothing follows
  // it and nothing moves.
  const int npts = s.mnz > 0 ? s.mnz : 0;
  if (s.mlpgx.size() < npts || s.mlpgy.size() < npts || s.mlpgphi.size() < npts)
    rt::fatal("output_uv: the moving points mlpgx, mlpgy, mlpgphi hold fewer than mnz values");
  Array2<double> velp(npts, 2);
  s.ierr = 0;
  interpolate(s, vel, npts, s.mlpgx, s.mlpgy, velp, s.mlpgphi);
  write_points(field, s.ti, npts, s.mlpgx, s.mlpgy, velp);
  // The move comes after the output, so each record pairs a velocity with the position where it
  // was interpolated. With x = 2.0, u = 0.5 and dt = 0.1 the record shows 2.0 and the point goes
  // on to 2.05.
  for (int j = 1; j <= npts; ++j) {
    s.mlpgx(j) = s.mlpgx(j) + velp(j, 1) * s.dt;
    s.mlpgy(j) = s.mlpgy(j) + velp(j, 2) * s.dt;
  }
}

void section(FemGlobalModule& s, const Array2<double>& vel, rt::OutFile& field) {
  const int npts = s.nz + 1;
  if (s.boundx.size() < npts || s.boundy.size() < npts || s.boundphi.size() < npts)
    rt::fatal("output_uv: the section arrays boundx, boundy, boundphi hold fewer than nz+1 values");
  Array2<double> velp(npts, 2);
  s.ierr = 0;

  // The surface at x = 0.
  const std::span<const double> xs(s.x.data(), static_cast<std::size_t>(s.nx + 1));
  const auto surface = [&xs](const Array1<double>& f) { return std::span<const double>(f.data(), xs.size()); };
  // The place on the surface is found once and serves all three fields, so elevation and
  // velocities belong to the same spot.
  const SurfacePoint p = locate_on_surface(xs, 0.0);
  // write_gauges in store_data.cpp stores gauge elevations in these same three fields, so the
  // section values last only until it next runs.
  s.ywp5 = surface_value(xs, surface(s.eta), p);
  s.ywp4 = surface_value(xs, surface(s.v1), p);
  s.ywp3 = surface_value(xs, surface(s.v2), p);

  // The points from the bed to that surface: ywp5 - D*(1 - exp(a*m/nz)) /
  // (1 - exp(a)) with D = h + ywp5, a = 0.0001*D, m = nz+1-k cells below the
  // surface, which is a mesh column over the depth h stretched by 0.0001.
  const ColumnStretching column(s.ywp5, s.h, 0.0001, s.nz);
  // k runs upwards from the bed. With h = 1 and ywp5 = 0.1, D is 1.1, so k = 1 gives 0.1 - 1.1 =
  // -1, the bed, and k = nz+1 gives 0.1, the surface.
  for (int k = 1; k <= npts; ++k) {
    s.boundx(k) = 0.0;
    s.boundy(k) = column(k);
  }
  interpolate(s, vel, npts, s.boundx, s.boundy, velp, s.boundphi);
  write_points(field, s.ti, npts, s.boundx, s.boundy, velp);
}

}  // namespace

void output_uv() {
  FemGlobalModule& s = fem_globalmodule();
  rt::OutFile& field = result_files().field;
  open_result_stream(field, s.pfile.trimmed(), s.mcycle);

  // The nodal velocities are rebuilt from pp on each call and shared by both modes through this
  // local array, whose rows follow the node numbers that elenod refers to.
  Array2<double> vel(s.node, 2);
  velocitylsqdom(s.nx, s.nz, s.node, s.pp, s.coord, s.inpvel(s.t), vel);
  if (s.extra4mlpg == "Y") {
    moving_points(s, vel, field);
  } else {
    section(s, vel, field);
  }
}

}  // namespace qv
