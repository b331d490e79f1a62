// The Laplace solve against exact harmonic potentials and a dense LAPACK
// solve of the same problem.
#include "fieldsolver/potential.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <regex>
#include <vector>

#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/tank_support.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace {

using qvtest::Array1;
using qvtest::Array2;

struct Problem {
  int nx, nz, node, element, nhbw;
  Array2<double> coord;
  Array2<int> elenod;
  Array1<int> bcdof;
  Array1<double> values;
};

Problem make_problem(int nx, int nz, const qvtest::Columns& cols) {
  Problem p{nx, nz, (nx + 1) * (nz + 1), 2 * nx * nz, nz + 3, qvtest::column_coord(nx, nz, cols),
            qvtest::structured_elenod(nx, nz), Array1<int>(nx + 1), Array1<double>(nx + 1)};
  for (int j = 1; j <= nx + 1; ++j) p.bcdof(j) = j * (nz + 1);
  return p;
}

template <class F>
void prescribe(Problem& p, F exact) {
  for (int j = 1; j <= p.nx + 1; ++j) {
    const int n = p.bcdof(j);
    p.values(j) = exact(p.coord(n, 1), p.coord(n, 2));
  }
}

Array1<double> solve(const Problem& p, double q) {
  Array1<double> result(p.node);
  qv::potential(p.node, p.element, p.nz, p.bcdof, p.values, p.nx + 1, p.elenod, p.coord, q, p.nhbw, result);
  return result;
}

template <class F>
double max_error(const Problem& p, const Array1<double>& r, F exact) {
  double e = 0.0;
  for (int n = 1; n <= p.node; ++n) e = std::fmax(e, std::fabs(r(n) - exact(p.coord(n, 1), p.coord(n, 2))));
  return e;
}

// Whether a and b hold the same bits at every node (0.0 and -0.0 differ).
::testing::AssertionResult same_bits(const Array1<double>& a, const Array1<double>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (int n = 1; n <= a.size(); ++n) {
    if (std::memcmp(&a(n), &b(n), sizeof(double)) != 0)
      return ::testing::AssertionFailure() << "node " << n << ": " << std::hexfloat << a(n) << " and " << b(n);
  }
  return ::testing::AssertionSuccess();
}

// Gently distorted interior nodes.
double jitter_frac(int k, int j, int nz) {
  return (k - 1 + 0.3 * std::sin(1.7 * k + 2.3 * j)) / nz;
}

constexpr double kL = 2.0, kH = 0.5;
double wavy(double x) { return 0.08 * std::cos(std::numbers::pi * x / kL) + 0.03 * std::sin(3.0 * x); }

TEST(Potential, ConstantOnDistortedSlopingMesh) {
  const int nx = 7, nz = 5;
  qvtest::Columns c = qvtest::even_columns(nx, nz, kL, kH, wavy, [](int k, int j) { return jitter_frac(k, j, 5); });
  c.ybed = [](int j) { return -kH + 0.2 * (j - 1) / 7.0; };
  Problem p = make_problem(nx, nz, c);
  prescribe(p, [](double, double) { return 1.25; });
  const Array1<double> r = solve(p, 0.0);
  for (int n = 1; n <= p.node; ++n) EXPECT_NEAR(r(n), 1.25, 1e-13) << n;
}

TEST(Potential, ZeroDataGiveZero) {
  Problem p = make_problem(4, 3, qvtest::even_columns(4, 3, kL, kH, wavy));
  const Array1<double> r = solve(p, 0.0);
  EXPECT_EQ(qvtest::max_abs(r), 0.0);
}

// phi = (q/(2l))((y+h)^2 - (x-l)^2): flux q at the paddle, none on bed and wall.
double paddle_quadratic(double x, double y, double q) {
  return q / (2.0 * kL) * ((y + kH) * (y + kH) - (x - kL) * (x - kL));
}

TEST(Potential, PaddleQuadraticExactOnFlatMesh) {
  const double q = 0.7;
  for (const int nx : {1, 3, 6}) {
    for (const int nz : {1, 2, 5}) {
      Problem p = make_problem(nx, nz, qvtest::even_columns(nx, nz, kL, kH, [](double) { return 0.0; }));
      auto exact = [q](double x, double y) { return paddle_quadratic(x, y, q); };
      prescribe(p, exact);
      EXPECT_LT(max_error(p, solve(p, q), exact), 2e-13) << nx << " x " << nz;
    }
  }
}

