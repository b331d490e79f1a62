// Outer-model coupling hook; see extra_dirchnewm.hpp.
#include "simulation/extra_dirchnewm.hpp"

#include <charconv>
#include <string>

#include "fieldsolver/column_stretching.hpp"
#include "model/fem_globalmodule.hpp"
#include "model/result_files.hpp"
#include "runtime/array.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"

namespace qv {

namespace {

constexpr const char* node_record = "(E15.5,E15.5,E15.5,E15.5,E15.5)";

std::string show(const double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// One record of the node file into the values given; with none, the record
// is skipped.
template <class... V>
void read_record(rt::InFile& in, const rt::Layout& layout, V&... values) {
  rt::RecordReader r(in, layout);
  (r.get(values), ...);
  r.finish();
}

[[noreturn]] void fail(const std::string& why) { rt::fatal("extra_dirchnewm: " + why); }

// An array of the coupling that holds fewer values than the variant reaches.
void require(const char* name, const int size, const int need) {
  if (size < need) {
    fail(std::string(name) + " holds " + std::to_string(size) + " values; the coupling needs " +
         std::to_string(need));
  }
}

// What both variants need: the node file, the Adams-Bashforth histories and
// the surface and wall arrays.
rt::InFile& prepare(const FemGlobalModule& s, const AbmStorage& abm) {
  rt::InFile& in = result_files().outer_nodes;
  if (in.name().empty()) fail("the outer-model node file (unit 7) is not open");
  if (!(s.tmeth == "ABM")) {
    fail("the coupling advances the wall node with the Adams-Bashforth history (abm_storage), which exists only "
         "with tmeth \"ABM\", not \"" + std::string(s.tmeth.trimmed()) + "\"");
  }
  const int n = s.nx + 1;
  for (const Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) {
    require("an abm_storage history", h->cols() == 3 ? h->rows() : 0, n);
  }
  require("curps", abm.curps.size(), n);
  require("x", s.x.size(), n);
  require("eta", s.eta.size(), n);
  require("v1", s.v1.size(), n);
  require("v2", s.v2.size(), n);
  require("boundx", s.boundx.size(), s.nz + 1);
  require("boundy", s.boundy.size(), s.nz + 1);
  require("boundphi", s.boundphi.size(), s.nz + 1);
  return in;
}

// dt/24 (55 f - 59 L3 + 37 L2 - 9 L1), L the history of node j.
double adams_bashforth(const double dt, const double f, const Array2<double>& L, const int j) {
  return (dt / 24.0) * (55.0 * f - 59.0 * L(j, 3) + 37.0 * L(j, 2) - 9.0 * L(j, 1));
}

// The wall column as prescribed-potential nodes, entries nfps1+1 .. nfps of
// the Dirichlet lists.
void dirichlet_variant(FemGlobalModule& s, AbmStorage& abm) {
  rt::InFile& in = prepare(s, abm);
  const int nz = s.nz;
  if (s.fnz < 1 || s.fnz > nz + 1) {
    fail("fnz = " + std::to_string(s.fnz) + " outer-model records per snapshot; the wall takes 1 to nz+1 = " +
         std::to_string(nz + 1));
  }
  if (s.nfps != s.nx + nz + 1 || s.nfps1 != s.nx) {
    fail("the Dirichlet variant needs the wall nodes after the surface nodes in the Dirichlet lists, nfps = nx+nz+1 = " +
         std::to_string(s.nx + nz + 1) + " and nfps1 = nx = " + std::to_string(s.nx) + ", not nfps = " +
         std::to_string(s.nfps) + " and nfps1 = " + std::to_string(s.nfps1));
  }
  require("fps", s.fps.size(), s.nfps);
  require("ptem", s.ptem.size(), s.nfps);

  // The snapshot: the header, then fnz records, each abscissa plus 9.5.
  const rt::Layout& layout = rt::Layout::get(node_record);
  read_record(in, layout);
  const int fnz = s.fnz;
  Array2<double> R(fnz, 4);
  for (int r = 1; r <= fnz; ++r) {
    read_record(in, layout, s.boundx(r), R(r, 1), R(r, 2), R(r, 3), R(r, 4));
    s.boundx(r) = s.boundx(r) + 9.5;
  }
  const int last_record = in.record();

  // The outer surface (the last record's ordinate) and the wall ordinates of
  // the column stretching between the bed and it.
  s.ywp1 = R(fnz, 1);
  const ColumnStretching column(s.ywp1, s.h, s.alpha, nz);
  for (int k = 1; k <= nz; ++k) s.boundy(k) = column(k);
  s.boundy(nz + 1) = s.ywp1;

  const int nfps = s.nfps;
  const int nfps1 = s.nfps1;
  if (!(s.ti >= 2.0)) {
    // Before time 2 the wall is not coupled yet: its potentials rest at 0.
    s.fps(nfps) = 0.0;
    for (int i = nfps1 + 1; i <= nfps - 1; ++i) {
      s.fps(i) = 0.0;
      s.ptem(i) = 0.0;
    }
    return;
  }

  // From time 2 on, the coupled wall.  The records at the wall nodes:
  // linear in the ordinate inside, the first and the last record at the
  // ends.
  Array1<double> u(nz + 1), v(nz + 1);
  for (int k = 2; k <= nz; ++k) {
    const double y = s.boundy(k);
    if (!(R(1, 1) <= y && y < R(fnz, 1))) {
      fail("wall node " + std::to_string(k) + " at ordinate " + show(y) + " lies outside the ordinates " +
           show(R(1, 1)) + " to " + show(R(fnz, 1)) + " of the outer model's records " +
           std::to_string(last_record - fnz + 1) + " to " + std::to_string(last_record) + " of \"" + in.name() +
           "\"");
    }
    int w = 2;
    while (!(R(w, 1) > y)) ++w;
    const double f = (R(w, 1) - y) / (R(w, 1) - R(w - 1, 1));
    u(k) = R(w, 3) - f * (R(w, 3) - R(w - 1, 3));
    s.boundphi(k) = R(w, 2) - f * (R(w, 2) - R(w - 1, 2));
    v(k) = R(w, 4) - f * (R(w, 4) - R(w - 1, 4));
  }
  u(1) = R(1, 3);
  v(1) = R(1, 4);
  s.boundphi(1) = R(1, 2);
  u(nz + 1) = R(fnz, 3);
  v(nz + 1) = R(fnz, 4);
  s.boundphi(nz + 1) = R(fnz, 2);

  // Bernoulli: the rate of the potential at each wall node.
  for (int k = 1; k <= nz + 1; ++k) {
    s.boundphi(k) = -s.boundphi(k) - 0.5 * (u(k) * u(k) + v(k) * v(k)) - s.g * s.boundy(k);
  }

  // The wall's surface node, surface node nfps1+1: moved with the outer
  // velocity, its potential advanced by Adams-Bashforth.
  const int j = nfps1 + 1;
  const double uj = u(nz + 1), vj = v(nz + 1);
  abm.curps(j) = s.boundphi(nz + 1) + uj * uj + vj * vj;
  s.v1(j) = uj;
  s.v2(j) = vj;
  s.x(j) = s.boundx(1) + uj * s.dt;
  s.eta(j) = s.boundy(nz + 1) + vj * s.dt;
  s.fps(nfps) = s.fps(nfps) + adams_bashforth(s.dt, abm.curps(j), abm.oldfps, j);
  s.ptem(nfps) = abm.curps(j);

  // The wall nodes below it: their potentials advanced by one Euler step.
  for (int k = 1; k <= nfps - nfps1 - 1; ++k) {
    s.ptem(nfps1 + k) = s.boundphi(k) + u(k) * u(k) + v(k) * v(k);
    s.fps(nfps1 + k) = s.fps(nfps1 + k) + s.dt * s.ptem(nfps1 + k);
  }
}

// The wall's surface node moved with the outer model, and the normal velocity
// of the wall segments.
void neumann_variant(FemGlobalModule& s, AbmStorage& abm) {
  rt::InFile& in = prepare(s, abm);
  const int nz = s.nz;
  const int j = s.nfps1;
  if (j < 1 || j > s.nx + 1) {
    fail("nfps1 = " + std::to_string(j) + " is no surface node (1 to nx+1 = " + std::to_string(s.nx + 1) + ")");
  }
  require("fps", s.fps.size(), j);
  require("ptem", s.ptem.size(), j);
  require("fnr", s.fnr.size(), nz);
  require("fntr", s.fntr.size(), nz);

  // The snapshot: the header, then nz+1 records from level nz+1 down to 1.
  const rt::Layout& layout = rt::Layout::get(node_record);
  read_record(in, layout);
  Array1<double> u(nz + 1), v(nz + 1);
  for (int k = nz + 1; k >= 1; --k) read_record(in, layout, s.boundx(k), s.boundy(k), s.boundphi(k), u(k), v(k));

  // Surface node nfps1, advanced by Adams-Bashforth.
  const double uj = u(1), vj = v(1);
  s.v1(j) = uj;
  s.x(j) = s.boundx(1) + adams_bashforth(s.dt, uj, abm.oldv1, j);
  s.v2(j) = vj;
  s.eta(j) = s.boundy(1) + adams_bashforth(s.dt, vj, abm.oldv2, j);
  abm.curps(j) = s.boundphi(1) + uj * uj + vj * vj;
  s.fps(j) = s.fps(j) + adams_bashforth(s.dt, abm.curps(j), abm.oldfps, j);
  s.ptem(j) = s.boundphi(1);

  // The normal velocity of each wall segment and its rate.
  for (int k = 1; k <= nz; ++k) {
    const double m = 0.5 * (u(k) + u(k + 1));
    s.fntr(k) = (m - s.fnr(k)) / s.dt;
    s.fnr(k) = m;
  }
}

}  // namespace

void extra_dirchnewm() {
  FemGlobalModule& s = fem_globalmodule();
  if (s.dirch == "Y") dirichlet_variant(s, abm_storage());
  if (s.neum == "Y") neumann_variant(s, abm_storage());
}

}  // namespace qv
