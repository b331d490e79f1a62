#include "simulation/mspfit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/fatal.hpp"
#include "simulation/regrid.hpp"
#include "sparsesolver/zodude.hpp"
#include "regrid_support.hpp"

namespace {

using regridtest::floats;
using regridtest::Pattern;
using rt::Array1;

constexpr double kZeta = 4.999999873689376e-6;

struct Fit {
  int n = 0;
  Array1<float> q3, q2, q1, q0;
  Array1<int> iparm{12};
  Array1<double> rparm{12};
  std::string out;

  // Moment at knot i (1-based) from the coefficients.
  double moment(int i) const { return i < n ? 2.0 * q2(i) : 0.0; }
  float value(const Array1<float>& s, float t) const { return qv::mintp(t, s, n, q3, q2, q1, q0); }
};

// One fit from the solver defaults, run in a child so that an unexpected
// operator pause fails the test instead of waiting for an answer.
Fit fit(const Array1<float>& s, const Array1<float>& y) {
  Fit f;
  f.n = s.size();
  const int m = f.n - 1;
  const qvtest::RunResult r = qvtest::run_in_child([&] {
    Array1<float> q3(m), q2(m), q1(m), q0(m);
    Array1<int> iparm(12);
    Array1<double> rparm(12);
    const Pattern p(f.n);
    bool first = true;
    qv::mspfit(f.n, s, y, 99.0F, 99.0F, iparm, rparm, p.ia, p.ja, q3, q2, q1, q0, first);
    std::vector<double> v;
    for (const Array1<float>* q : {&q3, &q2, &q1, &q0}) {
      for (int i = 1; i <= m; ++i) v.push_back((*q)(i));
    }
    for (int i = 1; i <= 12; ++i) v.push_back(iparm(i));
    for (int i = 1; i <= 12; ++i) v.push_back(rparm(i));
    v.push_back(first ? 1.0 : 0.0);
    qvtest::send_values(v);
  });
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.pauses, 0) << r.out;
  f.out = r.out;
  for (Array1<float>* q : {&f.q3, &f.q2, &f.q1, &f.q0}) q->allocate(m);
  if (r.values.size() != static_cast<std::size_t>(4 * m + 25)) {
    ADD_FAILURE() << "the fit did not finish";
    return f;
  }
  std::size_t at = 0;
  for (Array1<float>* q : {&f.q3, &f.q2, &f.q1, &f.q0}) {
    for (int i = 1; i <= m; ++i) (*q)(i) = static_cast<float>(r.values[at++]);
  }
  for (int i = 1; i <= 12; ++i) f.iparm(i) = static_cast<int>(r.values[at++]);
  for (int i = 1; i <= 12; ++i) f.rparm(i) = r.values[at++];
  EXPECT_EQ(r.values[at], 0.0) << "first-fit flag left set";
  return f;
}

// A spline built from chosen moments is recovered: the moments to a few ZETA
// and the values between the knots.
TEST(Mspfit, RecoversSplineOfChosenMoments) {
  const std::vector<double> s = {0.0, 1.0, 2.25, 3.0, 4.5, 5.25, 6.5, 8.0};
  const std::vector<double> m = {0.0, 0.8, -1.2, 0.5, 1.5, -0.7, 0.3, 0.0};
  // Ordinates that satisfy the moment equations, from y(1) and the first
  // slope: dy(k+1) = dy(k) + (h(k)M(k) + 2(h(k)+h(k+1))M(k+1) + h(k+1)M(k+2))/6.
  std::vector<double> y(s.size());
  y[0] = 0.3;
  double slope = 0.4;
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    const double h = s[k + 1] - s[k];
    y[k + 1] = y[k] + h * slope;
    if (k + 2 < s.size()) {
      const double h2 = s[k + 2] - s[k + 1];
      slope += (h * m[k] + 2.0 * (h + h2) * m[k + 1] + h2 * m[k + 2]) / 6.0;
    }
  }
  const Fit f = fit(floats(s), floats(y));
  const double mmax = 1.5;
  for (int i = 1; i <= f.n; ++i) EXPECT_NEAR(f.moment(i), m[static_cast<std::size_t>(i - 1)], 4.0 * kZeta * mmax) << i;
  EXPECT_EQ(f.q2(1), 0.0F);
  const Array1<float> sf = floats(s);
  for (std::size_t k = 0; k + 1 < s.size(); ++k) {
    for (const double frac : {0.25, 0.5, 0.8}) {
      const double t = s[k] + frac * (s[k + 1] - s[k]);
      EXPECT_NEAR(f.value(sf, static_cast<float>(t)), regridtest::spline_value(s, y, m, t), 2e-5) << t;
    }
  }
}