template <class F>
std::vector<double> refinement_errors(F exact, double q, int nx0, int nz0) {
  std::vector<double> errors;
  for (int level = 0; level < 3; ++level) {
    const int nx = nx0 << level, nz = nz0 << level;
    Problem p = make_problem(nx, nz, qvtest::even_columns(nx, nz, kL, kH, wavy));
    prescribe(p, exact);
    errors.push_back(max_error(p, solve(p, q), exact));
  }
  return errors;
}

TEST(Potential, PaddleQuadraticSecondOrderOnWavySurface) {
  const double q = 0.7;
  const auto e = refinement_errors([q](double x, double y) { return paddle_quadratic(x, y, q); }, q, 8, 4);
  EXPECT_GT(e[0], 1e-6);
  EXPECT_GT(e[0] / e[1], 3.0);
  EXPECT_GT(e[1] / e[2], 3.0);
}

TEST(Potential, StandingModeSecondOrderOnWavySurface) {
  const double k = 2.0 * std::numbers::pi / kL;
  auto mode = [k](double x, double y) { return std::cosh(k * (y + kH)) * std::cos(k * x); };
  const auto e = refinement_errors(mode, 0.0, 8, 4);
  EXPECT_GT(e[0] / e[1], 3.0);
  EXPECT_GT(e[1] / e[2], 3.0);
  EXPECT_LT(e[2], 1e-2);
}

TEST(Potential, PrescribedNodesKeepValuesAndCallerArrayUnchanged) {
  Problem p = make_problem(5, 3, qvtest::even_columns(5, 3, kL, kH, wavy));
  for (int j = 1; j <= 6; ++j) p.values(j) = 0.1 * j * j - 0.37;
  const Array1<double> before = p.values;
  const Array1<double> r = solve(p, 0.4);
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(p.values(j), before(j));
    EXPECT_EQ(r(p.bcdof(j)), p.values(j));
  }
}

TEST(Potential, SingleLayerLoadsWholeFace) {
  Problem p = make_problem(3, 1, qvtest::even_columns(3, 1, kL, kH, wavy));
  qv::BandMatrix k;
  Array1<double> rhs;
  const double q = 1.3;
  qv::potential_assemble(p.node, p.element, p.nz, p.elenod, p.coord, q, p.nhbw, k, rhs);
  const double load = -0.5 * q * std::fabs(p.coord(2, 2) - p.coord(1, 2));
  EXPECT_EQ(rhs(1), load);
  EXPECT_EQ(rhs(2), load);
  for (int n = 3; n <= p.node; ++n) EXPECT_EQ(rhs(n), 0.0);
}

// Dense assembly written from the weak form, with the paddle flux put on the
// face edges and the prescribed values eliminated row and column.
std::vector<double> dense_solution(const Problem& p, double q) {
  const int n = p.node;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0), b(n, 0.0);
  auto at = [&](int i, int j) -> double& { return a[static_cast<size_t>(j - 1) * n + (i - 1)]; };
  for (int e = 1; e <= p.element; ++e) {
    int nd[3];
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      nd[i] = p.elenod(e, i + 1);
      x[i] = p.coord(nd[i], 1);
      y[i] = p.coord(nd[i], 2);
    }
    const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double bi = y[(i + 1) % 3] - y[(i + 2) % 3], ci = x[(i + 2) % 3] - x[(i + 1) % 3];
        const double bj = y[(j + 1) % 3] - y[(j + 2) % 3], cj = x[(j + 2) % 3] - x[(j + 1) % 3];
        at(nd[i], nd[j]) += (bi * bj + ci * cj) / (4.0 * area);
      }
  }
  for (int k = 1; k <= p.nz; ++k) {
    const double len = std::fabs(p.coord(k + 1, 2) - p.coord(k, 2));
    b[k - 1] -= 0.5 * q * len;
    b[k] -= 0.5 * q * len;
  }
  for (int m = 1; m <= p.nx + 1; ++m) {
    const int d = p.bcdof(m);
    const double v = p.values(m);
    for (int i = 1; i <= n; ++i) {
      if (i == d) continue;
      b[i - 1] -= at(i, d) * v;
      at(i, d) = 0.0;
      at(d, i) = 0.0;
    }
    at(d, d) = 1.0;
    b[d - 1] = v;
  }
  std::vector<int> ipiv(n);
  int nrhs = 1, info = 0;
  dgesv_(&n, &nrhs, a.data(), &n, ipiv.data(), b.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return b;
}

