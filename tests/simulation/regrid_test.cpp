#include "simulation/regrid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "runtime/fatal.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/mspfit.hpp"
#include "coupling_support.hpp"
#include "regrid_support.hpp"

namespace {

using rt::Array1;

struct Surface {
  std::vector<double> x, eta, fps;
  int n() const { return static_cast<int>(x.size()); }
};

// Puts the surface into a fresh model state at time step 7.
void install(const Surface& s) {
  qv::reset_model_state();
  qv::reset_regrid_storage();
  qv::FemGlobalModule& g = qv::fem_globalmodule();
  const int n = s.n();
  g.nx = n - 1;
  g.nfps = g.nfps1 = n;
  g.mcycle = 7;
  g.x.allocate(n);
  g.eta.allocate(n);
  g.fps.allocate(n);
  for (int i = 1; i <= n; ++i) {
    g.x(i) = s.x[static_cast<std::size_t>(i - 1)];
    g.eta(i) = s.eta[static_cast<std::size_t>(i - 1)];
    g.fps(i) = s.fps[static_cast<std::size_t>(i - 1)];
  }
}

Surface current() {
  const qv::FemGlobalModule& g = qv::fem_globalmodule();
  Surface s;
  for (int i = 1; i <= g.nx + 1; ++i) {
    s.x.push_back(g.x(i));
    s.eta.push_back(g.eta(i));
    s.fps.push_back(g.fps(i));
  }
  return s;
}

std::vector<double> flatten(const Surface& s) {
  std::vector<double> v = s.x;
  v.insert(v.end(), s.eta.begin(), s.eta.end());
  v.insert(v.end(), s.fps.begin(), s.fps.end());
  return v;
}

Surface unflatten(const std::vector<double>& v) {
  const std::size_t n = v.size() / 3;
  Surface s;
  s.x.assign(v.begin(), v.begin() + static_cast<long>(n));
  s.eta.assign(v.begin() + static_cast<long>(n), v.begin() + static_cast<long>(2 * n));
  s.fps.assign(v.begin() + static_cast<long>(2 * n), v.end());
  return s;
}

double rounded(double v) { return static_cast<double>(static_cast<float>(v)); }

// Gently curved surface with unevenly spaced nodes, like one after some steps
// of a moving-node method.
Surface curved(int n) {
  Surface s;
  const double l = 4.0, dx = l / (n - 1);
  for (int i = 0; i < n; ++i) {
    const double x = i == 0 ? 0.1 : (i == n - 1 ? l + 0.1 : i * dx + 0.1 + 0.3 * dx * std::sin(2.1 * i));
    s.x.push_back(x);
    s.eta.push_back(0.08 * std::sin(std::numbers::pi * x) + 0.03 * std::cos(0.7 * x) + 0.01);
    s.fps.push_back(0.2 * std::cos(std::numbers::pi * x) + 0.1 * x + 0.3);
  }
  return s;
}

// The old surface's splines against its chord arc length, and the positions
// (i-1)*ds of the new nodes, all as the regridding defines them.
struct OldSplines {
  Array1<float> arclen;
  std::vector<double> s, xs, ys, ps, mx, my, mp;
  float ds = 0.0F;

