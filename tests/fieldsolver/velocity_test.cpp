// "FEM": the L2 projection of the potential's gradient, and velocitydom.
#include "fieldsolver/velocity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "fieldsolver/field_support.hpp"

namespace {

using qvtest::Array1;
using qvtest::Array2;
using qvtest::Field;
using qvtest::make_field;

// Surface velocities at the nx+1 columns: v1 horizontal, v2 vertical. The call takes v2 before v1,
// so keep that order when editing. The band width passed is nz + 3.
void fem(const Field& f, double ub, Array1<double>& v1, Array1<double>& v2) {
  const Array2<int> elenod = qvtest::structured_elenod(f.nx, f.nz);
  qv::velocity(f.nx, f.nz, f.node(), f.pp, f.coord, elenod, f.nz + 3, elenod.rows(), v2, v1, ub);
}

void fem_dom(const Field& f, double ub, Array1<double>& udom, Array1<double>& vdom) {
  const Array2<int> elenod = qvtest::structured_elenod(f.nx, f.nz);
  // Empty arrays fill the two places ahead of vdom and udom; only the nodal results are wanted
  // here.
  const Array1<double> unused;
  qv::velocitydom(f.nx, f.nz, f.node(), f.pp, f.coord, elenod, f.nz + 3, elenod.rows(), unused, unused, vdom,
                  udom, ub);
}

// Not a harmonic function, and its gradient does not match the prescribed end values. A correct
// value at an end therefore has to come from the prescription and not from the field.
double wiggly(double x, double y) { return std::sin(3.0 * x) * std::cosh(y) + x * x; }

TEST(VelocityFem, EndValuesExactWhateverThePotential) {
  for (const int nx : {1, 4}) {
    for (const int nz : {1, 2, 5}) {
      const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.0), wiggly);
      Array1<double> v1(nx + 1), v2(nx + 1);
      fem(f, 0.37, v1, v2);
      // Exact comparison is right here: the end values are prescribed, so the solve must return ub
      // and zero without rounding.
      EXPECT_EQ(v1(1), 0.37);
      EXPECT_EQ(v1(nx + 1), 0.0);
      for (int j = 1; j <= nx + 1; ++j) EXPECT_TRUE(std::isfinite(v2(j)));
    }
  }
}

TEST(VelocityFem, ConstantPotentialHasNoVelocity) {
  const Field f = make_field(5, 3, qvtest::distorted(5, 3, 0.1, 0.0), [](double, double) { return 2.5; });
  Array1<double> v1(6), v2(6), udom(f.node()), vdom(f.node());
  fem(f, 0.0, v1, v2);
  // The exact answer is zero, but the element sums of 2.5 times the shape gradients may leave
  // rounding residue, hence a bound instead of equality.
  EXPECT_LT(qvtest::max_abs(v1), 1e-14);
  EXPECT_LT(qvtest::max_abs(v2), 1e-14);
  fem_dom(f, 0.0, udom, vdom);
  EXPECT_LT(qvtest::max_abs(udom), 1e-14);
  EXPECT_LT(qvtest::max_abs(vdom), 1e-14);
}

TEST(VelocityFem, DomainTwinPrescribedValuesAndSurfaceAgreement) {
  const int nx = 4, nz = 3;
  const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.0), wiggly);
  Array1<double> udom(f.node()), vdom(f.node()), v1(nx + 1), v2(nx + 1);
  fem_dom(f, -0.6, udom, vdom);
  // Nodes are numbered up each column from the bed, so column j starts at (j - 1)(nz + 1) + 1.
  // With nz = 3 the bed nodes are 1, 5, 9, 13 and 17.
  for (int j = 1; j <= nx + 1; ++j) EXPECT_EQ(vdom((j - 1) * (nz + 1) + 1), 0.0);
  for (int k = 1; k <= nz + 1; ++k) {
    EXPECT_EQ(udom(k), -0.6);
    EXPECT_EQ(udom(nx * (nz + 1) + k), 0.0);
  }
  fem(f, -0.6, v1, v2);
  for (int j = 1; j <= nx + 1; ++j) {
    // Surface and domain results must be bit-equal, so a change to the arithmetic of one routine
    // has to be made in the other as well.
    EXPECT_EQ(v1(j), udom(f.top(j)));
    EXPECT_EQ(v2(j), vdom(f.top(j)));
  }
}

