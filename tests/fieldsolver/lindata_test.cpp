// lindata: point location, interpolation, the fallback, and the tank locator
// against the full scan.
#include "fieldsolver/lindata.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fieldsolver/tank_support.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;

// A mesh with its fields as plain arrays (never the model state's, so the
// full scan runs).
struct Mesh {
  // Counts of cell columns and rows, nodes and elements: nn = (nx + 1) * (nz + 1) and nel = 2 * nx
  // * nz, since each cell is cut into two triangles.
  int nx, nz, nn, nel;
  // Column 1 holds x and column 2 holds y, stored one after the other, so coord.data() + nn is the
  // start of the y array that lindata takes separately.
  Array2<double> coord;
  Array2<int> elenod;
  Array1<double> snod;
  Array2<double> vnod;
};

// The three fields are affine, so linear interpolation on a triangle gives them back up to
// rounding, whatever the triangle's shape. An error in the element or the weights therefore shows
// without a reference solution.
double sfield(double x, double y) { return 2.0 * x - 3.0 * y + 1.0; }
double ufield(double x, double y) { return x + 0.5 * y; }
double vfield(double x, double y) { return -x + 4.0 * y - 2.0; }

// Nodes are numbered from 1, up each column from bed to surface. The nodal values are sampled from
// the affine fields at the final coordinates, so the fields match the distorted mesh too.
Mesh make_mesh(int nx, int nz, const qvtest::Columns& c) {
  Mesh m{nx, nz, (nx + 1) * (nz + 1), 2 * nx * nz, qvtest::column_coord(nx, nz, c), qvtest::structured_elenod(nx, nz),
         Array1<double>((nx + 1) * (nz + 1)), Array2<double>((nx + 1) * (nz + 1), 2)};
  for (int n = 1; n <= m.nn; ++n) {
    const double x = m.coord(n, 1), y = m.coord(n, 2);
    m.snod(n) = sfield(x, y);
    m.vnod(n, 1) = ufield(x, y);
    m.vnod(n, 2) = vfield(x, y);
  }
  return m;
}

// Dyadic grid: x = 0.5*(j-1), y = -1 + 0.25*(k-1); midpoints are exact.
Mesh dyadic(int nx, int nz) {
  // The spacings 0.5 and 0.25 are sums of powers of two. The fraction (k - 1) / nz is exact only
  // when nz is a power of two too, as with the 2 and 4 used here; nz = 3 would bring rounding into
  // the edge tests.
  qvtest::Columns c;
  c.xcol = [](int j) { return 0.5 * (j - 1); };
  c.ybed = [](int) { return -1.0; };
  c.ysurf = [nz](int) { return -1.0 + 0.25 * nz; };
  c.frac = [nz](int k, int) { return (k - 1.0) / nz; };
  return make_mesh(nx, nz, c);
}

// The sine shifts a column by at most a tenth of the mean spacing l / nx, so two neighbours
// approach each other by at most a fifth of it and the abscissae keep ascending. The bed rises by
// bed_rise in mid-tank and returns to about -h at both ends; the surface stays within 0.07 of
// zero.
qvtest::Columns wavy_columns(int nx, int nz, double l, double h, double bed_rise) {
  qvtest::Columns c;
  c.xcol = [nx, l](int j) {
    const double t = (j - 1.0) / nx;
    return l * t + 0.1 * l / nx * std::sin(7.0 * j);
  };
  c.ybed = [nx, h, bed_rise](int j) { return -h + bed_rise * std::fmax(0.0, std::sin(3.14159 * (j - 1.0) / nx)); };
  // The lambda holds its own copy of c.xcol, so it stays usable after c is returned by value.
  c.ysurf = [x = c.xcol](int j) { return 0.05 * std::sin(1.3 * x(j)) + 0.02 * std::cos(5.1 * x(j)); };
  // The exponent lies between 0.55 and 0.65 and varies by column, so layers are thinner toward the
  // surface and neighbouring columns do not line up. Bed and surface keep the fractions 0 and 1.
  c.frac = [nz](int k, int j) { return std::pow((k - 1.0) / nz, 0.6 + 0.05 * std::sin(j)); };
  return c;
}

