// pcg, ax and ssor: the potential system of a small tank against the banded
// direct solve and a dense reference iteration, the preconditioner against
// its splitting, and the no-iteration and iteration-limit ends.
#include "fieldsolver/pcg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/potential.hpp"
#include "fieldsolver/tank_support.hpp"
#include "model/fem_globalmodule.hpp"
#include "runtime/fatal.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t jobz_len, std::size_t uplo_len);

namespace {

using qvtest::Array1;
using Vec = std::vector<double>;

// The relaxation factor as the solver holds it: a single-precision 1.618.
const double kOmega = static_cast<double>(1.618F);

// A dense n x n matrix, column by column, 0-based.
struct Dense {
  int n;
  Vec v;
  explicit Dense(int order) : n(order), v(static_cast<std::size_t>(order) * order, 0.0) {}
  double& operator()(int i, int j) { return v[static_cast<std::size_t>(j) * n + i]; }
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(j) * n + i]; }
  Vec times(const Vec& x) const {
    Vec y(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) y[i] += (*this)(i, j) * x[j];
    return y;
  }
};

struct Csr {
  int n = 0;
  Array1<int> ia, ja;
  Array1<double> a;
  Dense dense() const {
    Dense d(n);
    for (int i = 1; i <= n; ++i)
      for (int k = ia(i); k < ia(i + 1); ++k) d(i - 1, ja(k) - 1) += a(k);
    return d;
  }
};

// The non-zeros of d in compressed rows, each row its diagonal first and then
// its other columns in descending order (the sweeps must select by column,
// not by position).
Csr to_csr(const Dense& d) {
  Csr c;
  c.n = d.n;
  std::vector<int> cols;
  Vec vals;
  c.ia.allocate(d.n + 1);
  c.ia(1) = 1;
  for (int i = 0; i < d.n; ++i) {
    cols.push_back(i + 1);
    vals.push_back(d(i, i));
    for (int j = d.n - 1; j >= 0; --j)
      if (j != i && d(i, j) != 0.0) cols.push_back(j + 1), vals.push_back(d(i, j));
    c.ia(i + 2) = static_cast<int>(cols.size()) + 1;
  }
  c.ja.allocate(static_cast<int>(cols.size()));
  c.a.allocate(static_cast<int>(cols.size()));
  for (int k = 1; k <= c.ja.size(); ++k) c.ja(k) = cols[k - 1], c.a(k) = vals[k - 1];
  return c;
}

// A sparse symmetric positive definite matrix with an irregular pattern.
Dense random_spd(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense d(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if ((i * 7 + j * 3) % 5 == 0) d(i, j) = d(j, i) = u(gen);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += std::fabs(d(i, j));
    d(i, i) = s + 0.5 + 0.5 * u(gen);
  }
  return d;
}

Vec random_vector(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Vec v(static_cast<std::size_t>(n));
  for (double& e : v) e = u(gen);
  return v;
}

Array1<double> to_array(const Vec& v) {
  Array1<double> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[i - 1];
  return a;
}
Vec to_vec(const Array1<double>& a) { return Vec(a.data(), a.data() + a.size()); }

double norm2(const Vec& v) {
  double s = 0.0;
  for (double e : v) s += e * e;
  return std::sqrt(s);
}
Vec minus(const Vec& a, const Vec& b) {
  Vec d(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
  return d;
}

// One call of pcg with its console record split into the residual and the
// iteration count.
struct PcgRun {
  Vec solution, direction;
  double resid = 0.0;
  int count = -1;
  std::string text;
};
PcgRun run_pcg(const Csr& c, const Vec& b, const Vec& start) {
  Array1<double> bb = to_array(b), xx = to_array(start);
  PcgRun r;
  r.text = qvtest::capture_stdout([&] { qv::pcg(c.a, bb, c.ia, c.ja, 0, c.n, xx); });
  r.solution = to_vec(bb);
  r.direction = to_vec(xx);
  const std::string head = " RESID,Iteration no.";
  EXPECT_EQ(r.text.substr(0, head.size()), head) << r.text;
  const std::vector<double> v = qvtest::numbers(r.text.substr(std::min(head.size(), r.text.size())));
  EXPECT_EQ(v.size(), 2U) << r.text;
  if (v.size() == 2) r.resid = v[0], r.count = static_cast<int>(v[1]);
  return r;
}

// The SSOR preconditioner as a dense matrix, M = (D + wL) D^-1 (D + wU) / (w(2-w)).
Dense ssor_matrix(const Dense& a) {
  const int n = a.n;
  Dense lo(n), up(n), m(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i == j) lo(i, j) = up(i, j) = a(i, i);
      else if (j < i) lo(i, j) = kOmega * a(i, j);
      else up(i, j) = kOmega * a(i, j);
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += lo(i, k) / a(k, k) * up(k, j);
      m(i, j) = s / (kOmega * (2.0 - kOmega));
    }
  return m;
}

