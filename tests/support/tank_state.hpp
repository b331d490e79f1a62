// The model state of a flat tank, set by hand as the settings reader and the
// topology builder leave it, for the field-solver and step-loop tests and the
// benchmarks.
//
// The connectivity is written out here from the numbering of the tank
// (columns from the wave maker, bed to surface within a column, two triangles
// per cell with the diagonal from lower left to upper right), independently
// of the topology builder.
#pragma once

#include "model/fem_globalmodule.hpp"
#include "runtime/array.hpp"

namespace qvtest {

inline rt::Array2<int> structured_elenod(int nx, int nz) {
  rt::Array2<int> elenod(2 * nx * nz, 3);
  const int nz1 = nz + 1;
  int cell = 0;
  for (int c = 1; c <= nx; ++c) {
    for (int r = 1; r <= nz; ++r) {
      ++cell;
      const int a = (c - 1) * nz1 + r;
      elenod(2 * cell - 1, 1) = a;
      elenod(2 * cell - 1, 2) = a + nz1;
      elenod(2 * cell - 1, 3) = a + nz1 + 1;
      elenod(2 * cell, 1) = a;
      elenod(2 * cell, 2) = a + nz1 + 1;
      elenod(2 * cell, 3) = a + 1;
    }
  }
  return elenod;
}

// A fresh model state of nx x nz cells, length l, still-water depth h and
// stretching alpha over a flat bed (every breakpoint 10000, the down-slope
// case): the nx+1 surface nodes evenly spaced, still (eta = fps = 0), and
// the Dirichlet nodes of both solves; the surface, mesh and potential arrays
// allocated, the mesh neither placed nor connected.
inline qv::FemGlobalModule& flat_tank(int nx, int nz, double l, double h, double alpha) {
  qv::reset_model_state();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  s.nx = nx;
  s.nz = nz;
  s.node = (nx + 1) * (nz + 1);
  s.element = 2 * nx * nz;
  s.l = l;
  s.h = h;
  s.h0 = h;
  s.alpha = alpha;
  s.slopeab = s.slopebb = s.slopecb = s.slopedb = 10000.0;
  s.bedcase = qv::BedCase::down_slope;
  s.nfps = s.nfps1 = nx + 1;
  s.bcdof.allocate(s.nfps);
  for (int j = 1; j <= s.nfps; ++j) s.bcdof(j) = j * (nz + 1);
  for (rt::Array1<double>* a : {&s.x, &s.eta, &s.fps, &s.v1, &s.v2, &s.etax}) a->allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) s.x(j) = ((j - 1) * l) / nx;
  s.coord.allocate(s.node, 2);
  s.elenod.allocate(s.element, 3);
  s.pp.allocate(s.node);
  return s;
}

// The connectivity and half bandwidth that the topology builder gives the tank.
inline void connect_tank(qv::FemGlobalModule& s) {
  s.elenod = structured_elenod(s.nx, s.nz);
  s.nhbw = s.nz + 3;
}

}  // namespace qvtest
