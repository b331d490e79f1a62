// Fixtures of the right-wall coupling tests: the Dirichlet lists that the
// coupled wall needs, the Adams-Bashforth storage, and a hand-made
// outer-model node file opened as unit 7.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "model/fem_globalmodule.hpp"
#include "model/result_files.hpp"
#include "runtime/files.hpp"
#include "support/testsupport.hpp"

namespace coupletest {

// Appends the nz+1 wall nodes of the last column to the Dirichlet lists, as
// the settings reader would with the Dirichlet coupling on: nfps = nx+nz+1,
// nfps1 = nx, entry nx+k of bcdof, fps and ptem the wall node at level k
// (bed 1 ... surface nz+1).  The potentials of the surface nodes 1 .. nx stay;
// the wall's surface node takes surface node nx+1's, the nodes below it
// `below`.
inline void append_wall_nodes(qv::FemGlobalModule& s, double below = 0.0) {
  const int nx = s.nx, nz = s.nz;
  const double wall_surface = s.fps(nx + 1);
  qv::Array1<double> fps = s.fps;
  s.nfps = nx + nz + 1;
  s.nfps1 = nx;
  s.bcdof.allocate(s.nfps);
  s.fps.allocate(s.nfps);
  s.ptem.allocate(s.nfps);
  for (int j = 1; j <= nx; ++j) {
    s.bcdof(j) = j * (nz + 1);
    s.fps(j) = fps(j);
  }
  for (int k = 1; k <= nz + 1; ++k) {
    s.bcdof(nx + k) = nx * (nz + 1) + k;
    s.fps(nx + k) = below;
  }
  s.fps(s.nfps) = wall_surface;
  s.dirch = "Y";
}

// The Adams-Bashforth storage of "ABM" and the coupling arrays, allocated as
// the settings reader leaves them (fnr, fntr 0).
inline void allocate_coupling(qv::FemGlobalModule& s) {
  qv::AbmStorage& abm = qv::abm_storage();
  s.tmeth = "ABM";
  const int n = s.nx + 1;
  for (qv::Array2<double>* h : {&abm.oldfps, &abm.oldv1, &abm.oldv2}) h->allocate(n, 3);
  for (qv::Array1<double>* a : {&abm.curps, &abm.ips, &abm.xco, &abm.yco}) a->allocate(n);
  for (qv::Array1<double>* a : {&s.boundx, &s.boundy, &s.boundphi}) a->allocate(s.nz + 1);
  s.fnr.allocate(s.nz);
  s.fntr.allocate(s.nz);
}

// One node record of five fields of 15 columns, each value right-aligned as
// written, the way the layout "(E15.5,E15.5,E15.5,E15.5,E15.5)" reads it.
inline std::string node_record(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (const std::string_view f : fields) line += std::string(15 - f.size(), ' ') + std::string(f);
  return line + "\n";
}

// Writes the node file into `dir` under the name ifile and opens it as unit 7.
inline void open_outer_nodes(const qvtest::ScratchDir& dir, qv::FemGlobalModule& s, const std::string& text,
                             const char* name = "outer.dat") {
  s.ifile = name;
  qvtest::write_file(dir.file(name), text);
  qv::result_files().outer_nodes = rt::InFile::open(s.ifile.trimmed());
}

}  // namespace coupletest