Dense inverse(const Dense& a) {
  Dense lu = a, inv(a.n);
  for (int i = 0; i < a.n; ++i) inv(i, i) = 1.0;
  std::vector<int> piv(static_cast<std::size_t>(a.n));
  int info = 0;
  dgesv_(&a.n, &a.n, lu.v.data(), &a.n, piv.data(), inv.v.data(), &a.n, &info);
  EXPECT_EQ(info, 0);
  return inv;
}

// Textbook preconditioned conjugate gradients with a dense M^-1, for a given
// number of iterations: the iterate and the last search direction.
std::pair<Vec, Vec> reference_pcg(const Dense& a, const Vec& b, const Vec& start, int iterations) {
  const Dense minv = inverse(ssor_matrix(a));
  const std::size_t n = b.size();
  auto dotv = [](const Vec& u, const Vec& v) {
    double s = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) s += u[i] * v[i];
    return s;
  };
  Vec x = start, r = minus(b, a.times(x)), z = minv.times(r), p = z;
  double rho = dotv(z, r);
  for (int k = 0; k < iterations; ++k) {
    const Vec q = a.times(p);
    const double alpha = rho / dotv(p, q);
    for (std::size_t i = 0; i < n; ++i) x[i] += alpha * p[i], r[i] -= alpha * q[i];
    z = minv.times(r);
    const double rho_new = dotv(z, r);
    const double beta = rho_new / rho;
    rho = rho_new;
    for (std::size_t i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
  }
  return {x, p};
}

double smallest_eigenvalue(const Dense& a) {
  Dense s = a;
  Vec w(static_cast<std::size_t>(a.n));
  int lwork = -1, info = 0;
  double query = 0.0;
  dsyev_("N", "U", &a.n, s.v.data(), &a.n, w.data(), &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  Vec work(static_cast<std::size_t>(lwork));
  dsyev_("N", "U", &a.n, s.v.data(), &a.n, w.data(), work.data(), &lwork, &info, 1, 1);
  EXPECT_EQ(info, 0);
  return w[0];
}

// The potential system of a tank of nx x nz cells with a wavy surface and a
// paddle flux: the topology builder's compressed rows filled from the band
// matrix after the Dirichlet imposition, the right-hand side, and the banded
// direct solution.
struct TankSystem {
  Csr csr;
  Vec rhs, direct;
};

TankSystem tank_system(int nx, int nz) {
  qvtest::ScratchDir dir;  // the topology builder writes its adjacency file
  const double l = 3.0, h = 1.0, k = 2.0 * std::acos(-1.0) / l;
  qvtest::setup_state(nx, nz, l, h, 0.8, "LSQ", 0.1);
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  qvtest::capture_stdout([] { qv::matrix_details(); });
  auto eta = [k](double x) { return 0.05 * std::cos(k * x) + 0.01 * std::sin(3.0 * k * x); };
  // Columns packed toward the surface, as the mesher's stretching does.
  g.coord = qvtest::column_coord(nx, nz, qvtest::even_columns(nx, nz, l, h, eta, [nz](int kk, int) {
                                   return 1.0 - std::pow(1.0 - qvtest::uniform_frac(kk, nz), 1.4);
                                 }));
  for (int j = 1; j <= nx + 1; ++j) {
    const int top = g.bcdof(j);
    g.fps(j) = 0.2 * std::cosh(k * (g.coord(top, 2) + h)) * std::sin(k * g.coord(top, 1)) + 0.3;
  }
  qv::BandMatrix band;
  Array1<double> f;
  qv::potential_assemble(g.node, g.element, g.nz, g.elenod, g.coord, g.inpvel(1), g.nhbw, band, f);
  qv::potential_impose(g.bcdof, g.fps, g.nfps, band, f);

  TankSystem s;
  s.csr.n = g.node;
  s.csr.ia = g.ia;
  s.csr.ja = g.ja;
  s.csr.a.allocate(g.nz_num);
  for (int i = 1; i <= g.node; ++i)
    for (int p = g.ia(i); p < g.ia(i + 1); ++p) {
      const int lo = std::min(i, g.ja(p)), hi = std::max(i, g.ja(p));
      EXPECT_LE(hi - lo + 1, g.nhbw);
      s.csr.a(p) = band(lo, hi - lo + 1);
    }
  s.rhs = to_vec(f);
  Array1<double> direct(g.node);
  qvtest::capture_stdout([&] {
    qv::potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, g.inpvel(1), g.nhbw, direct);
  });
  s.direct = to_vec(direct);
  qv::reset_model_state();
  return s;
}