TEST(Potential, MatchesDenseLapackSolve) {
  const int nx = 4, nz = 3;
  Problem p = make_problem(nx, nz,
                           qvtest::even_columns(nx, nz, kL, kH, wavy, [](int k, int j) { return jitter_frac(k, j, 3); }));
  for (int j = 1; j <= nx + 1; ++j) p.values(j) = std::sin(0.9 * j) + 0.2;
  const double q = -0.45;
  const Array1<double> r = solve(p, q);
  const std::vector<double> d = dense_solution(p, q);
  for (int n = 1; n <= p.node; ++n) EXPECT_NEAR(r(n), d[n - 1], 1e-13 * (1.0 + std::fabs(d[n - 1]))) << n;
}

// A 2 x 2-cell mesh written out: columns at x = 0, 0.7 and 1.9, a sloping
// bed, a wavy surface, interior nodes off the middle; paddle flux q = 0.61.
// The goldens are the exact doubles of the band solve in the written order
// (assembly element by element, imposition node by node, elimination, back
// substitution with the row sum formed first), worked out once by a separate
// program in plain IEEE double arithmetic.  An exact rational solve of the
// same system lies within a few units in the last place of them, and a solve
// with contracted (fused) multiply-adds differs in the last bit at nodes 1
// and 2 (and at node 4 of the second list), so a change of the arithmetic
// fails here.
Problem two_by_two_cells() {
  Problem p = make_problem(2, 2, qvtest::even_columns(2, 2, kL, kH, wavy));
  const double x[3] = {0.0, 0.7, 1.9};
  const double y[3][3] = {{-0.5, -0.23, 0.05}, {-0.45, -0.19, 0.031}, {-0.35, -0.11, -0.02}};
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k) {
      p.coord(3 * c + k + 1, 1) = x[c];
      p.coord(3 * c + k + 1, 2) = y[c][k];
    }
  }
  const int elements[8][3] = {{1, 4, 5}, {1, 5, 2}, {2, 5, 6}, {2, 6, 3}, {4, 7, 8}, {4, 8, 5}, {5, 8, 9}, {5, 9, 6}};
  for (int e = 0; e < 8; ++e) {
    for (int a = 0; a < 3; ++a) p.elenod(e + 1, a + 1) = elements[e][a];
  }
  return p;
}

TEST(Potential, BitForBitTheWrittenArithmetic) {
  const Problem p = two_by_two_cells();
  struct Case {
    const char* name;
    std::vector<int> bcdof;
    std::vector<double> values;
    double golden[9];
  };
  const Case cases[] = {
      {"the surface nodes",
       {3, 6, 9},
       {0.31, -0.17, 0.4},
       {-0x1.a40a6bd9a19cap-6, 0x1.7511d27cba121p-5, 0x1.3d70a3d70a3d7p-2, -0x1.bd9988027699ap-4,
        -0x1.f1772362bca98p-4, -0x1.5c28f5c28f5c3p-3, 0x1.6abccb491d0f9p-2, 0x1.84fc4ae8e1179p-2,
        0x1.999999999999ap-2}},
      // Node 3 named twice (the later value wins) and the interior node 2.
      {"a node twice and an interior node",
       {3, 6, 9, 3, 2},
       {0.31, -0.17, 0.4, -0.75, 0.3},
       {0x1.a6a70c8d06dc9p-3, 0x1.3333333333333p-2, -0x1.8000000000000p-1, -0x1.234c8c74b8b94p-4,
        -0x1.83ec1f7fb67b8p-4, -0x1.5c28f5c28f5c3p-3, 0x1.6ddb98d85e782p-2, 0x1.8624a0ae1ba4bp-2,
        0x1.999999999999ap-2}},
  };
  for (const Case& c : cases) {
    const int count = static_cast<int>(c.bcdof.size());
    Array1<int> bc(count);
    Array1<double> vals(count);
    for (int k = 1; k <= count; ++k) {
      bc(k) = c.bcdof[k - 1];
      vals(k) = c.values[k - 1];
    }
    Array1<double> r(p.node);
    qv::potential(p.node, p.element, p.nz, bc, vals, count, p.elenod, p.coord, 0.61, p.nhbw, r);
    for (int n = 1; n <= p.node; ++n) {
      EXPECT_EQ(r(n), c.golden[n - 1]) << c.name << ", node " << n << ": " << std::hexfloat << r(n);
    }
  }
}