// s has one value per point. v has all first components, then all second ones, so the second
// component of point i is v[npts + i].
struct Result {
  std::vector<double> s, v;
};

// Outputs start at -99 so that an entry lindata leaves unwritten cannot pass for a zero or an
// interpolated value. A negative nel stands for the mesh's own count, while 0 is handed on as a
// real request for no elements.
Result interpolate(const Mesh& m, const std::vector<double>& xp, const std::vector<double>& yp, int nel = -1) {
  const int npts = static_cast<int>(xp.size());
  Result r{std::vector<double>(npts, -99.0), std::vector<double>(2 * npts, -99.0)};
  qv::lindata(m.nn, npts, m.coord.data(), m.coord.data() + m.nn, m.vnod.data(), m.snod.data(), xp.data(), yp.data(),
              r.v.data(), r.s.data(), m.elenod.data(), nel < 0 ? m.nel : nel);
  return r;
}

// The last argument turns the locator off, so this is the answer of the full scan: the number of
// the lowest element holding the point, counted from 1.
int element_of(const Mesh& m, double x, double y) {
  return qv::lindata_element(m.nn, m.coord.data(), m.coord.data() + m.nn, m.elenod.data(), m.nel, x, y, false);
}

TEST(Lindata, LinearFieldsReproducedAtArbitraryPoints) {
  const Mesh m = make_mesh(6, 4, wavy_columns(6, 4, 3.0, 1.0, 0.0));
  std::mt19937 rng(7);
  // These ranges lie inside the mesh: its end columns are near 0.03 and 2.95, the bed is flat at
  // -1 and the surface is no lower than -0.07. A point outside would take an earlier point's
  // values and break the comparison.
  std::uniform_real_distribution<double> ux(0.1, 2.9), uy(-0.9, -0.1);
  std::vector<double> xp, yp;
  for (int i = 0; i < 300; ++i) {
    xp.push_back(ux(rng));
    yp.push_back(uy(rng));
  }
  const Result r = interpolate(m, xp, yp);
  for (size_t i = 0; i < xp.size(); ++i) {
    EXPECT_NEAR(r.s[i], sfield(xp[i], yp[i]), 1e-12);
    EXPECT_NEAR(r.v[i], ufield(xp[i], yp[i]), 1e-12);
    EXPECT_NEAR(r.v[xp.size() + i], vfield(xp[i], yp[i]), 1e-12);
  }
}

// A node is a corner of up to six triangles, and whichever of them is chosen must return the nodal
// value. The tolerance grows with the size of that value.
TEST(Lindata, NodeValueAtEveryNode) {
  const Mesh m = make_mesh(4, 3, wavy_columns(4, 3, 2.0, 1.0, 0.3));
  std::vector<double> xp, yp;
  for (int n = 1; n <= m.nn; ++n) {
    xp.push_back(m.coord(n, 1));
    yp.push_back(m.coord(n, 2));
  }
  const Result r = interpolate(m, xp, yp);
  for (int n = 1; n <= m.nn; ++n) EXPECT_NEAR(r.s[n - 1], m.snod(n), 1e-13 * (1 + std::fabs(m.snod(n)))) << n;
}

TEST(Lindata, LowestNumberedElementOnSharedEdgesAndNodes) {
  const int nx = 4, nz = 4, nz1 = nz + 1;
  const Mesh m = dyadic(nx, nz);
  // Cells count upward within a column, then column by column. Cell (2, 2) with nz = 4 is number 6
  // and owns elements 11 and 12: the odd one lies below the diagonal from lower left to upper
  // right, the even one above it.
  auto cell = [nz](int c, int r) { return (c - 1) * nz + r; };
  for (int c = 2; c <= nx; ++c) {
    for (int r = 2; r <= nz; ++r) {
      // For c = r = 2 this is node 7 at (0.5, -0.75). Cell (1, 1) touches it with both its
      // triangles, so the expected element is 1.
      const int n = (c - 1) * nz1 + r;  // interior node, lower left of cell (c, r)
      // Upper-right corner of cell (c-1, r-1): its odd element is the lowest.
      EXPECT_EQ(element_of(m, m.coord(n, 1), m.coord(n, 2)), 2 * cell(c - 1, r - 1) - 1);
      // For c = r = 2 the three points below give elements 11, 3 and 10. The right edge of a cell
      // belongs to its odd triangle and the top edge to its even one, which is why only the
      // horizontal case has no - 1.
      const double x0 = 0.5 * (c - 1), y0 = -1.0 + 0.25 * (r - 1);
      // Diagonal of cell (c, r): shared by both of its triangles.
      EXPECT_EQ(element_of(m, x0 + 0.25, y0 + 0.125), 2 * cell(c, r) - 1);
      // Vertical edge between cell columns c-1 and c.
      EXPECT_EQ(element_of(m, x0, y0 + 0.125), 2 * cell(c - 1, r) - 1);
      // Horizontal edge between rows r-1 and r.
      EXPECT_EQ(element_of(m, x0 + 0.25, y0), 2 * cell(c, r - 1));
    }
  }
}

