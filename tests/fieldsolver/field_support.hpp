// Nodal fields on hand-built column meshes for the velocity-method tests.
#pragma once

#include <cmath>

#include "fieldsolver/tank_support.hpp"

namespace qvtest {

struct Field {
  int nx, nz;
  Array2<double> coord;
  Array1<double> pp;
  int node() const { return pp.size(); }
  int top(int j) const { return j * (nz + 1); }
};

template <class F>
Field make_field(int nx, int nz, const Columns& c, F phi) {
  Field f{nx, nz, column_coord(nx, nz, c), Array1<double>((nx + 1) * (nz + 1))};
  for (int n = 1; n <= f.pp.size(); ++n) f.pp(n) = phi(f.coord(n, 1), f.coord(n, 2));
  return f;
}

// Unevenly spaced columns over about [0, 3], a sloping bed, surface
// y = s*x + y0, interior nodes unevenly packed and different in each column.
inline Columns distorted(int nx, int nz, double s, double y0) {
  Columns c;
  c.xcol = [nx](int j) {
    const double t = (j - 1.0) / nx;
    return 3.0 * t + 0.2 * std::sin(5.0 * t) * t * (1 - t);
  };
  c.ybed = [](int j) { return -1.0 - 0.05 * j; };
  c.ysurf = [x = c.xcol, s, y0](int j) { return s * x(j) + y0; };
  c.frac = [nz](int k, int j) { return std::pow((k - 1.0) / nz, 0.7 + 0.02 * j); };
  return c;
}

struct SurfaceOut {
  Array1<double> v1, v2, etax;
  explicit SurfaceOut(int nx) : v1(nx + 1), v2(nx + 1), etax(nx + 1) {}
};

}  // namespace qvtest
