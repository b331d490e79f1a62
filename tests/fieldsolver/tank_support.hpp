// Hand-built tank meshes and model states for the field-solver tests.
//
// The connectivity and the node placement are written out here from the
// numbering of the tank (columns from the wave maker, bed to surface within a
// column, two triangles per cell with the diagonal from lower left to upper
// right), independently of the topology builder and the mesher.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "runtime/array.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "model/fem_globalmodule.hpp"

namespace qvtest {

using rt::Array1;
using rt::Array2;

inline Array2<int> structured_elenod(int nx, int nz) {
  Array2<int> elenod(2 * nx * nz, 3);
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

// A column mesh: abscissa xcol(j) for column j = 1..nx+1, bed ybed(j),
// surface ysurf(j), the interior nodes at fractions frac(k, j) (0 at the bed,
// 1 at the surface) of the column height.
struct Columns {
  std::function<double(int)> xcol;
  std::function<double(int)> ybed;
  std::function<double(int)> ysurf;
  std::function<double(int, int)> frac;  // (k, j), k = 1..nz+1
};

inline Array2<double> column_coord(int nx, int nz, const Columns& c) {
  const int nz1 = nz + 1;
  Array2<double> coord((nx + 1) * nz1, 2);
  for (int j = 1; j <= nx + 1; ++j) {
    const double yb = c.ybed(j), ys = c.ysurf(j);
    for (int k = 1; k <= nz1; ++k) {
      const int n = (j - 1) * nz1 + k;
      coord(n, 1) = c.xcol(j);
      if (k == 1) coord(n, 2) = yb;
      else if (k == nz1) coord(n, 2) = ys;
      else coord(n, 2) = yb + c.frac(k, j) * (ys - yb);
    }
  }
  return coord;
}

inline double uniform_frac(int k, int nz) { return static_cast<double>(k - 1) / nz; }

// Evenly spaced columns over [0, l], flat bed at -h, surface eta(x).
inline Columns even_columns(int nx, int nz, double l, double h, std::function<double(double)> eta,
                            std::function<double(int, int)> frac = {}) {
  Columns c;
  c.xcol = [=](int j) { return (j - 1) * l / nx; };
  c.ybed = [=](int) { return -h; };
  c.ysurf = [=](int j) { return eta((j - 1) * l / nx); };
  c.frac = frac ? frac : std::function<double(int, int)>([=](int k, int) { return uniform_frac(k, nz); });
  return c;
}

// The model state of a tank of nx x nz cells, length l, depth h, flat bed,
// still surface, stretching alpha, ready for phi_bvp: connectivity built by
// hand, bcdof the surface nodes, one entry of paddle velocity q.
inline void setup_state(int nx, int nz, double l, double h, double alpha, const char* meth, double q = 0.0) {
  qv::reset_model_state();
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  g.nx = nx;
  g.nz = nz;
  g.node = (nx + 1) * (nz + 1);
  g.element = 2 * nx * nz;
  g.nhbw = nz + 3;
  g.l = l;
  g.h = h;
  g.h0 = h;
  g.alpha = alpha;
  g.slopeab = g.slopebb = g.slopecb = g.slopedb = 10000.0;
  g.bedcase = qv::BedCase::down_slope;
  g.nfps = g.nfps1 = nx + 1;
  g.bcdof.allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) g.bcdof(j) = j * (nz + 1);
  g.x.allocate(nx + 1);
  g.eta.allocate(nx + 1);
  g.fps.allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) g.x(j) = ((j - 1) * l) / nx;
  g.coord.allocate(g.node, 2);
  g.elenod = structured_elenod(nx, nz);
  g.pp.allocate(g.node);
  g.v1.allocate(nx + 1);
  g.v2.allocate(nx + 1);
  g.etax.allocate(nx + 1);
  g.inpvel.allocate(1);
  g.inpvel(1) = q;
  g.t = 1;
  g.meth = meth;
}

inline double max_abs(const Array1<double>& a) {
  double m = 0.0;
  for (int i = 1; i <= a.size(); ++i) m = std::fmax(m, std::fabs(a(i)));
  return m;
}

// Flushes the console so that captured standard output is complete.
inline void flush_console() { rt::console().flush(); }

}  // namespace qvtest