TEST(Pcg, TankPotentialSystemAgreesWithTheBandedSolve) {
  const TankSystem s = tank_system(12, 4);
  const int n = s.csr.n;
  const Dense a = s.csr.dense();
  const double lmin = smallest_eigenvalue(a);
  ASSERT_GT(lmin, 0.0);
  const Vec direct_residual = minus(s.rhs, a.times(s.direct));

  for (const Vec& start : {Vec(static_cast<std::size_t>(n), 0.0), random_vector(n, 11)}) {
    const PcgRun r = run_pcg(s.csr, s.rhs, start);
    ASSERT_GE(r.count, 1);
    ASSERT_LE(r.count, n);
    EXPECT_LT(r.resid, 1e-7);
    EXPECT_GT(r.resid, 0.0);
    // The true residual meets the threshold too (the recurrence drifts by
    // rounding only).
    const double r0 = norm2(minus(s.rhs, a.times(start)));
    const Vec residual = minus(s.rhs, a.times(r.solution));
    EXPECT_LT(norm2(residual) / r0, 1.01e-7);
    EXPECT_NEAR(r.resid, norm2(residual) / r0, 1e-3 * r.resid);
    // |x - x*| <= |b - Ax| / lambda_min, for both solutions.
    const double allowed = (norm2(residual) + norm2(direct_residual)) / lmin;
    EXPECT_LE(norm2(minus(r.solution, s.direct)), allowed);
    EXPECT_GT(allowed, 0.0);

    // The same iterations with a dense preconditioner give the same iterate
    // and leave the last search direction in the starting-vector array.
    const auto [x, p] = reference_pcg(a, s.rhs, start, r.count);
    EXPECT_LE(norm2(minus(r.solution, x)), 1e-12 * norm2(x));
    EXPECT_LE(norm2(minus(r.direction, p)), 1e-9 * norm2(p));
  }
}

TEST(Ssor, AppliesTheInverseOfItsSplitting) {
  const Dense a = random_spd(9, 5);
  const Csr c = to_csr(a);
  const Vec r = random_vector(9, 3);
  Array1<double> z(9);
  z.fill(std::numeric_limits<double>::quiet_NaN());  // the sweeps must not read what z held
  qv::ssor(to_array(r), c.a, c.ia, c.ja, 0, c.n, z);
  const Vec back = ssor_matrix(a).times(to_vec(z));
  // A relaxation factor of 1.618 in double precision would be off by 1e-8.
  EXPECT_LE(norm2(minus(back, r)), 1e-14 * norm2(r));
}