TEST(Potential, DegenerateElementGivesNonFiniteWithoutCrash) {
  qvtest::Columns c = qvtest::even_columns(3, 2, kL, kH, wavy);
  c.xcol = [](int j) { return j <= 2 ? 0.0 : (j - 2) * 1.0; };  // first cell column has zero width
  Problem p = make_problem(3, 2, c);
  const Array1<double> r = solve(p, 0.5);
  bool nonfinite = false;
  for (int n = 1; n <= p.node; ++n) nonfinite = nonfinite || !std::isfinite(r(n));
  EXPECT_TRUE(nonfinite);
}

TEST(Potential, PrintsTheThreeClockLines) {
  Problem p = make_problem(2, 2, qvtest::even_columns(2, 2, kL, kH, wavy));
  qvtest::flush_console();
  testing::internal::CaptureStdout();
  solve(p, 0.0);
  qvtest::flush_console();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex(" TIME TAKEN BEFORE SOLVER, TIME=\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\n"
                                               " FINISHED ASSEMBLEDGE\n"
                                               " SOLVING TIME AFTER=\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\n")))
      << out;
}

// The solve of a system that the workspace does not hold, with the first
// count entries of the Dirichlet list (all of them by default).
Array1<double> fresh_solve(const Problem& p, const Array1<double>& values, double q, int count = -1) {
  qv::band_workspace() = qv::BandWorkspace{};
  Array1<double> r(p.node);
  qv::potential(p.node, p.element, p.nz, p.bcdof, values, count < 0 ? p.bcdof.size() : count, p.elenod, p.coord, q,
                p.nhbw, r);
  return r;
}

// The tank of phi_bvp with a raised bed (depth h/2 from 0.6 to 1.2, sloping
// to it from 0.3 and back from 1.5), a wavy surface over unevenly spaced
// columns, a surface potential and a paddle velocity and acceleration.
void raised_bed_tank(const char* meth) {
  const int nx = 12, nz = 4;
  qvtest::setup_state(nx, nz, kL, kH, 0.7, meth, 0.23);
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  g.g = 9.81;
  g.h0 = 0.5 * kH;
  g.slopeab = 0.3;
  g.slopebb = 0.6;
  g.slopecb = 1.2;
  g.slopedb = 1.5;
  for (int j = 1; j <= nx + 1; ++j) {
    const double t = (j - 1.0) / nx;
    g.x(j) = kL * t + 0.04 * std::sin(7.0 * t) * t * (1.0 - t);
    g.eta(j) = wavy(g.x(j));
    g.fps(j) = 0.3 * std::cos(2.1 * g.x(j)) - 0.1;
  }
  g.ptem.allocate(nx + 1);
  g.inpacc.allocate(1);
  g.inpacc(1) = -0.61;
}

// The time-derivative solve as phit_bvp makes it after phi_bvp.
Array1<double> time_derivative_solve() {
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  for (int k = 1; k <= g.nfps1; ++k) g.ptem(k) = -g.g * g.eta(k) - 0.5 * (g.v1(k) * g.v1(k) + g.v2(k) * g.v2(k));
  Array1<double> phit(g.node);
  qv::potential(g.node, g.element, g.nz, g.bcdof, g.ptem, g.nfps, g.elenod, g.coord, g.inpacc(g.t), g.nhbw, phit);
  return phit;
}