  explicit OldSplines(const Surface& o) {
    const int n = o.n();
    arclen.allocate(n);
    Array1<float> xf(n), yf(n), pf(n);
    for (int k = 1; k <= n; ++k) {
      xf(k) = static_cast<float>(o.x[static_cast<std::size_t>(k - 1)]);
      yf(k) = static_cast<float>(o.eta[static_cast<std::size_t>(k - 1)]);
      pf(k) = static_cast<float>(o.fps[static_cast<std::size_t>(k - 1)]);
    }
    for (int k = 2; k <= n; ++k) {
      const double dx = xf(k) - xf(k - 1), dz = yf(k) - yf(k - 1);
      arclen(k) = static_cast<float>(arclen(k - 1) + std::sqrt(dx * dx + dz * dz));
    }
    s = regridtest::doubles(arclen);
    xs = regridtest::doubles(xf);
    ys = regridtest::doubles(yf);
    ps = regridtest::doubles(pf);
    mx = regridtest::direct_moments(arclen, xf);
    my = regridtest::direct_moments(arclen, yf);
    mp = regridtest::direct_moments(arclen, pf);
    ds = arclen(n) / static_cast<float>(n - 1);
  }
  double at(int i) const { return static_cast<float>(i - 1) * ds; }
};

struct Regridded {
  Surface surface;
  std::string out;
  int pauses = 0;
  int exit_status = -1;
};

// Regrids the surface in a child (an unexpected operator pause is answered
// and counted instead of waiting); `before` may change the state first.
Regridded regridded(const Surface& s, const std::function<void()>& before = [] {}) {
  const qvtest::RunResult r = qvtest::run_in_child([&] {
    install(s);
    before();
    qv::regrid_freesurface();
    qvtest::send_values(flatten(current()));
  });
  Regridded g{unflatten(r.values), r.out, r.pauses, r.exit_status};
  if (g.surface.n() != s.n()) g.surface = Surface{};
  return g;
}

// A regrid that must neither pause nor fail.
Surface regrid_quietly(const Surface& s, const std::function<void()>& before = [] {}) {
  const Regridded g = regridded(s, before);
  EXPECT_EQ(g.exit_status, 0) << g.out;
  EXPECT_EQ(g.pauses, 0) << g.out;
  if (g.surface.n() != s.n()) {
    ADD_FAILURE() << "the regrid did not finish";
    Surface nan = s;
    for (std::vector<double>* v : {&nan.x, &nan.eta, &nan.fps}) v->assign(v->size(), std::nan(""));
    return nan;
  }
  return g.surface;
}

TEST(Regrid, FlatEvenSurfaceIsUnchanged) {
  Surface s;
  for (int i = 0; i < 21; ++i) {
    s.x.push_back(0.35 * i);
    s.eta.push_back(0.0);
    s.fps.push_back(0.2 + 0.5 * 0.35 * i);
  }
  const Surface r = regrid_quietly(s);
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    EXPECT_NEAR(r.x[i], s.x[i], 4.0 * FLT_EPSILON * 7.0) << i;
    EXPECT_NEAR(r.eta[i], 0.0, 1e-7) << i;
    EXPECT_NEAR(r.fps[i], s.fps[i], 4.0 * FLT_EPSILON * 4.0) << i;
  }
}

// Three nodes: the middle one moves to half the arc length of the old chord
// polygon, on the splines through the three old nodes.
TEST(Regrid, ThreeNodesMiddleToHalfArcLength) {
  const Surface s{{0.0, 0.3, 1.0}, {0.0, 0.2, 0.05}, {1.0, 2.0, 0.5}};
  const OldSplines old(s);
  const Surface r = regrid_quietly(s);
  const double half = old.arclen(3) / 2.0F;
  ASSERT_EQ(old.at(2), half);
  EXPECT_NEAR(r.x[1], regridtest::spline_value(old.s, old.xs, old.mx, half), 1e-6);
  EXPECT_NEAR(r.eta[1], regridtest::spline_value(old.s, old.ys, old.my, half), 1e-6);
  EXPECT_NEAR(r.fps[1], regridtest::spline_value(old.s, old.ps, old.mp, half), 1e-6);
  // Independently of any solve: M(2) = 6(dy(2) - dy(1)) / (2(h(1) + h(2))).
  const double h1 = old.s[1], h2 = old.s[2] - old.s[1];
  const double m2 = 6.0 * ((old.xs[2] - old.xs[1]) / h2 - (old.xs[1] - old.xs[0]) / h1) / (2.0 * (h1 + h2));
  EXPECT_NEAR(old.mx[1], m2, 1e-6);
  for (const std::size_t e : {std::size_t{0}, std::size_t{2}}) {
    EXPECT_EQ(r.x[e], rounded(s.x[e]));
    EXPECT_EQ(r.eta[e], rounded(s.eta[e]));
    EXPECT_EQ(r.fps[e], rounded(s.fps[e]));
  }
}