// sin on [0, 2 pi] has natural ends; between the knots a cubic spline is
// within (5/384) h^4 max|f''''| of it.
TEST(Mspfit, InterpolatesSineWithinInterpolationError) {
  const int n = 33;
  const double h = 2.0 * std::numbers::pi / (n - 1);
  std::vector<double> s(n), y(n);
  for (int i = 0; i < n; ++i) {
    s[static_cast<std::size_t>(i)] = i * h;
    y[static_cast<std::size_t>(i)] = std::sin(i * h);
  }
  const Array1<float> sf = floats(s);
  const Fit f = fit(sf, floats(y));
  const double bound = 5.0 / 384.0 * std::pow(h, 4) + 1e-6;
  for (int i = 1; i <= n - 1; ++i) {
    const float mid = sf(i) + 0.5F * (sf(i + 1) - sf(i));
    EXPECT_NEAR(f.value(sf, mid), std::sin(static_cast<double>(mid)), bound) << i;
  }
}

// Three knots: a single equation, which the solver meets exactly, so the
// roundings of the fit show: the diagonal 2(h(1)+h(2)), the right-hand side
// 6(dy(2)-dy(1)) and 6h(i) formed in single precision, the coefficients in
// double precision from the moments and stored in single precision.  The
// knots are ones where forming any of these in double precision would change
// a stored coefficient.
TEST(Mspfit, ThreeKnotsSingleEquationRoundings) {
  const std::vector<std::vector<float>> cases = {{0.127399996F, 1.26740003F, 0.300000012F, 0.600000024F, 0.105999999F},
                                                 {0.483599991F, 1.49959993F, 0.300000012F, 0.639999986F, 0.184F}};
  for (const std::vector<float>& c : cases) {
    const Array1<float> s = floats({0.0, c[0], c[1]}), y = floats({c[2], c[3], c[4]});
    const Fit f = fit(s, y);
    const float h1 = s(2) - s(1), h2 = s(3) - s(2);
    const float d1 = (y(2) - y(1)) / h1, d2 = (y(3) - y(2)) / h2;
    const float diag = 2.0F * (h1 + h2), rhs = 6.0F * (d2 - d1);
    const double m2 = static_cast<double>(rhs) / static_cast<double>(diag);
    EXPECT_EQ(f.q2(1), 0.0F);
    EXPECT_EQ(f.q2(2), static_cast<float>(m2 / 2.0));
    EXPECT_EQ(f.q3(1), static_cast<float>(m2 / static_cast<double>(6.0F * h1)));
    EXPECT_EQ(f.q3(2), static_cast<float>(-m2 / static_cast<double>(6.0F * h2)));
    EXPECT_EQ(f.q1(1), static_cast<float>(static_cast<double>(d1) - static_cast<double>(h1) * m2 / 6.0));
    EXPECT_EQ(f.q1(2), static_cast<float>(static_cast<double>(d2) - static_cast<double>(h2) * (2.0 * m2) / 6.0));
    EXPECT_EQ(f.q0(1), y(1));
    EXPECT_EQ(f.q0(2), y(2));
  }
}