// The second solve on phi_bvp's mesh takes the kept elimination: it equals a
// fresh solve bit for bit, also after the projection of "FEM", which uses the
// workspace's own band between the two solves.
TEST(Potential, SecondSolveOnTheSameMeshEqualsAFreshSolve) {
  for (const char* meth : {"LAN", "FEM", "EUL", "SIG", "SIGL", "LSQ", "ELSQ"}) {
    SCOPED_TRACE(meth);
    raised_bed_tank(meth);
    qv::band_workspace() = qv::BandWorkspace{};
    qv::phi_bvp();
    const Array1<double> reused = time_derivative_solve();
    qv::band_workspace() = qv::BandWorkspace{};
    const Array1<double> fresh = time_derivative_solve();
    EXPECT_TRUE(same_bits(reused, fresh));
    EXPECT_GT(qvtest::max_abs(fresh), 0.1);
  }
  qv::reset_model_state();
}

// Zero products of the imposition and the elimination decide the sign of a
// zero: with prescribed zeros of both signs and no flux the solution holds
// zeros of both signs, and the second solve gives the same ones.
TEST(Potential, SecondSolveKeepsTheSignsOfZeros) {
  const Problem p = make_problem(5, 3, qvtest::even_columns(5, 3, kL, kH, wavy));
  Array1<double> first(p.nx + 1), zeros(p.nx + 1);
  for (int j = 1; j <= p.nx + 1; ++j) {
    first(j) = 0.2 * j;
    zeros(j) = j % 3 == 0 ? 0.0 : -0.0;
  }
  for (const double q : {0.0, -0.0}) {
    const Array1<double> fresh = fresh_solve(p, zeros, q);
    Array1<double> reused(p.node);
    qv::potential(p.node, p.element, p.nz, p.bcdof, first, p.nx + 1, p.elenod, p.coord, 0.5, p.nhbw, reused);
    qv::potential(p.node, p.element, p.nz, p.bcdof, zeros, p.nx + 1, p.elenod, p.coord, q, p.nhbw, reused);
    EXPECT_TRUE(same_bits(reused, fresh)) << "q = " << q;
    int negative = 0;
    for (int n = 1; n <= p.node; ++n) negative += std::signbit(fresh(n)) ? 1 : 0;
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, p.node);
  }
}

// The kept elimination is what the second solve uses: spoiled, it shows.
TEST(Potential, SecondSolveUsesTheKeptElimination) {
  const Problem p = make_problem(4, 3, qvtest::even_columns(4, 3, kL, kH, wavy));
  Array1<double> values(p.nx + 1);
  for (int j = 1; j <= p.nx + 1; ++j) values(j) = 0.1 * j;
  const Array1<double> fresh = fresh_solve(p, values, 0.3);
  qv::band_workspace().potential.band(p.node, 1) = 2.0;  // the last pivot (1 after the imposition)
  Array1<double> r(p.node);
  qv::potential(p.node, p.element, p.nz, p.bcdof, values, p.nx + 1, p.elenod, p.coord, 0.3, p.nhbw, r);
  EXPECT_EQ(r(p.node), 0.5 * fresh(p.node));
}

// A full solve of p spoiled by spoil, which must end in a fatal error; the
// counts and the band width stay those of p.
void fail_between(const Problem& p, int count, const std::function<void(Problem&)>& spoil) {
  Problem bad = p;
  spoil(bad);
  Array1<double> r(p.node);
  EXPECT_THROW(qv::potential(bad.node, bad.element, bad.nz, bad.bcdof, bad.values, count, bad.elenod, bad.coord, 0.2,
                             bad.nhbw, r),
               rt::Fatal);
}

