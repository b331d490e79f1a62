// lindata: point location in a triangle mesh and linear interpolation.
#include "fieldsolver/lindata.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

#include "model/fem_globalmodule.hpp"

namespace qv {

void shapefn(const std::array<double, 3>& cox, const std::array<double, 3>& coy, const std::array<double, 3>& zi,
             const std::array<double, 3>& v1, const std::array<double, 3>& v2, const std::array<double, 2>& point,
             double& zval, double& v1val, double& v2val) {
  const double x1 = cox[0], x2 = cox[1], x3 = cox[2];
  const double y1 = coy[0], y2 = coy[1], y3 = coy[2];
  const double xp = point[0], yp = point[1];
  const double area = (x2 * (y3 - y1) + y2 * (x1 - x3) + (x3 * y1 - x1 * y3)) / 2.0;
  const double d = 2.0 * area;
  const double b1 = (x2 * y3 - x3 * y2 + (y2 - y3) * xp + (x3 - x2) * yp) / d;
  const double b2 = (x3 * y1 - x1 * y3 + (y3 - y1) * xp + (x1 - x3) * yp) / d;
  const double b3 = (x1 * y2 - x2 * y1 + (y1 - y2) * xp + (x2 - x1) * yp) / d;
  zval = b1 * zi[0] + b2 * zi[1] + b3 * zi[2];
  v1val = b1 * v1[0] + b2 * v1[1] + b3 * v1[2];
  v2val = b1 * v2[0] + b2 * v2[1] + b3 * v2[2];
}

namespace {

struct Mesh {
  int nn;
  const double* x;
  const double* y;
  const int* ien;
  int nel;
  // Node a (1..3) of element e (1..nel).
  int at(int e, int a) const noexcept { return ien[static_cast<long>(a - 1) * nel + (e - 1)]; }
};

// Loads the corners of element e; false when a node number lies outside the
// node arrays (such an element contains nothing).
bool corners(const Mesh& m, int e, int nd[3], double xs[3], double ys[3]) {
  for (int a = 0; a < 3; ++a) {
    nd[a] = m.at(e, a + 1);
    if (nd[a] < 1 || nd[a] > m.nn) return false;
    xs[a] = m.x[nd[a] - 1];
    ys[a] = m.y[nd[a] - 1];
  }
  return true;
}

// The three inclusive edge tests, in order; a NaN fails.
bool contains(const Mesh& m, int e, double xp, double yp) {
  int nd[3];
  double xs[3], ys[3];
  if (!corners(m, e, nd, xs, ys)) return false;
  const double x1 = xs[0], x2 = xs[1], x3 = xs[2];
  const double y1 = ys[0], y2 = ys[1], y3 = ys[2];
  if (!((xp - x1) * (y1 - y2) - (yp - y1) * (x1 - x2) >= 0.0)) return false;
  if (!((xp - x2) * (y2 - y3) - (yp - y2) * (x2 - x3) >= 0.0)) return false;
  return (xp - x3) * (y3 - y1) - (yp - y3) * (x3 - x1) >= 0.0;
}

// The same tests, each allowed to fall short by a few ulps of the coordinate
// scale times the edge length: catches points that lie on the mesh boundary
// but that rounding put just outside it.
bool contains_within_rounding(const Mesh& m, int e, double xp, double yp) {
  int nd[3];
  double xs[3], ys[3];
  if (!corners(m, e, nd, xs, ys)) return false;
  double scale = 0.0;
  for (int a = 0; a < 3; ++a) scale = std::max({scale, std::fabs(xs[a]), std::fabs(ys[a])});
  const double size = std::max(std::max({xs[0], xs[1], xs[2]}) - std::min({xs[0], xs[1], xs[2]}),
                               std::max({ys[0], ys[1], ys[2]}) - std::min({ys[0], ys[1], ys[2]}));
  const double tol = 8.0 * std::numeric_limits<double>::epsilon() * (scale + size);
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    const double xa = xs[a], ya = ys[a], xb = xs[b], yb = ys[b];
    const double len = std::max(std::fabs(xa - xb), std::fabs(ya - yb));
    if (!((xp - xa) * (ya - yb) - (yp - ya) * (xa - xb) >= -tol * len)) return false;
  }
  return true;
}

int full_scan(const Mesh& m, double xp, double yp) {
  for (int e = 1; e <= m.nel; ++e)
    if (contains(m, e, xp, yp)) return e;
  for (int e = 1; e <= m.nel; ++e)
    if (contains_within_rounding(m, e, xp, yp)) return e;
  return 0;
}

// Number of i with y[i+1] > y[i] (a NaN never rises), in four independent
// counts so that the comparisons overlap.
int count_rising(const double* y, int n) {
  int c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  int i = 0;
  for (; i + 4 < n; i += 4) {
    c0 += y[i + 1] > y[i];
    c1 += y[i + 2] > y[i + 1];
    c2 += y[i + 3] > y[i + 2];
    c3 += y[i + 4] > y[i + 3];
  }
  for (; i + 1 < n; ++i) c0 += y[i + 1] > y[i];
  return c0 + c1 + c2 + c3;
}

// Search restricted to the cell columns around a point's abscissa, valid for
// the structured tank mesh: vertical node columns at strictly increasing
// abscissae X(1..nx+1), cells numbered column by column, two triangles per
// cell.  An element of cell column c can pass the tests only for abscissae
// within rounding of [X(c), X(c+1)], so with every column much wider than the
// rounding the cell columns c-1 .. c+1 around the column c that holds the
// point contain every element the full scan could take, and scanning them in
// ascending order finds the same one.
class TankLocator {
 public:
  bool setup(const Mesh& m) {
    const FemGlobalModule& g = fem_globalmodule();
    nx_ = g.nx;
    nz_ = g.nz;
    if (nx_ < 1 || nz_ < 1) return false;
    const int nz1 = nz_ + 1;
    if (m.nn != g.node || m.nn != (nx_ + 1) * nz1 || m.nel != g.element || m.nel != 2 * nx_ * nz_) return false;
    if (g.coord.rows() != g.node || g.coord.cols() != 2 || g.elenod.rows() != g.element || g.elenod.cols() != 3)
      return false;
    if (m.x != g.coord.data() || m.y != g.coord.data() + g.node || m.ien != g.elenod.data()) return false;
    // The connectivity is the model state's own, which the topology builder
    // makes once per run for this grid and nothing changes afterwards; the
    // coordinates change with every solve and are checked here: vertical
    // columns at strictly increasing abscissae, each much wider than the
    // reach of rounding in the edge tests, with strictly rising nodes (so
    // every triangle is a proper counter-clockwise one; a flat or inverted
    // triangle can pass the tests far from its column).
    x_ = m.x;
    double scale = 0.0, narrowest = std::numeric_limits<double>::infinity();
    // Same abscissa bit for bit (the mesher copies it to the whole column).
    std::uint64_t skewed = 0;
    for (int j = 1; j <= nx_ + 1; ++j) {
      const double xj = column_x(j);
      const std::uint64_t xbits = std::bit_cast<std::uint64_t>(xj);
      const double* xs = m.x + (j - 1) * nz1;
      for (int k = 0; k < nz1; ++k) skewed |= std::bit_cast<std::uint64_t>(xs[k]) ^ xbits;
      const double* ys = m.y + (j - 1) * nz1;
      const double extent = std::fabs(xj) + std::fabs(ys[0]) + std::fabs(ys[nz1 - 1]);
      scale = extent > scale ? extent : scale;
      if (j > 1) {
        const double w = xj - column_x(j - 1);
        if (!(w > 0.0)) return false;
        narrowest = w < narrowest ? w : narrowest;
      }
    }
    if (skewed != 0 || !std::isfinite(scale)) return false;
    // Rising nodes: of all consecutive node pairs, every pair within a column
    // rises (a NaN does not), whatever the pairs across columns do.
    int rising = count_rising(m.y, m.nn);
    for (int j = 1; j <= nx_; ++j) rising -= m.y[j * nz1] > m.y[j * nz1 - 1];
    if (rising != (nx_ + 1) * nz_) return false;
    return narrowest > 1e-6 * scale;
  }