TEST(Lindata, FallbackTable) {
  const Mesh m = dyadic(2, 2);  // x in [0, 1], y in [-1, -0.5]
  const double inside_x = 0.3, inside_y = -0.8, out_x = 0.3, out_y = 2.0;
  {  // first point outside: zeros; outside after inside: the inside values
    // With four points the second velocity component starts at v[4]. The last two points lie above
    // the tank and beyond its right end, and both must repeat point 1 exactly, hence the exact
    // comparisons.
    const Result r = interpolate(m, {out_x, inside_x, out_x, 5.0}, {out_y, inside_y, out_y, -0.7});
    EXPECT_EQ(r.s[0], 0.0);
    EXPECT_EQ(r.v[0], 0.0);
    EXPECT_EQ(r.v[4], 0.0);
    EXPECT_NEAR(r.s[1], sfield(inside_x, inside_y), 1e-13);
    for (const int i : {2, 3}) {
      EXPECT_EQ(r.s[i], r.s[1]);
      EXPECT_EQ(r.v[i], r.v[1]);
      EXPECT_EQ(r.v[4 + i], r.v[4 + 1]);
    }
  }
  {  // the fallback starts afresh with every call
    // An outside point alone must give zeros although the call before located a point: the
    // remembered values do not outlive a call.
    const Result r = interpolate(m, {out_x}, {out_y});
    EXPECT_EQ(r.s[0], 0.0);
    EXPECT_EQ(r.v[0], 0.0);
    EXPECT_EQ(r.v[1], 0.0);
  }
  {  // npts = 0 writes nothing
    double s = -99.0, v[2] = {-99.0, -99.0};
    qv::lindata(m.nn, 0, m.coord.data(), m.coord.data() + m.nn, m.vnod.data(), m.snod.data(), &inside_x, &inside_y,
                v, &s, m.elenod.data(), m.nel);
    EXPECT_EQ(s, -99.0);
    EXPECT_EQ(v[0], -99.0);
  }
  {  // no elements: zeros
    // With no element to search, no point is located and there is nothing to carry over, so the
    // zeros remain for both points.
    const Result r = interpolate(m, {inside_x, inside_x}, {inside_y, inside_y}, 0);
    for (const double s : r.s) EXPECT_EQ(s, 0.0);
    for (const double v : r.v) EXPECT_EQ(v, 0.0);
  }
  {  // NaN coordinates are outside
    // Comparisons with NaN are false, so the point must not be taken for one inside an element; it
    // repeats the values of the point before it.
    const Result r = interpolate(m, {inside_x, std::nan("")}, {inside_y, inside_y});
    EXPECT_EQ(r.s[1], r.s[0]);
  }
}