// The projection of an exactly linear field away from the prescribed nodes.
TEST(VelocityFem, StandingModeConverges) {
  // One full wave fits the tank, so the exact horizontal velocity, proportional to sin(kx),
  // vanishes at both walls, and the vertical one vanishes at the bed. The prescribed zeros thus
  // agree with the field and do not spoil convergence.
  const double l = 2.0, h = 0.5, k = 2.0 * std::numbers::pi / l;
  double prev_u = 1e9, prev_v = 1e9;
  for (const int level : {0, 1, 2}) {
    // The meshes are 8 x 4, 16 x 8 and 32 x 16, so both spacings halve from one level to the next.
    const int nx = 8 << level, nz = 4 << level;
    const Field f = make_field(nx, nz, qvtest::even_columns(nx, nz, l, h, [](double) { return 0.0; }),
                               [=](double x, double y) { return std::cosh(k * (y + h)) * std::cos(k * x); });
    Array1<double> v1(nx + 1), v2(nx + 1);
    fem(f, 0.0, v1, v2);
    double eu = 0.0, ev = 0.0;
    for (int j = 1; j <= nx + 1; ++j) {
      const double x = f.coord(f.top(j), 1);
      // At y = 0 the exact u is -k cosh(kh) sin(kx), so adding the positive term gives the error.
      // The exact v is k sinh(kh) cos(kx) and is subtracted.
      eu = std::fmax(eu, std::fabs(v1(j) + k * std::cosh(k * h) * std::sin(k * x)));
      ev = std::fmax(ev, std::fabs(v2(j) - k * std::sinh(k * h) * std::cos(k * x)));
    }
    // Halving the spacing must cut the largest error by more than 1.8, which is roughly first
    // order or better. The starting value 1e9 lets the first level pass.
    EXPECT_LT(eu, prev_u / 1.8) << nx;
    EXPECT_LT(ev, prev_v / 1.8) << nx;
    prev_u = eu;
    prev_v = ev;
  }
}

// The projection transcribed step by step from its description, with the
// elimination in its own form (factor over the negated pivot, added), into
// plain band arrays: both solves must agree to the last bit.
struct Literal {
  std::vector<double> u, v;  // 1-based
};

// Assembles one mass matrix and two right-hand sides, then solves for u and v with different
// prescribed nodes. Keep the order and grouping of the operations: the test compares the results
// bit for bit, and algebraically equal forms may round differently.
Literal literal_projection(const Field& f, double ub) {
  const int nx = f.nx, nz = f.nz, node = f.node(), w = nz + 3, nz1 = nz + 1;
  const Array2<int> elenod = qvtest::structured_elenod(nx, nz);
  std::vector<double> band(static_cast<size_t>(node) * w, 0.0), F1(node + 1, 0.0), F2(node + 1, 0.0);
  // Row i keeps its diagonal at k = 1 and matrix entry (i, q) at k = q - i + 1. For nz = 3, w is
  // 6, and entry (5, 7) sits at offset 4 * 6 + 2 = 26.
  auto B = [w](std::vector<double>& b, int i, int k) -> double& { return b[static_cast<size_t>(i - 1) * w + (k - 1)]; };
  for (int e = 1; e <= elenod.rows(); ++e) {
    double X[4], Y[4], T[4], a[4], b[4], c[4];
    int n[4];
    for (int i = 1; i <= 3; ++i) {
      n[i] = elenod(e, i);
      X[i] = f.coord(n[i], 1);
      Y[i] = f.coord(n[i], 2);
      T[i] = f.pp(n[i]);
    }
    const int ijk[3][3] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
    for (const auto& t : ijk) {
      a[t[0]] = X[t[1]] * Y[t[2]] - X[t[2]] * Y[t[1]];
      b[t[0]] = Y[t[1]] - Y[t[2]];
      c[t[0]] = X[t[2]] - X[t[1]];
    }
    // The three a terms add up to twice the signed area, which is positive when the nodes run
    // counter-clockwise.
    const double A = (a[1] + a[2] + a[3]) / 2.0;
    const double xb = (X[1] + X[2] + X[3]) / 3.0, yb = (Y[1] + Y[2] + Y[3]) / 3.0;
    double ME[4][4], FE1[4], FE2[4];
    for (int i = 1; i <= 3; ++i) {
      // In exact arithmetic this is 2A/3, because each shape function is 1/3 at the centroid. The
      // load terms below then reduce to b[j]/6 and c[j]/6 times T[j].
      const double si = a[i] + b[i] * xb + c[i] * yb;
      FE1[i] = 0.0;
      FE2[i] = 0.0;
      for (int j = 1; j <= 3; ++j) {
        ME[i][j] = i == j ? 2.0 * (A / 12.0) : A / 12.0;
        FE1[i] += b[j] * si / (4.0 * A) * T[j];
        FE2[i] += c[j] * si / (4.0 * A) * T[j];
      }
    }
    for (int i = 1; i <= 3; ++i) {
      F1[n[i]] += FE1[i];
      F2[n[i]] += FE2[i];
      // The matrix is symmetric, so only entries on or right of the diagonal are stored.
      for (int j = 1; j <= 3; ++j)
        if (n[j] >= n[i]) B(band, n[i], n[j] - n[i] + 1) += ME[i][j];
    }
  }
  // Matrix and right-hand side are taken by value because prescribing and eliminating overwrite
  // them; the second solve needs the assembled band intact.
  auto solve = [&](std::vector<double> m, std::vector<double> F, const std::vector<std::pair<int, double>>& list) {
    for (const auto& [mm, wv] : list) {
      // Moves the known value to the right-hand side of the rows above and clears the coupling.
      // The clearing also protects values set earlier: once node 1 is done, entry (1, 2) is zero,
      // so prescribing node 2 leaves F[1] alone.
      for (int r = std::max(1, mm - w + 1); r <= mm - 1; ++r) {
        F[r] -= B(m, r, mm - r + 1) * wv;
        B(m, r, mm - r + 1) = 0.0;
      }
      B(m, mm, 1) = 1.0;
      F[mm] = wv;
      // By symmetry, the stored row right of the diagonal also holds column mm of the rows below.
      for (int qq = mm + 1; qq <= std::min(node, mm + w - 1); ++qq) {
        F[qq] -= B(m, mm, qq - mm + 1) * wv;
        B(m, mm, qq - mm + 1) = 0.0;
      }
    }
    // Elimination without row exchanges, which keeps the fill inside the band. Each pivot must be
    // nonzero.
    for (int p = 1; p <= node - 1; ++p)
      for (int i = p + 1; i <= std::min(node, p + w - 1); ++i) {
        const double fac = B(m, p, i - p + 1) / (-B(m, p, 1));
        F[i] += fac * F[p];
        for (int qq = i; qq <= std::min(node, p + w - 1); ++qq) B(m, i, qq - i + 1) += fac * B(m, p, qq - p + 1);
      }
    F[node] /= B(m, node, 1);
    // Back substitution from the last node up; F[qq] already holds the solution for every qq > i.
    for (int i = node - 1; i >= 1; --i) {
      double sum = 0.0;
      for (int qq = i + 1; qq <= std::min(node, i + w - 1); ++qq) sum += B(m, i, qq - i + 1) * F[qq];
      F[i] = (F[i] - sum) / B(m, i, 1);
    }
    return F;
  };
  std::vector<std::pair<int, double>> vlist, ulist;
  // v is zero along the bed; u is ub on the first column and zero on the last.
  for (int j = 1; j <= nx + 1; ++j) vlist.push_back({(j - 1) * nz1 + 1, 0.0});
  for (int k = 1; k <= nz1; ++k) ulist.push_back({k, ub});
  for (int k = nx * nz1 + 1; k <= node; ++k) ulist.push_back({k, 0.0});
  return {solve(band, F1, ulist), solve(band, F2, vlist)};
}

