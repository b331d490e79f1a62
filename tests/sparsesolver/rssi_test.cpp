// The reduced-system semi-iterative driver: its iterates with fixed
// parameters against a plain Chebyshev iteration on the reduced system, its
// workspace, and golden transcripts whose stopping-test and RHO columns a
// plain Chebyshev iteration with the printed parameter changes reproduces.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sparsesolver/iterates.hpp"
#include "sparsesolver/systems.hpp"
#include "sparsesolver/zodude.hpp"
#include "support/testsupport.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::capture_stdout;
using zodtest::Csr;
using zodtest::dot;
using zodtest::Solve;

// Chebyshev semi-iteration on S y = c for the eigenvalues of K H = I - S in
// [0, cme^2], restarted at the iterations of `restarts` with a new cme.
struct Chebyshev {
  const zodtest::ReducedSystem& red;
  double e = 0.0, gamma = 0.0, sigma = 0.0, rho = 1.0;
  int start = 0;  // iteration of the last restart
  std::vector<double> previous, current;

  Chebyshev(const zodtest::ReducedSystem& r, std::vector<double> y0) : red(r), previous(y0), current(y0) {}
  void restart(double cme, int iteration) {
    e = cme * cme;
    gamma = 2.0 / (2.0 - e);
    sigma = e / (2.0 - e);
    start = iteration;
  }
  std::vector<double> residual() const {
    std::vector<double> d = red.times(current);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = red.c[i] - d[i];
    return d;
  }
  // The step of iteration k.
  void step(int k) {
    const std::vector<double> d = residual();
    const int p = k - start;
    rho = p == 0 ? 1.0 : p == 1 ? 1.0 / (1.0 - sigma * sigma * 0.5) : 1.0 / (1.0 - sigma * sigma * rho * 0.25);
    std::vector<double> next(d.size());
    for (std::size_t i = 0; i < d.size(); ++i)
      next[i] = rho * (gamma * d[i] + current[i]) + (1.0 - rho) * previous[i];
    previous = current;
    current = next;
  }
};

// Not adaptive, with CME given: the iterates on the black points are those
// of the plain Chebyshev iteration on the reduced system, unscaled.
TEST(Rssi, FixedParameterIteratesAreThoseOfChebyshevIteration) {
  for (const bool symmetric : {true, false}) {
    const zodtest::ReducedIterates r = zodtest::reduced_iterates(zodude::rssi, symmetric, [](Solve& sol) {
      sol.iparm[0] = 25;
      sol.iparm[5] = 0;
      sol.rparm[0] = 1e-12;
      sol.rparm[1] = 0.9;
    });
    EXPECT_EQ(r.sol.ier, 73);
    EXPECT_EQ(r.sol.rparm[1], 0.9);
    ASSERT_EQ(r.printed.size(), 26U);
    Chebyshev cheb(r.red, r.y0);
    cheb.restart(0.9, 0);
    for (std::size_t k = 0; k < r.printed.size(); ++k) {
      EXPECT_LE(zodtest::rel_error(r.printed[k], r.unscaled(cheb.current)), 1e-10)
          << "iteration " << k << " symmetric " << symmetric;
      cheb.step(static_cast<int>(k));
    }
  }
}

// N = 10 with NB = 5 needs N + NB reals.
TEST(Rssi, WorkspaceIsOrderPlusBlackOrder) {
  Csr s = zodtest::path_in_checkerboard_order(false);
  std::vector<double> rhs(10, 1.0), u(10, 0.0);
  Solve sol(zodude::rssi);
  sol.iparm[1] = 0;
  sol.iparm[4] = 1;
  sol.iparm[8] = 5;
  const std::string text = capture_stdout([&] { sol.run(s, rhs, u, 14); });
  EXPECT_EQ(sol.ier, 72);
  EXPECT_EQ(sol.iparm[7], 15);
  EXPECT_NE(text.find("SET IPARM(8) =        15 (NW)"), std::string::npos) << text;
  sol.run(s, rhs, u, 15);
  EXPECT_EQ(sol.ier, 0);
  EXPECT_EQ(sol.iparm[7], 15);
}

