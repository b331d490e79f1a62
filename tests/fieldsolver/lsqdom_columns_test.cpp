// lsqdom_columns: the gradient on chosen columns is that of the whole tank,
// bit for bit, and nothing else is touched.
#include "fieldsolver/lsqdom_columns.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fieldsolver/field_support.hpp"
#include "fieldsolver/lindata.hpp"
#include "model/fem_globalmodule.hpp"
#include "fieldsolver/velocitylsqdom.hpp"

namespace {

using qvtest::Array2;
using qvtest::Field;

TEST(LsqdomColumns, WantedColumnsMatchTheWholeTankBitForBit) {
  std::mt19937 gen(7);
  const double b = 0.37;
  // The small sizes matter: with nx = 1 both columns are end columns, and with nz = 1 each column
  // has only its bed and surface nodes.
  for (const int nx : {1, 2, 3, 4, 9}) {
    for (const int nz : {1, 2, 3, 6}) {
      const Field f = qvtest::make_field(nx, nz, qvtest::distorted(nx, nz, 0.08, 0.02),
                                         [](double x, double y) { return std::sin(1.3 * x) * std::cosh(0.7 * y) + 0.2 * x * y; });
      Array2<double> whole(f.node(), 2);
      // One run over the whole tank serves as the reference for all patterns of this mesh.
      qv::velocitylsqdom(nx, nz, f.node(), f.pp, f.coord, b, whole);
      // Patterns: every single column, both ends, all, none, and random sets.
      std::vector<std::vector<bool>> patterns;
      for (int j = 0; j <= nx; ++j) {
        // The pattern counts from 0 while mesh columns count from 1: w[j] stands for column j + 1.
        std::vector<bool> w(static_cast<std::size_t>(nx + 1), false);
        w[static_cast<std::size_t>(j)] = true;
        patterns.push_back(w);
      }
      patterns.emplace_back(static_cast<std::size_t>(nx + 1), true);
      patterns.emplace_back(static_cast<std::size_t>(nx + 1), false);
      for (int r = 0; r < 20; ++r) {
        std::vector<bool> w(static_cast<std::size_t>(nx + 1));
        // Each column is wanted with a chance of about one in three, which gives gaps and runs of
        // neighbouring columns.
        for (std::size_t j = 0; j < w.size(); ++j) w[j] = gen() % 3 == 0;
        patterns.push_back(w);
      }
      for (const std::vector<bool>& w : patterns) {
        Array2<double> part(f.node(), 2);
        part.fill(-7.5);  // rows of unwanted columns keep it
        qv::lsqdom_columns(nx, nz, f.node(), f.pp, f.coord, b, w, part);
        for (int j = 1; j <= nx + 1; ++j) {
          for (int k = 1; k <= nz + 1; ++k) {
            const int n = (j - 1) * (nz + 1) + k;
            for (int c = 1; c <= 2; ++c) {
              const double expect = w[static_cast<std::size_t>(j - 1)] ? whole(n, c) : -7.5;
              // Comparing bit patterns is stricter than ==, which would accept -0.0 for 0.0, and
              // it also lets identical NaNs match.
              ASSERT_EQ(std::bit_cast<std::uint64_t>(part(n, c)), std::bit_cast<std::uint64_t>(expect))
                  << "nx " << nx << " nz " << nz << " column " << j << " row " << k << " component " << c;
            }
          }
        }
      }
    }
  }
}

TEST(LsqdomColumns, BadExtentsAreReportedAsByTheWholeTankCall) {
  const Field f = qvtest::make_field(3, 2, qvtest::distorted(3, 2, 0.0, 0.0), [](double x, double) { return x; });
  Array2<double> vel(f.node(), 2);
  const std::vector<bool> w(4, true);
  // A 3 by 2 mesh has 12 nodes and the call claims 11. The pattern has its proper four entries, so
  // only the node count is at fault.
  EXPECT_THROW(qv::lsqdom_columns(3, 2, f.node() - 1, f.pp, f.coord, 0.0, w, vel), rt::Fatal);
}

// Every node lindata reads for a point lies in the columns lindata_columns
// names, for points anywhere on, inside and around a distorted tank mesh, with
// the tank locator and without it.
TEST(LindataColumns, HoldEveryNodeLindataReads) {
  std::mt19937 gen(3);
  for (const auto& [nx, nz] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{9, 4}, std::pair{20, 6}}) {
    qvtest::setup_state(nx, nz, 3.0, 1.0, 1.0, "LSQ");
    qv::FemGlobalModule& g = qv::fem_globalmodule();
    // The coordinates are replaced before the pointers below are taken, so these refer to the
    // distorted mesh.
    g.coord = qvtest::column_coord(nx, nz, qvtest::distorted(nx, nz, 0.1, 0.05));
    const double* xn = g.coord.data();
    const double* yn = g.coord.data() + g.node;
    const int* ien = g.elenod.data();
    ASSERT_TRUE(qv::lindata_uses_locator(g.node, xn, yn, ien, g.element));
    std::vector<std::pair<double, double>> points;
    std::uniform_real_distribution<double> ux(-0.3, 3.3), uy(-1.6, 0.6);
    for (int i = 0; i < 300; ++i) points.emplace_back(ux(gen), uy(gen));
    for (int n = 1; n <= g.node; ++n) {
      const double x = g.coord(n, 1), y = g.coord(n, 2);
      // Nine points per node: the node itself and its neighbours one representable step away. The
      // targets -10 and 10 lie beyond the tank and only set the direction of the step.
      for (const double dx : {-1.0, 0.0, 1.0})
        for (const double dy : {-1.0, 0.0, 1.0})
          points.emplace_back(dx == 0 ? x : std::nextafter(x, 10 * dx), dy == 0 ? y : std::nextafter(y, 10 * dy));
    }
    points.emplace_back(std::nan(""), 0.0);
    for (const bool located : {true, false}) {
      for (const auto& [x, y] : points) {
        // The element is found once per point in each pass and is the yardstick for both settings
        // of located.
        const int e = qv::lindata_element(g.node, xn, yn, ien, g.element, x, y);
        int first = 0, last = 0;
        const bool any = qv::lindata_columns(nx, nz, g.node, xn, yn, ien, g.element, located, x, y, first, last);
        // For a point in no element, the full scan must name no columns. With the locator a range
        // may still be given, so nothing is required of it there.
        if (e == 0) {
          if (!located) {
            EXPECT_FALSE(any);
          }
          continue;
        }
        ASSERT_TRUE(any) << x << " " << y;
        EXPECT_GE(first, 1);
        EXPECT_LE(last, nx + 1);
        for (int a = 1; a <= 3; ++a) {
          // Turns a node number into its column: with nz = 3, nodes 5 to 8 give 2. The range may
          // be wider than the element's columns, but it must not miss one.
          const int col = (g.elenod(e, a) - 1) / (nz + 1) + 1;
          EXPECT_TRUE(first <= col && col <= last) << std::hexfloat << x << " " << y << " column " << col;
        }
      }
    }
  }
  // This test has no fixture, so it clears the shared model state itself for the tests that
  // follow.
  qv::reset_model_state();
}

}  // namespace