// Against a direct tridiagonal solve of the same system the moments agree to
// the stopping tolerance; each fit writes one "Total time taken" record after
// the solver's convergence line.
TEST(Mspfit, MomentsAgreeWithDirectSolve) {
  struct Case {
    int n;
    double spread;  // unevenness of the knots
  };
  for (const Case c : {Case{3, 0.4}, Case{4, 0.3}, Case{12, 0.45}, Case{80, 0.3}}) {
    std::vector<double> s(static_cast<std::size_t>(c.n)), y(static_cast<std::size_t>(c.n));
    double at = 0.0;
    for (int i = 0; i < c.n; ++i) {
      s[static_cast<std::size_t>(i)] = at;
      y[static_cast<std::size_t>(i)] = std::cos(1.7 * i) + 0.3 * std::sin(0.4 * i * i);
      at += 0.2 * (1.0 + c.spread * std::sin(2.3 * i + 0.5));
    }
    const Array1<float> sf = floats(s), yf = floats(y);
    const Fit f = fit(sf, yf);
    const std::vector<double> m = regridtest::direct_moments(sf, yf);
    const double mmax = std::abs(*std::max_element(m.begin(), m.end(), [](double a, double b) {
      return std::abs(a) < std::abs(b);
    }));
    double worst = 0.0;
    for (int i = 1; i <= c.n; ++i) worst = std::max(worst, std::abs(f.moment(i) - m[static_cast<std::size_t>(i - 1)]));
    EXPECT_LE(worst, 2.0 * kZeta * mmax) << "n = " << c.n;
    // End moments are exactly zero; the chord is kept in q0 and q1.
    EXPECT_EQ(f.q2(1), 0.0F);
    EXPECT_NEAR(f.moment(c.n - 1) + 6.0 * (sf(c.n) - sf(c.n - 1)) * f.q3(c.n - 1), 0.0, 1e-5 * mmax);
    for (int i = 1; i <= c.n - 1; ++i) EXPECT_EQ(f.q0(i), yf(i));

    EXPECT_EQ(qvtest::count_of(f.out, "Total time taken"), 1U) << f.out;
    const std::size_t conv = f.out.find("SSORSI  HAS CONVERGED IN");
    const std::size_t total = f.out.find(" Total time taken");
    ASSERT_NE(conv, std::string::npos) << f.out;
    EXPECT_LT(conv, total);
    EXPECT_EQ(f.out.find('\n', total), f.out.size() - 1) << "the time record is the last line";
  }
}

// The first fit resets the parameters to the solver defaults; every fit sets
// ITMAX, LEVEL, ISYM, ZETA and TIME2 anew and keeps every other slot.
TEST(Mspfit, FirstFitResetsLaterFitsCarryOver) {
  const qvtest::RunResult r = qvtest::run_in_child([] {
    std::vector<double> s, y;
    for (int i = 0; i < 20; ++i) {
      s.push_back(0.1 * i + 0.01 * (i % 3));
      y.push_back(std::sin(0.3 * i));
    }
    const Array1<float> sf = floats(s), yf = floats(y);
    const Pattern p(20);
    Array1<float> q3(19), q2(19), q1(19), q0(19);
    Array1<int> iparm(12);     // all zero, as at the start of a run
    Array1<double> rparm(12);
    bool first = true;
    qv::mspfit(20, sf, yf, 99.0F, 99.0F, iparm, rparm, p.ia, p.ja, q3, q2, q1, q0, first);
    std::vector<double> v = {first ? 1.0 : 0.0, rparm(1), rparm(8), rparm(4), double(iparm(4)),
                             double(iparm(2)), double(iparm(5)), double(iparm(1))};
    // A later fit: the written-back iteration count must not become the
    // limit, a changed FF stays, ZETA and LEVEL are set anew.
    iparm(1) = 1;
    iparm(2) = 0;
    rparm(1) = 1e-2;
    rparm(4) = 0.5;
    qv::mspfit(20, sf, yf, 99.0F, 99.0F, iparm, rparm, p.ia, p.ja, q3, q2, q1, q0, first);
    v.insert(v.end(), {rparm(1), rparm(4), double(iparm(2)), double(iparm(1))});
    qvtest::send_values(v);
  });
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.pauses, 0) << r.out;
  ASSERT_EQ(r.values.size(), 12U);
  EXPECT_EQ(r.values[0], 0.0);                       // flag cleared
  EXPECT_EQ(r.values[1], kZeta);                      // not 5.0e-6
  EXPECT_EQ(r.values[2], 1.0000000036274937e-13);     // default TOL from dfault
  EXPECT_EQ(r.values[3], 0.75);                       // default FF
  EXPECT_EQ(r.values[4], 6.0);                        // default NOUT
  EXPECT_EQ(r.values[5], 1.0);                        // LEVEL
  EXPECT_EQ(r.values[6], 1.0);                        // ISYM: full rows
  EXPECT_GT(r.values[7], 1.0);                        // iterations of the first fit
  EXPECT_EQ(r.values[8], kZeta);
  EXPECT_EQ(r.values[9], 0.5);
  EXPECT_EQ(r.values[10], 1.0);
  EXPECT_EQ(qvtest::count_of(r.out, "HAS CONVERGED"), 2U) << r.out;
  EXPECT_EQ(qvtest::count_of(r.out, "Total time taken"), 2U) << r.out;
}