// The parameter changes printed: iteration and new CME of each block.
std::vector<std::pair<int, double>> printed_changes(const std::string& text, std::vector<double>& rayleigh) {
  std::vector<std::pair<int, double>> changes;
  int iteration = 0;
  for (const std::string& line : qvtest::lines_of(text)) {
    const std::size_t at = line.find("CHANGED AT ITERATION NO.");
    if (at != std::string::npos) iteration = std::stoi(line.substr(at + 24));
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    for (char& ch : value)
      if (ch == 'D') ch = 'E';
    if (line.find("SOLUTION TO RAYLEIGH QUOTIENT") != std::string::npos) rayleigh.push_back(std::stod(value));
    if (line.find("NEW ESTIMATE FOR CME") != std::string::npos) changes.emplace_back(iteration, std::stod(value));
  }
  return changes;
}

// The 4 x 4 grid in the order computed and in checkerboard order declared.
// Replaying the printed changes, a plain Chebyshev iteration gives the
// stopping test sqrt(2 d.d) / (|y| (1 - CME^2)) (|y| recomputed at the
// iterations 0 to 5 and every fifth) and RHO of every row (to the digits
// the printed CME keeps), and the Rayleigh
// quotient of each change is |H d| / |d| = sqrt(1 - (d, S d) / (d, d)).
TEST(RssiTranscript, GoldenAtPrintLevelsTwoAndThree) {
  struct Case {
    const char* golden;
    int level;
    bool symmetric;
    int nb;
    double cme, u1;
  };
  const Case cases[] = {
      {"rssi_lap4_full_level2", 2, false, -1, 0x1.9dc4822b8dc86p-1, 0x1.e9d00499cd1c8p-1},
      {"rssi_lap4_sym_declared_level3", 3, true, 8, 0x1.9dd40da21d194p-1, 0x1.050abf32e9d06p+0},
  };
  for (const Case& c : cases) {
    const zodtest::Transcript t = zodtest::run_transcript(zodude::rssi, c.golden, 4, c.level, c.symmetric, c.nb, c.nb >= 0);
    const zodtest::ReducedSystem red =
        zodtest::expect_reduced_transcript(t, c.golden, c.symmetric, c.nb, 12, 8, c.cme, c.u1);
    std::vector<double> rayleigh;
    const std::vector<std::pair<int, double>> changes = printed_changes(t.golden, rayleigh);
    ASSERT_EQ(changes.size(), 2U);
    ASSERT_EQ(rayleigh.size(), 2U);
    const std::vector<std::vector<double>> rows = zodtest::table_rows(t.golden, 72, 4, 15);
    ASSERT_EQ(rows.size(), 13U);

    Chebyshev cheb(red, std::vector<double>(8, 0.0));
    double cme = 0.0, unorm = 1.0;
    std::size_t next_change = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int iter = static_cast<int>(k);
      const std::vector<double> d = cheb.residual();
      if (iter <= 5 || iter % 5 == 0) {
        unorm = std::sqrt(dot(cheb.current, cheb.current));
        if (unorm == 0.0) unorm = 1.0;
      }
      const double test = std::sqrt(2.0 * dot(d, d)) / (unorm * (1.0 - cme * cme));
      EXPECT_NEAR(rows[k][1], test, 5e-5 * test) << c.golden << " " << k;
      if (k + 1 == rows.size()) break;
      if (next_change < changes.size() && changes[next_change].first == iter) {
        EXPECT_NEAR(rayleigh[next_change], std::sqrt(1.0 - dot(d, red.times(d)) / dot(d, d)), 2e-6) << c.golden;
        cme = changes[next_change].second;
        cheb.restart(cme, iter);
        ++next_change;
      }
      cheb.step(iter);
      EXPECT_NEAR(rows[k][4], cheb.rho, 1e-6) << c.golden << " " << k;
    }
    EXPECT_EQ(next_change, changes.size());
  }
}

}  // namespace
