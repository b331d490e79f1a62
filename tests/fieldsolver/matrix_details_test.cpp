// matrix_details: the exact arrays of the one-cell mesh, and a larger grid
// against an adjacency built independently from the triangles.
#include "fieldsolver/matrix_details.hpp"

#include <gtest/gtest.h>


#include <cstdio>
#include <set>
#include <vector>

#include "fieldsolver/meshingdep.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "model/fem_globalmodule.hpp"
#include "support/tank_state.hpp"
#include "support/testsupport.hpp"

namespace {

// The sizes and the element array the topology builder fills.
qv::FemGlobalModule& grid(int nx, int nz) { return qvtest::flat_tank(nx, nz, 1.0, 1.0, 1.0); }

std::vector<int> row(const qv::FemGlobalModule& fem, int i) {
  std::vector<int> r;
  for (int p = fem.ia(i); p < fem.ia(i + 1); ++p) r.push_back(fem.ja(p));
  return r;
}

class MatrixDetails : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(MatrixDetails, OneCellMesh) {
  qv::FemGlobalModule& fem = grid(1, 1);
  qv::matrix_details();
  EXPECT_EQ((std::vector<int>{fem.elenod(1, 1), fem.elenod(1, 2), fem.elenod(1, 3)}), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ((std::vector<int>{fem.elenod(2, 1), fem.elenod(2, 2), fem.elenod(2, 3)}), (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(fem.nhbw, 4);
  ASSERT_EQ(fem.rele.rows(), 1);
  EXPECT_EQ((std::vector<int>{fem.rele(1, 1), fem.rele(1, 2), fem.rele(1, 3)}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fem.nz_num, 14);
  ASSERT_EQ(fem.ia.size(), 5);
  EXPECT_EQ((std::vector<int>{fem.ia(1), fem.ia(2), fem.ia(3), fem.ia(4), fem.ia(5)}),
            (std::vector<int>{1, 5, 8, 11, 15}));
  EXPECT_EQ(row(fem, 1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(row(fem, 2), (std::vector<int>{2, 1, 4}));
  EXPECT_EQ(row(fem, 3), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(row(fem, 4), (std::vector<int>{4, 1, 2, 3}));
  // The table keeps the order in which the neighbours were met.
  EXPECT_EQ(qvtest::read_file(dir.file("ID.dat")),
            "    1   3   4   2   0   0   0\n"
            "    2   1   4   0   0   0   0\n"
            "    3   4   1   0   0   0   0\n"
            "    4   1   3   2   0   0   0\n");
}

TEST_F(MatrixDetails, LargerGridRowsAreTheSortedNeighbours) {
  const int nx = 6, nz = 4;
  qv::FemGlobalModule& fem = grid(nx, nz);
  qv::matrix_details();
  EXPECT_EQ(fem.nhbw, nz + 3);

  // Independent adjacency: every pair of nodes that share a triangle.
  std::vector<std::set<int>> nb(static_cast<std::size_t>(fem.node) + 1);
  for (int e = 1; e <= fem.element; ++e)
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        if (p != q) nb[static_cast<std::size_t>(fem.elenod(e, p))].insert(fem.elenod(e, q));
  int total = 0;
  for (int i = 1; i <= fem.node; ++i) {
    std::vector<int> want = {i};
    want.insert(want.end(), nb[static_cast<std::size_t>(i)].begin(), nb[static_cast<std::size_t>(i)].end());
    EXPECT_EQ(row(fem, i), want) << "node " << i;
    total += static_cast<int>(want.size());
  }
  EXPECT_EQ(fem.nz_num, total);
  EXPECT_EQ(fem.ia(fem.node + 1), total + 1);

  // An interior node and the surface node of the first column.
  const int n = 2 * (nz + 1) + 3;
  EXPECT_EQ(row(fem, n), (std::vector<int>{n, n - nz - 2, n - nz - 1, n - 1, n + 1, n + nz + 1, n + nz + 2}));
  EXPECT_EQ(row(fem, nz + 1), (std::vector<int>{nz + 1, nz, 2 * nz + 2}));

  // Right wall: the odd elements of the last cell column, positions 2 and 3.
  ASSERT_EQ(fem.rele.rows(), nz);
  for (int r = 1; r <= nz; ++r) {
    EXPECT_EQ(fem.rele(r, 1), 2 * ((nx - 1) * nz + r) - 1);
    EXPECT_EQ(fem.rele(r, 2), 2);
    EXPECT_EQ(fem.rele(r, 3), 3);
  }

  // Every triangle is counter-clockwise on the mesh of a sloping bed.
  fem.h = 1.0;
  fem.h0 = 0.6;
  fem.alpha = 1.0;
  fem.x.allocate(nx + 1);
  fem.eta.allocate(nx + 1);
  for (int j = 1; j <= nx + 1; ++j) {
    fem.x(j) = 0.5 * (j - 1);
    fem.eta(j) = 0.05 * (j % 2);
  }
  fem.coord.allocate(fem.node, 2);
  qv::meshingdep(fem.node, nx, nz, fem.alpha, 0.5, 1.5, 2.0, 2.5, fem.eta, fem.x, fem.h, fem.h0, fem.coord,
                 qv::BedCase::down_slope);
  for (int e = 1; e <= fem.element; ++e) {
    const int a = fem.elenod(e, 1), b = fem.elenod(e, 2), c = fem.elenod(e, 3);
    const double area = (fem.coord(b, 1) - fem.coord(a, 1)) * (fem.coord(c, 2) - fem.coord(a, 2)) -
                        (fem.coord(c, 1) - fem.coord(a, 1)) * (fem.coord(b, 2) - fem.coord(a, 2));
    EXPECT_GT(area, 0.0) << "element " << e;
  }
}

TEST_F(MatrixDetails, NoElementsEndTheRunAtTheRightWall) {
  grid(0, 2);
  int status = -1;
  const std::string out = qvtest::capture_stdout([&status] {
    try {
      qv::matrix_details();
    } catch (const rt::StopRun& stop) {
      status = stop.status;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, " " "           0" "           2" "FAIL IN RIGHT BOUNDARY\n");
  // Nothing further is built.
  EXPECT_FALSE(qvtest::file_exists(dir.file("ID.dat")));
}

}  // namespace