// Every new node is the old splines at (i-1)*ds; the end nodes keep their
// values rounded to single precision; on a short and on a long surface.
TEST(Regrid, CurvedSurfaceTakesOldSplinesAtEqualSteps) {
  for (const int n : {41, 2001}) {
    const Surface s = curved(n);
    const OldSplines old(s);
    const Surface r = regrid_quietly(s);
    for (int i = 2; i <= n - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const double at = old.at(i);
      EXPECT_NEAR(r.x[k], regridtest::spline_value(old.s, old.xs, old.mx, at), 2.0 * FLT_EPSILON * 4.1) << i;
      EXPECT_NEAR(r.eta[k], regridtest::spline_value(old.s, old.ys, old.my, at), 2.0 * FLT_EPSILON * 0.15) << i;
      EXPECT_NEAR(r.fps[k], regridtest::spline_value(old.s, old.ps, old.mp, at), 2.0 * FLT_EPSILON * 1.0) << i;
      EXPECT_EQ(r.x[k], rounded(r.x[k]));
    }
    for (const std::size_t e : {std::size_t{0}, static_cast<std::size_t>(n - 1)}) {
      EXPECT_EQ(r.x[e], rounded(s.x[e]));
      EXPECT_EQ(r.eta[e], rounded(s.eta[e]));
      EXPECT_EQ(r.fps[e], rounded(s.fps[e]));
    }
  }
}

// The new chords are all close to their mean, and closer on a finer surface
// (down to where single precision takes over, near 3e-5 for this tank).
TEST(Regrid, ChordsEvenAndEvenerUnderRefinement) {
  const auto spread = [](const Surface& r) {
    std::vector<double> c;
    for (int i = 0; i + 1 < r.n(); ++i) c.push_back(std::hypot(r.x[i + 1] - r.x[i], r.eta[i + 1] - r.eta[i]));
    double mean = 0.0;
    for (const double v : c) mean += v / static_cast<double>(c.size());
    double worst = 0.0;
    for (const double v : c) worst = std::max(worst, std::abs(v - mean) / mean);
    return worst;
  };
  std::vector<double> after;
  for (const int n : {41, 81}) {
    EXPECT_GT(spread(curved(n)), 0.3);
    after.push_back(spread(regrid_quietly(curved(n))));
  }
  EXPECT_LT(after[0], 3e-4);
  EXPECT_LT(after[1], 1e-4);
  EXPECT_LT(after[1], 0.5 * after[0]);
}

TEST(Regrid, ConsoleRecords) {
  const Regridded g = regridded(curved(41));
  EXPECT_EQ(g.pauses, 0);
  const std::string out = regridtest::mask_console(g.out);
  const std::string fit = "\n SSORSI  HAS CONVERGED IN <k> ITERATIONS\n Total time taken <t>\n";
  EXPECT_EQ(out, " ENTERING REGRID\n" + fit + fit + fit + " Finished Regridding\n");
}

// Nothing carries over from one regrid to the next: the first fit of every
// regrid starts from the solver defaults.
TEST(Regrid, EveryRegridStartsFromDefaults) {
  const Surface s = curved(41);
  const Surface clean = regrid_quietly(s);
  const Surface again = regrid_quietly(s, [] {
    // What an earlier regrid might have left behind.
    qv::RegridStorage& st = qv::regrid_storage();
    st.iparm1(1) = 3;
    st.iparm1(2) = -1;
    st.rparm1(4) = 0.1;
    st.rparm1(5) = 1.9;
    st.rparm1(6) = 0.99;
    st.rparm1(2) = 0.999;
  });
  EXPECT_EQ(flatten(again), flatten(clean));
}