  int find(const Mesh& m, double xp, double yp) const {
    if (std::isnan(xp) || std::isnan(yp)) return 0;
    const int c = tank_cell_column(x_, nx_, nz_ + 1, xp);
    const int first = 2 * nz_ * (std::max(c - 1, 1) - 1) + 1;
    const int last = 2 * nz_ * std::min(c + 1, nx_);
    for (int e = first; e <= last; ++e)
      if (contains(m, e, xp, yp)) return e;
    for (int e = first; e <= last; ++e)
      if (contains_within_rounding(m, e, xp, yp)) return e;
    return 0;
  }

 private:
  double column_x(int j) const noexcept { return x_[j * (nz_ + 1) - 1]; }
  int nx_ = 0, nz_ = 0;
  const double* x_ = nullptr;
};

}  // namespace

int lindata_element(int nn, const double* xnod, const double* ynod, const int* ien, int nel, double xp, double yp,
                    bool use_locator) {
  const Mesh m{nn, xnod, ynod, ien, nel};
  TankLocator locator;
  if (use_locator && locator.setup(m)) return locator.find(m, xp, yp);
  return full_scan(m, xp, yp);
}

bool lindata_uses_locator(int nn, const double* xnod, const double* ynod, const int* ien, int nel) {
  TankLocator locator;
  return nel > 0 && locator.setup(Mesh{nn, xnod, ynod, ien, nel});
}