TEST(Ax, MatchesTheDenseProduct) {
  Dense a = random_spd(8, 9);
  a(1, 6) = 2.5;  // not symmetric: every stored entry counts as it stands
  const Csr c = to_csr(a);
  const Vec x = random_vector(8, 4);
  Array1<double> y(8);
  y.fill(7.0);
  qv::ax(c.n, 0, c.ia, c.ja, c.a, to_array(x), y);
  const Vec expect = a.times(x);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(y(i + 1), expect[i], 1e-14) << i;
}

// The second-difference matrix of order n: integer entries, so b = A*x0 and
// b - A*x0 are exact.
Csr second_difference(int n) {
  Dense d(n);
  for (int i = 0; i < n; ++i) {
    d(i, i) = 2.0;
    if (i > 0) d(i, i - 1) = d(i - 1, i) = -1.0;
  }
  return to_csr(d);
}

TEST(Pcg, NoIterationReportsCountZero) {
  // A starting vector that solves the system: r = 0, so nothing iterates;
  // b receives the start and x the first search direction, M^-1 * 0.
  const Csr c = second_difference(4);
  const Vec start = {1.0, 2.0, 3.0, 4.0};
  const PcgRun r = run_pcg(c, c.dense().times(start), start);
  EXPECT_EQ(r.text, " RESID,Iteration no.   0.00000000000000                0\n");
  EXPECT_EQ(r.solution, start);
  EXPECT_EQ(r.direction, Vec(4, 0.0));

  // An empty system.
  Csr empty;
  empty.ia.allocate(1);
  empty.ia(1) = 1;
  const PcgRun e = run_pcg(empty, {}, {});
  EXPECT_EQ(e.text, r.text);
}

TEST(Pcg, UnconvergedRunsReportCountNPlusOne) {
  // A nearly singular pair: after two iterations rounding leaves the
  // residual above the threshold.
  Dense d(2);
  d(0, 0) = d(1, 1) = 1.0;
  d(0, 1) = d(1, 0) = 1.0 - 1e-11;
  const Csr c = to_csr(d);
  const PcgRun r = run_pcg(c, {1.0, -0.5}, {0.0, 0.0});
  EXPECT_EQ(r.count, 3);
  EXPECT_GE(r.resid, 1e-7);
  EXPECT_TRUE(std::isfinite(r.resid));

  // A NaN in the data never meets the threshold.
  const Csr lap = second_difference(5);
  const PcgRun nan = run_pcg(lap, {1.0, std::nan(""), 0.0, 0.0, 1.0}, Vec(5, 0.0));
  EXPECT_EQ(nan.count, 6);
  EXPECT_TRUE(std::isnan(nan.resid)) << nan.text;
}

TEST(Pcg, MalformedRowsAreFatal) {
  struct Case {
    const char* what;
    void (*spoil)(Csr&);
  };
  const Case cases[] = {
      {"diagonal not first", [](Csr& c) { std::swap(c.ja(c.ia(2)), c.ja(c.ia(2) + 1)); }},
      {"column index 0", [](Csr& c) { c.ja(c.ia(3) + 1) = 0; }},
      {"column index beyond n", [](Csr& c) { c.ja(2) = c.n + 1; }},
      {"rows beyond the arrays", [](Csr& c) { c.ia(c.n + 1) += 1; }},
      {"too few row starts", [](Csr& c) { c.ia.allocate(c.n); }},
  };
  for (const Case& k : cases) {
    Csr c = second_difference(4);
    k.spoil(c);
    Array1<double> b(4), x(4);
    EXPECT_THROW(qv::pcg(c.a, b, c.ia, c.ja, 0, c.n, x), rt::Fatal) << k.what;
  }
  // The product does not need the diagonal first, but its indices must fit.
  Csr c = second_difference(4);
  std::swap(c.ja(1), c.ja(2));
  std::swap(c.a(1), c.a(2));
  Array1<double> x(4), y(4);
  EXPECT_NO_THROW(qv::ax(c.n, 0, c.ia, c.ja, c.a, x, y));
  c.ja(1) = 5;
  EXPECT_THROW(qv::ax(c.n, 0, c.ia, c.ja, c.a, x, y), rt::Fatal);
}

}  // namespace