// Within a regrid the second and the third fit start from the solver's
// estimates of the fit before; only the first starts from the defaults.  The
// parameters the regrid leaves are those of the three fits run in turn with
// the first flag set once, and not those of fits that each start afresh.
TEST(Regrid, FitsOfOneRegridCarryTheSolverEstimates) {
  const Surface s = curved(41);
  const qvtest::RunResult r = qvtest::run_in_child([&] {
    install(s);
    qv::regrid_freesurface();
    std::vector<double> v;
    const auto record = [&v](const Array1<int>& ip, const Array1<double>& rp) {
      for (int i = 1; i <= 12; ++i) v.push_back(ip(i));
      for (int i = 1; i <= 12; ++i) v.push_back(i == 9 || i == 10 ? 0.0 : rp(i));  // CPU times vary
    };
    record(qv::regrid_storage().iparm1, qv::regrid_storage().rparm1);
    const OldSplines old(s);
    const int n = s.n();
    const regridtest::Pattern p(n);
    const Array1<float> xs = regridtest::floats(old.xs), ys = regridtest::floats(old.ys),
                        ps = regridtest::floats(old.ps);
    Array1<float> q3(n - 1), q2(n - 1), q1(n - 1), q0(n - 1);
    for (const bool afresh : {false, true}) {
      Array1<int> ip(12);
      Array1<double> rp(12);
      bool first = true;
      for (const Array1<float>* y : {&xs, &ys, &ps}) {
        if (afresh) first = true;
        qv::mspfit(n, old.arclen, *y, 99.0F, 99.0F, ip, rp, p.ia, p.ja, q3, q2, q1, q0, first);
      }
      record(ip, rp);
    }
    qvtest::send_values(v);
  });
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.pauses, 0) << r.out;
  ASSERT_EQ(r.values.size(), 72U);
  const std::vector<double> regrid(r.values.begin(), r.values.begin() + 24);
  const std::vector<double> carried(r.values.begin() + 24, r.values.begin() + 48);
  const std::vector<double> afresh(r.values.begin() + 48, r.values.end());
  EXPECT_EQ(regrid, carried);
  // The adaptive estimates (iterations, CME, OMEGA, SPECR) show the difference.
  bool differs = false;
  for (const std::size_t slot : {0U, 13U, 16U, 17U}) differs = differs || carried[slot] != afresh[slot];
  EXPECT_TRUE(differs);
}

// Two nodes: each of the three fits has an empty system (solver code 51) and
// pauses; no node moves, both come back rounded to single precision.
TEST(Regrid, TwoNodesPauseThreeTimes) {
  const Surface s{{0.1, 2.3}, {0.01, -0.03}, {0.7, 1.1}};
  const Regridded r = regridded(s);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.pauses, 3) << r.out;
  const Surface& got = r.surface;
  ASSERT_EQ(got.n(), 2);
  for (std::size_t e = 0; e < 2; ++e) {
    EXPECT_EQ(got.x[e], rounded(s.x[e]));
    EXPECT_EQ(got.eta[e], rounded(s.eta[e]));
    EXPECT_EQ(got.fps[e], rounded(s.fps[e]));
  }
  EXPECT_EQ(qvtest::count_of(r.out, "INVALID MATRIX DIMENSION"), 3U) << r.out;
  EXPECT_EQ(qvtest::count_of(r.out, "Total time taken"), 3U) << r.out;
  EXPECT_EQ(r.out.find(" ENTERING REGRID\n"), 0U) << r.out;
  EXPECT_EQ(r.out.rfind(" Finished Regridding\n"), r.out.size() - 21) << r.out;
}