TEST(Lindata, PointsOnTheBoundaryWithinRoundingAreLocated) {
  const int nx = 9, nz = 3;
  const Mesh m = make_mesh(nx, nz, wavy_columns(nx, nz, 3.0, 1.0, 0.0));
  std::vector<double> xs(nx + 1), es(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    // Node j * (nz + 1) is the top of column j, so xs and es trace the surface polyline.
    xs[j - 1] = m.coord(j * (nz + 1), 1);
    es[j - 1] = m.coord(j * (nz + 1), 2);
  }
  int located = 0, total = 0;
  for (int i = 1; i <= nx; ++i) {
    for (int s = 1; s < 40; ++s) {
      const double x = xs[i - 1] + (xs[i] - xs[i - 1]) * s / 40.0;
      // The point is meant to lie on the surface edge, but rounding can put it a few units in the
      // last place above. A strict inside test would lose such points.
      const double eta = es[i - 1] + (es[i] - es[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
      ++total;
      // One call per point, so a miss gives zero and cannot hide behind an earlier point's value.
      // sfield is above 0.7 all along this surface, which makes zero a sure sign of the fallback.
      const Result r = interpolate(m, {x}, {eta});
      if (r.s[0] != 0.0 && std::fabs(r.s[0] - sfield(x, eta)) < 1e-12) ++located;
    }
  }
  EXPECT_EQ(located, total);
  // Clearly above the surface: the fallback.
  const Result r = interpolate(m, {1.0}, {0.2});
  EXPECT_EQ(r.s[0], 0.0);
}

// Below a raised bed and above the surface the points stay outside: the
// first takes zeros, a later one the values of the last located point.
TEST(Lindata, BelowARaisedBedIsOutside) {
  const int nx = 8, nz = 3;
  const Mesh m = make_mesh(nx, nz, wavy_columns(nx, nz, 3.0, 1.0, 0.4));
  // Column 5 of 9 stands in mid-tank, where the bed is raised by the full 0.4, to about -0.6.
  const int mid = nx / 2 + 1;
  const double xb = m.coord((mid - 1) * (nz + 1) + 1, 1), yb = m.coord((mid - 1) * (nz + 1) + 1, 2);
  ASSERT_GT(yb, -0.7);
  // The offset of 1e-9 below the bed is small but far above rounding, so the allowance for
  // boundary points must not reach it. The depth -0.95 is above the lowest bed of the tank yet
  // under the raised part here, so a test on the overall extent would not be enough.
  const Result r = interpolate(m, {xb, xb, xb, xb}, {yb - 1e-9, yb + 0.05, -0.95, 0.3});
  EXPECT_EQ(r.s[0], 0.0);
  EXPECT_EQ(r.v[0], 0.0);
  EXPECT_EQ(r.v[4], 0.0);
  EXPECT_NEAR(r.s[1], sfield(xb, yb + 0.05), 1e-12);
  for (const int i : {2, 3}) {
    EXPECT_EQ(r.s[i], r.s[1]);
    EXPECT_EQ(r.v[i], r.v[1]);
    EXPECT_EQ(r.v[4 + i], r.v[5]);
  }
}

// A triangle without area makes the interpolation weights divide by zero. s starts finite, so the
// check shows that a non-finite result was written and passed on.
TEST(Lindata, DegenerateElementGivesNonFiniteWithoutCrash) {
  Array2<double> coord(3, 2);
  coord(1, 1) = 0.0, coord(2, 1) = 1.0, coord(3, 1) = 2.0;  // collinear
  Array2<int> ien(1, 3);
  ien(1, 1) = 1, ien(1, 2) = 2, ien(1, 3) = 3;
  const double snod[3] = {1, 2, 3}, vnod[6] = {1, 2, 3, 4, 5, 6}, xp = 0.5, yp = 0.0;
  double s = 0, v[2] = {0, 0};
  qv::lindata(3, 1, coord.data(), coord.data() + 3, vnod, snod, &xp, &yp, v, &s, ien.data(), 1);
  EXPECT_FALSE(std::isfinite(s));
}

// ---- the locator on the model state's own mesh ---------------------------

class TankLocator : public testing::Test {
 protected:
  // setup_state provides the sizes and the element array; only the coordinates are replaced
  // afterwards. Take pointers into g.coord after this call, since the assignment may change its
  // storage.
  void install(int nx, int nz, const qvtest::Columns& c) {
    qvtest::setup_state(nx, nz, 3.0, 1.0, 1.0, "LSQ");
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    g.coord = qvtest::column_coord(nx, nz, c);
  }
  // Both searches run on the same global arrays and differ only in the locator flag, so a
  // difference in the result comes from the search itself.
  static int tank_element(double x, double y, bool locator) {
    const qv::FemGlobalModule& g = qv::fem_globalmodule();
    return qv::lindata_element(g.node, g.coord.data(), g.coord.data() + g.node, g.elenod.data(), g.element, x, y,
                               locator);
  }
  static void expect_same(double x, double y) {
    // Points may differ by a single bit, so a failure prints them in hexadecimal, from which they
    // can be reproduced exactly.
    EXPECT_EQ(tank_element(x, y, true), tank_element(x, y, false)) << std::hexfloat << x << " " << y;
  }
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(TankLocator, SameElementAsFullScan) {
  const struct {
    int nx, nz;
    double rise;
    bool packed;  // thin layers under the surface: long flat triangles
  } cases[] = {{1, 1, 0.0, false}, {1, 4, 0.0, false}, {7, 1, 0.3, false}, {12, 5, 0.0, false},
               {12, 5, 0.4, false}, {30, 3, 0.2, false}, {25, 10, 0.3, true}};
  std::mt19937 rng(11);
  for (const auto& tc : cases) {
    qvtest::Columns c = wavy_columns(tc.nx, tc.nz, 3.0, 1.0, tc.rise);
    // With nz = 10 the lowest layer takes 1 - 0.9^5, about 41 percent of the depth, and the top
    // one 0.1^5, or 0.001 percent.
    if (tc.packed) c.frac = [nz = tc.nz](int k, int) { return 1.0 - std::pow(1.0 - (k - 1.0) / nz, 5.0); };
    install(tc.nx, tc.nz, c);
    const qv::FemGlobalModule& g = qv::fem_globalmodule();
    // Without this check the comparisons could pass emptily, with the full scan compared to
    // itself.
    ASSERT_TRUE(qv::lindata_uses_locator(g.node, g.coord.data(), g.coord.data() + g.node, g.elenod.data(), g.element));
    const int nz1 = tc.nz + 1;
    std::uniform_real_distribution<double> ux(-0.2, 3.2), uy(-1.1, 0.2);
    for (int i = 0; i < 400; ++i) expect_same(ux(rng), uy(rng));
    for (int n = 1; n <= g.node; ++n) {
      const double x = g.coord(n, 1), y = g.coord(n, 2);
      expect_same(x, y);
      // One representable step off a node in each direction can change which triangles accept the
      // point, so the locator must share the scan's rounding behaviour and its choice of the
      // lowest number.
      for (const double dx : {-1.0, 1.0})
        for (const double dy : {-1.0, 1.0}) expect_same(std::nextafter(x, x + dx), std::nextafter(y, y + dy));
      expect_same(std::nextafter(x, -10.0), y);
      expect_same(std::nextafter(x, 10.0), y);
      expect_same(x, std::nextafter(y, -10.0));
      expect_same(x, std::nextafter(y, 10.0));
    }
    for (int e = 1; e <= g.element; ++e) {
      for (int a = 1; a <= 3; ++a) {
        // a % 3 + 1 runs 2, 3, 1, so the pairs are the three edges of the triangle. The midpoint
        // and its nearest neighbours test ties between the two elements of an edge.
        const int p = g.elenod(e, a), q = g.elenod(e, a % 3 + 1);
        const double x = 0.5 * (g.coord(p, 1) + g.coord(q, 1)), y = 0.5 * (g.coord(p, 2) + g.coord(q, 2));
        expect_same(x, y);
        expect_same(std::nextafter(x, 10.0), y);
        expect_same(std::nextafter(x, -10.0), y);
        expect_same(x, std::nextafter(y, 10.0));
        expect_same(x, std::nextafter(y, -10.0));
      }
    }
    // Section top points on the surface between the surface nodes.
    for (int j = 1; j <= tc.nx; ++j) {
      const double x0 = g.coord(j * nz1, 1), x1 = g.coord((j + 1) * nz1, 1);
      const double e0 = g.coord(j * nz1, 2), e1 = g.coord((j + 1) * nz1, 2);
      for (int s = 0; s <= 16; ++s) {
        const double x = x0 + (x1 - x0) * s / 16.0;
        expect_same(x, e0 + (e1 - e0) * (x - x0) / (x1 - x0));
      }
    }
    // Outside on every side.
    for (const double x : {-1.0, -1e-12, 3.0 + 1e-9, 4.0}) expect_same(x, -0.5);
    for (const double y : {-2.0, 1.0}) expect_same(1.5, y);
    // NaN and infinities have no place among the column abscissae, so a search by column could end
    // at an arbitrary one; the answer must still equal that of the scan.
    expect_same(std::nan(""), -0.5);
    expect_same(INFINITY, -0.5);
    expect_same(-INFINITY, INFINITY);
  }
}

TEST_F(TankLocator, OnlyTheModelStatesStructuredMesh) {
  install(6, 3, wavy_columns(6, 3, 3.0, 1.0, 0.0));
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  auto uses = [&g](const double* x, const int* ien, int nel) {
    return qv::lindata_uses_locator(g.node, x, x + g.node, ien, nel);
  };
  EXPECT_TRUE(uses(g.coord.data(), g.elenod.data(), g.element));
  // The copies hold equal values at other addresses. The locator must refuse them, because it goes
  // by the model state's own arrays and not by their contents.
  const Array2<double> coord = g.coord;
  const Array2<int> elenod = g.elenod;
  EXPECT_FALSE(uses(coord.data(), g.elenod.data(), g.element));
  EXPECT_FALSE(uses(g.coord.data(), elenod.data(), g.element));
  EXPECT_FALSE(uses(g.coord.data(), g.elenod.data(), g.element - 1));
  g.coord(5, 1) += 1e-9;  // a column that is not vertical
  EXPECT_FALSE(uses(g.coord.data(), g.elenod.data(), g.element));
  g.coord(5, 1) -= 1e-9;
  // With nz = 3 a column has four nodes, so nodes 9 to 12 take the abscissae of nodes 5 to 8 and
  // the cells between have no width.
  for (int k = 1; k <= 4; ++k) g.coord(4 * 2 + k, 1) = g.coord(4 + k, 1);  // columns 2 and 3 coincide
  EXPECT_FALSE(uses(g.coord.data(), g.elenod.data(), g.element));
}

TEST_F(TankLocator, LindataOnTheTankMatchesACopiedMesh) {
  const int nx = 20, nz = 4;
  install(nx, nz, wavy_columns(nx, nz, 3.0, 1.0, 0.5));
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  ASSERT_TRUE(qv::lindata_uses_locator(g.node, g.coord.data(), g.coord.data() + g.node, g.elenod.data(), g.element));
  Array1<double> snod(g.node);
  Array2<double> vnod(g.node, 2);
  for (int n = 1; n <= g.node; ++n) {
    // These values follow the node number and are not affine in x and y, so choosing another
    // triangle would generally change the result.
    snod(n) = std::sin(n * 0.37);
    vnod(n, 1) = std::cos(n * 0.11);
    vnod(n, 2) = n * 0.01;
  }
  std::vector<double> xp, yp;
  for (int i = 0; i < 200; ++i) {
    // x runs from -0.1 to 3.1, past both ends. 37 and 200 have no common factor, so y takes each
    // of its 200 levels once in scattered order, and located and outside points mix. The
    // carried-over values are thus compared too.
    xp.push_back(-0.1 + 3.2 * i / 199.0);
    yp.push_back(-1.0 + 1.1 * ((i * 37) % 200) / 199.0);
  }
  const int npts = static_cast<int>(xp.size());
  std::vector<double> s1(npts), v1(2 * npts), s2(npts), v2(2 * npts);
  qv::lindata(g.node, npts, g.coord.data(), g.coord.data() + g.node, vnod.data(), snod.data(), xp.data(), yp.data(),
              v1.data(), s1.data(), g.elenod.data(), g.element);
  // Copying moves the arrays to other addresses, which sends the second call through the full
  // scan.
  const Array2<double> coord = g.coord;
  const Array2<int> elenod = g.elenod;
  qv::lindata(g.node, npts, coord.data(), coord.data() + g.node, vnod.data(), snod.data(), xp.data(), yp.data(),
              v2.data(), s2.data(), elenod.data(), g.element);
  for (int i = 0; i < npts; ++i) {
    EXPECT_EQ(s1[i], s2[i]);
    EXPECT_EQ(v1[i], v2[i]);
    EXPECT_EQ(v1[npts + i], v2[npts + i]);
  }
}

}  // namespace