void lindata(int nn, int npts, const double* xnod, const double* ynod, const double* vnod, const double* snod,
             const double* xpt, const double* ypt, double* vpt, double* spt, const int* ien, int nel) {
  if (npts <= 0) return;
  const Mesh m{nn, xnod, ynod, ien, nel};
  TankLocator locator;
  const bool tank = nel > 0 && locator.setup(m);
  double zval = 0.0, v1val = 0.0, v2val = 0.0;
  for (int i = 0; i < npts; ++i) {
    const double xp = xpt[i], yp = ypt[i];
    const int e = nel <= 0 ? 0 : tank ? locator.find(m, xp, yp) : full_scan(m, xp, yp);
    if (e > 0) {
      std::array<double, 3> cox, coy, zi, c1, c2;
      for (int a = 0; a < 3; ++a) {
        const int n = m.at(e, a + 1);
        cox[a] = xnod[n - 1];
        coy[a] = ynod[n - 1];
        zi[a] = snod[n - 1];
        c1[a] = vnod[n - 1];
        c2[a] = vnod[static_cast<long>(nn) + n - 1];
      }
      shapefn(cox, coy, zi, c1, c2, {xp, yp}, zval, v1val, v2val);
    }
    spt[i] = zval;
    vpt[i] = v1val;
    vpt[static_cast<long>(npts) + i] = v2val;
  }
}

int tank_cell_column(const double* xnod, int nx, int nz1, double xp) {
  const auto column_x = [&](int j) { return xnod[static_cast<std::ptrdiff_t>(j) * nz1 - 1]; };
  int lo = 1, hi = nx + 1;  // X(lo) <= xp < X(hi) once inside
  if (xp < column_x(1)) {
    hi = 2;
  } else if (xp >= column_x(nx + 1)) {
    lo = nx;
  } else {
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      if (column_x(mid) <= xp) lo = mid;
      else hi = mid;
    }
  }
  return std::min(std::max(lo, 1), nx);
}

}  // namespace qv