// Any input that shapes the matrix or the imposition, changed after a solve,
// makes the next call a full solve: its result equals a fresh solve's.  The
// last node and the last element are the last rows the kept copies hold, and
// a shorter list with the same leading entries differs in its count alone.
// A call that fails in between changes nothing.
TEST(Potential, ChangedMeshOrDirichletListGivesAFullSolve) {
  const int nx = 5, nz = 3, nz1 = nz + 1;
  struct Case {
    const char* what;
    std::function<void(Problem&, int& count)> change;
  };
  const Case cases[] = {
      {"one interior node moved", [](Problem& p, int&) { p.coord(2 * nz1 + 2, 2) += 0.03; }},
      {"one node moved by one unit in the last place",
       [](Problem& p, int&) { p.coord(3 * nz1 + 3, 1) = std::nextafter(p.coord(3 * nz1 + 3, 1), 10.0); }},
      {"only the last node moved", [](Problem& p, int&) { p.coord(p.node, 2) -= 0.02; }},
      {"the Dirichlet list reversed",
       [](Problem& p, int&) {
         for (int j = 1; j <= nx + 1; ++j) p.bcdof(j) = (nx + 2 - j) * nz1;
       }},
      {"one Dirichlet node replaced by an interior node", [](Problem& p, int&) { p.bcdof(3) = 3 * nz1 - 1; }},
      {"count one less, the same arrays", [](Problem&, int& count) { count -= 1; }},
      {"count 0, the same arrays", [](Problem&, int& count) { count = 0; }},
      {"the diagonal of one cell flipped",
       [](Problem& p, int&) {
         const int cell = 2 * nz + 2, a = 2 * nz1 + 2;  // column 3, row 2
         p.elenod(2 * cell - 1, 1) = a, p.elenod(2 * cell - 1, 2) = a + nz1, p.elenod(2 * cell - 1, 3) = a + 1;
         p.elenod(2 * cell, 1) = a + 1, p.elenod(2 * cell, 2) = a + nz1, p.elenod(2 * cell, 3) = a + nz1 + 1;
       }},
      // The same triangle, its nodes named from the third.
      {"only the last element rotated",
       [](Problem& p, int&) {
         const int e = p.element, last = p.elenod(e, 3);
         p.elenod(e, 3) = p.elenod(e, 2), p.elenod(e, 2) = p.elenod(e, 1), p.elenod(e, 1) = last;
       }},
      {"the wave-maker face one cell shorter", [](Problem& p, int&) { p.nz -= 1; }},
      // A full solve that ends in a fatal error keeps no system: the next
      // call, on the mesh of the solve before it, does not replay the
      // half-built band.
      {"a full solve failing after its assembly, then the earlier system",
       [](Problem& p, int& count) { fail_between(p, count, [](Problem& bad) { bad.bcdof(nx + 1) = bad.node + 1; }); }},
      {"a full solve failing in its assembly, then the earlier system",
       [](Problem& p, int& count) { fail_between(p, count, [](Problem& bad) { bad.elenod(bad.element, 3) = 1; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Problem p = make_problem(nx, nz, qvtest::even_columns(nx, nz, kL, kH, wavy, [](int k, int j) {
                               return jitter_frac(k, j, nz);
                             }));
    for (int j = 1; j <= nx + 1; ++j) p.values(j) = std::sin(0.9 * j) + 0.2;
    Array1<double> r(p.node);
    qv::band_workspace() = qv::BandWorkspace{};
    qv::potential(p.node, p.element, p.nz, p.bcdof, p.values, nx + 1, p.elenod, p.coord, 0.4, p.nhbw, r);
    // The kept last pivot doubled: a replay shows even where the changed
    // system rounds as the kept one (the rotated triangle does).
    qv::band_workspace().potential.band(p.node, 1) *= 2.0;
    int count = nx + 1;
    c.change(p, count);
    Array1<double> values(nx + 1);
    for (int j = 1; j <= nx + 1; ++j) values(j) = 0.5 - 0.1 * j;
    qv::potential(p.node, p.element, p.nz, p.bcdof, values, count, p.elenod, p.coord, -0.7, p.nhbw, r);
    EXPECT_TRUE(same_bits(r, fresh_solve(p, values, -0.7, count)));
  }
}

TEST(Potential, NodeOutsideTheBandIsFatal) {
  Problem p = make_problem(2, 2, qvtest::even_columns(2, 2, kL, kH, wavy));
  p.nhbw = 2;
  EXPECT_THROW(solve(p, 0.0), rt::Fatal);
  // Also right after a solve of the same mesh in its own band.
  p.nhbw = 5;
  solve(p, 0.0);
  p.nhbw = 4;
  EXPECT_THROW(solve(p, 0.0), rt::Fatal);
}

}  // namespace
