// Hand-built tank meshes and model states for the field-solver tests.
//
// The node placement is written out here column by column, independently of
// the mesher; the connectivity and the tank state come from
// support/tank_state.hpp.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "runtime/array.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "model/fem_globalmodule.hpp"
#include "support/tank_state.hpp"

namespace qvtest {

using rt::Array1;
using rt::Array2;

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
// still surface, stretching alpha, ready for phi_bvp: connected, bcdof the
// surface nodes, one entry of paddle velocity q.
inline void setup_state(int nx, int nz, double l, double h, double alpha, const char* meth, double q = 0.0) {
  qv::FemGlobalModule& g = flat_tank(nx, nz, l, h, alpha);
  connect_tank(g);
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