// A zero-length interval or a non-finite value would give NaN at every
// interior node: the regrid warns, names the step and the nodes, and leaves
// the surface exactly as it was.
TEST(Regrid, DegenerateSurfaceIsLeftUntouched) {
  struct Case {
    const char* what;
    int node;       // 1-based node that is spoiled
    int pair;       // first node of the pair the warning names
  };
  for (const Case c : {Case{"coincident", 6, 5}, Case{"nan potential", 7, 6}, Case{"infinite elevation", 1, 1},
                       Case{"coincident last", 21, 20}, Case{"nan potential beside a double zero interval", 12, 11}}) {
    Surface s = curved(21);
    const std::size_t k = static_cast<std::size_t>(c.node - 1);
    if (std::string(c.what).starts_with("nan potential beside")) {
      // Alone, the two zero-length intervals are the solver's to reject.
      s.x[5] = s.x[6] = s.x[4];
      s.eta[5] = s.eta[6] = s.eta[4];
      s.fps[k] = std::numeric_limits<double>::quiet_NaN();
    } else if (std::string(c.what).starts_with("coincident")) {
      s.x[k] = s.x[k - 1];
      s.eta[k] = s.eta[k - 1];
    } else if (std::string(c.what) == "nan potential") {
      s.fps[k] = std::numeric_limits<double>::quiet_NaN();
    } else {
      s.eta[k] = std::numeric_limits<double>::infinity();
    }
    // In a child, so that a solver run into its limit pauses instead of hanging.
    const Regridded child = regridded(s);
    ASSERT_EQ(child.exit_status, 0) << c.what << "\n" << child.out;
    EXPECT_EQ(child.pauses, 0) << c.what;
    const std::string& out = child.out;
    const Surface& r = child.surface;
    ASSERT_EQ(r.n(), s.n()) << c.what;
    for (std::size_t i = 0; i < s.x.size(); ++i) {
      EXPECT_EQ(r.x[i], s.x[i]) << c.what << i;
      EXPECT_EQ(r.eta[i], s.eta[i]) << c.what << i;
      if (!std::isnan(s.fps[i])) {
        EXPECT_EQ(r.fps[i], s.fps[i]) << c.what << i;
      }
    }
    const std::regex warning(" WARNING: REGRID SKIPPED AT STEP +7 NODES +" + std::to_string(c.pair) + " +" +
                             std::to_string(c.pair + 1) + "\n");
    EXPECT_TRUE(std::regex_search(out, warning)) << c.what << "\n" << out;
    EXPECT_EQ(out.find("Total time taken"), std::string::npos) << c.what << "\n" << out;
  }
}

// Two successive zero-length intervals: the solver rejects the zero diagonal
// (code 401) in each fit, which pauses; the fits then have zero moments, so
// every interior node lies on the old chord polygon, evaluated in single
// precision exactly as the pieces are: dy*t + y.  Being exact, this also
// shows the arc lengths summed in double precision and rounded at every node
// (summed in single precision they differ by an ulp at many of the 2500
// nodes of the full capacity), and the coordinate differences of a chord
// formed in single precision (on the five-node surface, formed in double
// precision they give a first chord one ulp longer).
TEST(Regrid, DoubleZeroIntervalTakesChordsAfterPauses) {
  Surface full = curved(qv::RegridStorage::capacity);
  full.x[5] = full.x[6] = full.x[4];
  full.eta[5] = full.eta[6] = full.eta[4];
  const double x2 = 0.294620544, e2 = 0.039320536;
  const Surface five{{0.25, x2, x2, x2, 0.9}, {-0.000165612873, e2, e2, e2, 0.01}, {0.3, 0.5, 0.5, 0.5, 0.2}};
  for (const Surface& s : {full, five}) {
    const Regridded r = regridded(s);
    ASSERT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.pauses, 3) << r.out;
    EXPECT_EQ(qvtest::count_of(r.out, "DIAGONAL ENTRY IN ROW"), 3U) << r.out;
    const Surface& got = r.surface;
    ASSERT_EQ(got.n(), s.n());
    const OldSplines old(s);
    const int n = s.n();
    const auto chord = [&](const std::vector<double>& y, float at) {
      int m = 2;
      while (m <= n && old.arclen(m) < at) ++m;
      const int j = m <= n ? m - 1 : n - 1;
      const float y0 = static_cast<float>(y[static_cast<std::size_t>(j - 1)]);
      const float y1 = static_cast<float>(y[static_cast<std::size_t>(j)]);
      const float dy = (y1 - y0) / (old.arclen(j + 1) - old.arclen(j));
      return static_cast<double>(dy * (at - old.arclen(j)) + y0);
    };
    int wrong = 0;
    for (int i = 2; i <= n - 1; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      const float at = static_cast<float>(old.at(i));
      if (got.x[k] != chord(old.xs, at) || got.eta[k] != chord(old.ys, at) || got.fps[k] != chord(old.ps, at)) {
        if (++wrong <= 5) ADD_FAILURE() << n << " nodes: node " << i;
      }
    }
    EXPECT_EQ(wrong, 0) << n << " nodes";
  }
}