// Two knots: an empty system; the solver reports 51 before it reads the
// clock, the fit prints a time of 0, pauses and then returns the chord.
TEST(Mspfit, TwoKnotsPauseThenChord) {
  const qvtest::RunResult r = qvtest::run_in_child([] {
    const Array1<float> s = floats({0.5, 2.0}), y = floats({1.0, -2.0});
    const Pattern p(2);
    Array1<float> q3(1), q2(1), q1(1), q0(1);
    q3(1) = q2(1) = q1(1) = q0(1) = 7.0F;
    // A later fit of a regrid: the previous solve's time is still in TIME2.
    Array1<int> iparm(12);
    Array1<double> rparm(12);
    zodude::dfault(iparm.data(), rparm.data());
    rparm(10) = 5.0;
    bool first = false;
    qv::mspfit(2, s, y, 99.0F, 99.0F, iparm, rparm, p.ia, p.ja, q3, q2, q1, q0, first);
    qvtest::send_values({q3(1), q2(1), q1(1), q0(1), rparm(10)});
  });
  ASSERT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(r.pauses, 1) << r.out;
  ASSERT_EQ(r.values.size(), 5U);
  EXPECT_EQ(r.values[0], 0.0);
  EXPECT_EQ(r.values[1], 0.0);
  EXPECT_EQ(r.values[2], static_cast<double>(-3.0F / 1.5F));
  EXPECT_EQ(r.values[3], 1.0);
  EXPECT_EQ(r.values[4], 0.0);
  EXPECT_NE(r.out.find("INVALID MATRIX DIMENSION, N ="), std::string::npos) << r.out;
  const std::size_t total = r.out.find(" Total time taken");
  ASSERT_NE(total, std::string::npos) << r.out;
  EXPECT_EQ(std::stod(r.out.substr(total + 17, 24)), 0.0);
  EXPECT_LT(r.out.find("INVALID MATRIX"), total);
  EXPECT_LT(total, r.out.find("SIGTERM"));
}

TEST(Mspfit, PrescribedEndSlopesAreRefused) {
  const Array1<float> s = floats({0.0, 1.0, 2.0}), y = floats({0.0, 1.0, 0.0});
  const Pattern p(3);
  Array1<float> q3(2), q2(2), q1(2), q0(2);
  Array1<int> iparm(12);
  Array1<double> rparm(12);
  bool first = true;
  EXPECT_THROW(qv::mspfit(3, s, y, 0.0F, 99.0F, iparm, rparm, p.ia, p.ja, q3, q2, q1, q0, first), rt::Fatal);
}

}  // namespace