TEST(VelocityFem, BitForBitTheWrittenArithmetic) {
  for (const auto& [nx, nz] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{6, 4}}) {
    const Field f = make_field(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.02), wiggly);
    const Literal lit = literal_projection(f, 0.43);
    Array1<double> udom(f.node()), vdom(f.node()), v1(nx + 1), v2(nx + 1);
    fem_dom(f, 0.43, udom, vdom);
    fem(f, 0.43, v1, v2);
    for (int n = 1; n <= f.node(); ++n) {
      EXPECT_EQ(udom(n), lit.u[n]) << nx << "x" << nz << " node " << n;
      EXPECT_EQ(vdom(n), lit.v[n]) << nx << "x" << nz << " node " << n;
    }
    for (int j = 1; j <= nx + 1; ++j) {
      EXPECT_EQ(v1(j), lit.u[f.top(j)]);
      EXPECT_EQ(v2(j), lit.v[f.top(j)]);
    }
  }
}

TEST(VelocityFem, DegenerateElementGivesNonFiniteWithoutCrash) {
  qvtest::Columns c = qvtest::even_columns(3, 2, 2.0, 0.5, [](double) { return 0.0; });
  // Columns 1 and 2 both lie at x = 0, giving abscissae 0, 0, 1, 2. The elements between them have
  // zero area, and the projection divides by the area.
  c.xcol = [](int j) { return j <= 2 ? 0.0 : (j - 2) * 1.0; };
  const Field f = make_field(3, 2, c, wiggly);
  Array1<double> v1(4), v2(4);
  fem(f, 0.0, v1, v2);
  bool nonfinite = false;
  for (int j = 1; j <= 4; ++j) nonfinite = nonfinite || !std::isfinite(v1(j)) || !std::isfinite(v2(j));
  EXPECT_TRUE(nonfinite);
}

}  // namespace