// With the right wall's Dirichlet coupling on, surface node nx+1 keeps its
// potential in the last Dirichlet entry, fps(nfps), behind the wall nodes
// below it: the regrid takes it from there and puts it back there, leaves the
// wall nodes below alone, and gives the surface of the ordinary lists.
TEST(Regrid, CoupledWallTakesTheWallPotentialFromTheLastDirichletEntry) {
  const Surface s = curved(41);
  const Surface plain = regrid_quietly(s);
  const qvtest::RunResult r = qvtest::run_in_child([&] {
    install(s);
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    g.nz = 2;
    coupletest::append_wall_nodes(g, 7.5);
    qv::regrid_freesurface();
    std::vector<double> v = flatten(current());
    v.resize(2 * s.x.size());
    v.insert(v.end(), g.fps.span().begin(), g.fps.span().end());
    qvtest::send_values(v);
  });
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  ASSERT_EQ(r.values.size(), 2 * s.x.size() + 43);
  const std::size_t n = s.x.size();
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(r.values[i], plain.x[i]) << i;
    EXPECT_EQ(r.values[n + i], plain.eta[i]) << i;
  }
  const double* fps = r.values.data() + 2 * n;  // fps(1..43): surface 1..40, wall levels 1..3
  for (std::size_t i = 0; i + 1 < n; ++i) EXPECT_EQ(fps[i], plain.fps[i]) << i;
  EXPECT_EQ(fps[40], 7.5);
  EXPECT_EQ(fps[41], 7.5);
  EXPECT_EQ(fps[42], plain.fps[n - 1]);
  EXPECT_NE(plain.fps[n - 1], 7.5);

  // The coupling switched on over the ordinary lists is a fault.
  install(s);
  qv::fem_globalmodule().dirch = "Y";
  EXPECT_NE(qvtest::fatal_message([] { qv::regrid_freesurface(); }).find("Dirichlet lists"), std::string::npos);
  qv::reset_model_state();
}

TEST(Regrid, NodeCountOutsideCapacityIsFatal) {
  for (const int n : {1, qv::RegridStorage::capacity + 1}) {
    Array1<double> p(n), x(n), eta(n);
    for (int i = 1; i <= n; ++i) x(i) = i;
    EXPECT_THROW(qv::chkregrid(p, x, eta, n), rt::Fatal) << n;
  }
}

// The interval search: the first knot at or beyond s ends the interval; past
// the last knot the last interval is used.
TEST(Regrid, MintpIntervalChoice) {
  const Array1<float> knots = regridtest::floats({0.0, 1.0, 1.0, 2.5});
  const Array1<float> q3 = regridtest::floats({0.0, 0.0, 1.0}), q2 = regridtest::floats({0.0, 0.0, 0.0}),
                      q1 = regridtest::floats({1.0, 5.0, 0.0}), q0 = regridtest::floats({10.0, 20.0, 30.0});
  EXPECT_EQ(qv::mintp(0.5F, knots, 4, q3, q2, q1, q0), 10.5F);
  EXPECT_EQ(qv::mintp(1.0F, knots, 4, q3, q2, q1, q0), 11.0F);  // knot 2 reaches it: interval 1
  EXPECT_EQ(qv::mintp(2.0F, knots, 4, q3, q2, q1, q0), 31.0F);  // on interval 3, t = 1
  EXPECT_EQ(qv::mintp(3.5F, knots, 4, q3, q2, q1, q0), 45.625F);  // beyond: interval 3, t = 2.5
}

}  // namespace
