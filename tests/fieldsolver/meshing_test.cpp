// meshing: the single-pass mesher against the program's mesher and topology
// builder on a flat bed, its one-cell columns, and counts or arrays that do
// not fit the mesh.
#include "fieldsolver/meshing.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "model/fem_globalmodule.hpp"
#include "support/steploop_support.hpp"

namespace {

// Marks the double arrays before a call to meshing, while -1 marks the integers. An entry that is
// never written then fails its comparison, and one written before a fatal stop shows up as no
// longer NaN.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A flat tank as the settings reader leaves it (breakpoints 10000.0), its
// surface nodes moved off the even spacing and its surface raised and
// lowered, meshed by meshingdep and matrix_details.
qv::FemGlobalModule& flat_tank(int nx, int nz, double alpha) {
  // The reference is to the shared model state, so the next call or the reset in TearDown replaces
  // what it shows.
  qv::FemGlobalModule& s = qvtest::small_tank(nx, nz, 3.0, 0.8);
  s.alpha = alpha;
  for (int j = 1; j <= nx + 1; ++j) {
    s.x(j) = 3.0 * (j - 1) / nx + 0.04 * std::sin(1.7 * j);
    s.eta(j) = 0.1 * std::cos(2.3 * j + 0.4);
  }
  // The bed case must follow the loop, since it is decided from the wall node as moved. For nx = 6
  // that node stands at 3 + 0.04 sin(11.9), about 2.975, far from a slopecb of 10000.
  s.bedcase = qv::bed_case(s.slopecb, s.x(nx + 1));
  qv::meshingdep(s.node, s.nx, s.nz, s.alpha, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.eta, s.x, s.h, s.h0,
                 s.coord, s.bedcase);
  qv::matrix_details();
  return s;
}

class Meshing : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;  // matrix_details writes ID.dat
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(Meshing, EqualsMeshingdepAndMatrixDetailsOnAFlatBed) {
  struct Case {
    int nx, nz;
    double alpha;
  };
  // Besides an ordinary grid, the cases take a negative alpha, a single layer of cells and a
  // single column of cells.
  for (const Case c : {Case{6, 4, 1.5}, Case{3, 2, -2.0}, Case{5, 1, 0.7}, Case{1, 7, 3.0}}) {
    const qv::FemGlobalModule& s = flat_tank(c.nx, c.nz, c.alpha);
    rt::Array2<double> coord(s.node, 2), work(c.nx + 1, c.nz + 1);
    rt::Array2<int> elenod(s.element, 3);
    coord.fill(nan);
    work.fill(nan);
    elenod.fill(-1);
    int nhbw = -1;
    // Only s.h describes the bed here, with no h0 or slopes, so the two meshers are comparable on
    // a flat bed alone. The results go to local arrays, leaving those in s as the reference.
    qv::meshing(s.node, s.element, c.nx, c.nz, c.alpha, s.eta, s.x, s.h, coord, elenod, nhbw, work);
    for (int n = 1; n <= s.node; ++n) {
      for (int d = 1; d <= 2; ++d) {
        // Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 would differ,
        // and so would a last-place rounding difference.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(coord(n, d)), std::bit_cast<std::uint64_t>(s.coord(n, d)))
            << c.nx << "x" << c.nz << ", node " << n << ", coordinate " << d;
      }
    }
    for (int e = 1; e <= s.element; ++e)
      for (int p = 1; p <= 3; ++p) EXPECT_EQ(elenod(e, p), s.elenod(e, p)) << c.nx << "x" << c.nz << ", element " << e;
    EXPECT_EQ(nhbw, s.nhbw) << c.nx << "x" << c.nz;
    // A cell's widest triangle joins node n to n + nz + 2, and the diagonal adds one. With nz = 4
    // that is 6 + 1 = 7.
    EXPECT_EQ(nhbw, c.nz + 3);
  }
}

TEST_F(Meshing, OneCellColumnsRunFromTheBedToTheSurface) {
  const int nx = 3;
  rt::Array1<double> x(nx + 1), eta(nx + 1);
  const double xs[] = {0.0, 0.7, 1.1, 2.0}, etas[] = {0.05, -0.2, 0.0, 0.3};
  for (int j = 1; j <= nx + 1; ++j) {
    x(j) = xs[j - 1];
    eta(j) = etas[j - 1];
  }
  rt::Array2<double> coord(2 * (nx + 1), 2), work(nx + 1, 2);
  rt::Array2<int> elenod(2 * nx, 3);
  int nhbw = 0;
  // With nz = 1 each column has two nodes, 2j - 1 on the bed and 2j on the surface: column 3 owns
  // nodes 5 and 6.
  qv::meshing(2 * (nx + 1), 2 * nx, nx, 1, 1.2, eta, x, 1.5, coord, elenod, nhbw, work);
  for (int j = 1; j <= nx + 1; ++j) {
    EXPECT_EQ(coord(2 * j - 1, 1), x(j));
    EXPECT_EQ(coord(2 * j, 1), x(j));
    EXPECT_EQ(coord(2 * j - 1, 2), -1.5) << "column " << j;
    EXPECT_EQ(coord(2 * j, 2), eta(j)) << "column " << j;
  }
  // Cell 1: (1, 3, 4) and (1, 4, 2); a bandwidth of nz + 3.
  EXPECT_EQ(elenod(1, 1), 1);
  EXPECT_EQ(elenod(1, 2), 3);
  EXPECT_EQ(elenod(1, 3), 4);
  EXPECT_EQ(elenod(2, 1), 1);
  EXPECT_EQ(elenod(2, 2), 4);
  EXPECT_EQ(elenod(2, 3), 2);
  EXPECT_EQ(nhbw, 4);
}

// With nx = 0 and nz = 2 one column of three nodes remains, so coordinates are still written while
// elenod stays empty. The bandwidth must be set to 0, not left at -1. The surface height expected
// at node 3 relies on eta starting at zero.
TEST_F(Meshing, NoElementsNoBandwidth) {
  rt::Array1<double> x(1), eta(1);
  rt::Array2<double> coord(3, 2), work(1, 3);
  rt::Array2<int> elenod;
  int nhbw = -1;
  qv::meshing(3, 0, 0, 2, 1.0, eta, x, 1.0, coord, elenod, nhbw, work);
  EXPECT_EQ(nhbw, 0);
  EXPECT_EQ(coord(1, 2), -1.0);
  EXPECT_EQ(coord(3, 2), 0.0);
}

// Each array one row or column short of the mesh, and counts that are no
// mesh of nx x nz cells, are fatal, naming the array or the counts, before
// anything is written.
TEST_F(Meshing, ArraysOrCountsShortOfTheMeshAreFatal) {
  const int nx = 3, nz = 2;
  // Everything starts at the right size for 3 x 2 cells, 12 nodes and 12 elements, so each case
  // has exactly one misfit.
  struct Arrays {
    int node = (nx + 1) * (nz + 1), element = 2 * nx * nz;
    rt::Array1<double> eta{nx + 1}, x{nx + 1};
    rt::Array2<double> coord{(nx + 1) * (nz + 1), 2}, work{nx + 1, nz + 1};
    rt::Array2<int> elenod{2 * nx * nz, 3};
  };
  struct Case {
    const char* what;
    std::function<void(Arrays&)> spoil;
    const char* named;
  };
  // The lambdas name nx and nz without capturing them, which compiles only while both are
  // constants. The last two cases change a count and leave the arrays alone, so the message must
  // speak of the counts.
  const Case cases[] = {
      {"eta one short", [](Arrays& a) { a.eta.allocate(nx); }, "eta holds 3 x 1 values; the mesh needs 4 x 1"},
      {"x one short", [](Arrays& a) { a.x.allocate(nx); }, "x holds 3 x 1"},
      {"coord one node short", [](Arrays& a) { a.coord.allocate(a.node - 1, 2); }, "coord holds 11 x 2"},
      {"coord of one column", [](Arrays& a) { a.coord.allocate(a.node, 1); }, "coord holds 12 x 1"},
      {"elenod one element short", [](Arrays& a) { a.elenod.allocate(a.element - 1, 3); }, "elenod holds 11 x 3"},
      {"elenod of two columns", [](Arrays& a) { a.elenod.allocate(a.element, 2); }, "elenod holds 12 x 2"},
      {"work one level short", [](Arrays& a) { a.work.allocate(nx + 1, nz); }, "work holds 4 x 2 values; the mesh needs 4 x 3"},
      {"work one column short", [](Arrays& a) { a.work.allocate(nx, nz + 1); }, "work holds 3 x 3"},
      {"one node more than the mesh", [](Arrays& a) { a.node += 1; }, "node = 13 and element = 12 are no mesh"},
      {"one element less than the mesh", [](Arrays& a) { a.element -= 1; }, "node = 12 and element = 11 are no mesh"},
  };
  for (const Case& c : cases) {
    Arrays a;
    a.x.fill(1.0);
    a.eta.fill(0.0);
    // Spoiling comes before the marking fills because it may reallocate an array, and the new
    // storage has to carry the marks too.
    c.spoil(a);
    a.coord.fill(nan);
    a.elenod.fill(-1);
    a.work.fill(nan);
    int nhbw = -1;
    const std::string message = qvtest::fatal_message(
        [&] { qv::meshing(a.node, a.element, nx, nz, 1.5, a.eta, a.x, 1.0, a.coord, a.elenod, nhbw, a.work); });
    // The prefix ties the fragment to the start of the complaint, so a short name such as x cannot
    // match inside another word.
    EXPECT_NE(message.find(std::string("meshing: ") + c.named), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(nhbw, -1) << c.what;
    EXPECT_TRUE(std::isnan(a.coord(1, 1))) << c.what;
    EXPECT_EQ(a.elenod(1, 1), -1) << c.what;
  }
}

}  // namespace
