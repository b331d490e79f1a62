// velocity ("FEM"), velocitydom and the element matrices velmat.
#include "fieldsolver/velocity.hpp"

#include <string>

#include "fieldsolver/bandsolve.hpp"
#include "runtime/fatal.hpp"

namespace qv {

// Works from the linear shape functions N_i = (a_i + b_i x + c_i y) / (2 area). The corners must
// run counter-clockwise, since the reverse order makes area, and with it the mass matrix,
// negative; a triangle of zero area divides by zero in the loads.
void velmat(const Vec3& cox, const Vec3& coy, const Vec3& tpp, Mat3& me, Vec3& fe1, Vec3& fe2) {
  Vec3 a, b, c;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    a[i] = cox[j] * coy[k] - cox[k] * coy[j];
    b[i] = coy[j] - coy[k];
    c[i] = cox[k] - cox[j];
  }
  const double area = (a[0] + a[1] + a[2]) / 2.0;
  // The consistent mass matrix has area/6 on the diagonal and area/12 elsewhere, so its nine
  // entries add up to the area.
  const double m = area / 12.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) me[i][j] = i == j ? 2.0 * m : m;
  const double xbar = (cox[0] + cox[1] + cox[2]) / 3.0;
  const double ybar = (coy[0] + coy[1] + coy[2]) / 3.0;
  for (int i = 0; i < 3; ++i) {
    // At the centroid each N_i is 1/3, so s is 2 area / 3 and each load comes to a third of the
    // area times the constant gradient. For corners (0,0), (1,0), (0,1) with potential x, every
    // fe1 is 1/6 and every fe2 is 0.
    const double s = a[i] + b[i] * xbar + c[i] * ybar;
    double f1 = 0.0, f2 = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double d1 = b[j] * s / (4.0 * area);
      const double d2 = c[j] * s / (4.0 * area);
      f1 += d1 * tpp[j];
      f2 += d2 * tpp[j];
    }
    fe1[i] = f1;
    fe2[i] = f2;
  }
}

namespace {

// Assembles the mass matrix into ws.assembled and the loads into f1, f2.
void assemble_projection(int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                         const rt::Array2<int>& elenod, int nhbw, int element, BandMatrix& mass,
                         rt::Array1<double>& f1, rt::Array1<double>& f2) {
  if (phi.size() < node || coord.rows() < node || elenod.rows() < element || nhbw < 1)
    rt::fatal("velocity: array extents do not match the node or element counts");
  // The element loop only adds, so it depends on the matrix and both load vectors starting at
  // zero.
  mass.reshape(node, nhbw);
  f1.allocate(node);
  f2.allocate(node);
  for (int e = 1; e <= element; ++e) {
    int nd[3];
    Vec3 cox, coy, tpp;
    for (int a = 0; a < 3; ++a) {
      nd[a] = elenod(e, a + 1);
      if (nd[a] < 1 || nd[a] > node) rt::fatal("velocity: element " + std::to_string(e) + " lies outside the mesh");
      cox[a] = coord(nd[a], 1);
      coy[a] = coord(nd[a], 2);
      tpp[a] = phi(nd[a]);
    }
    Mat3 me;
    Vec3 fe1, fe2;
    velmat(cox, coy, tpp, me, fe1, fe2);
    for (int i = 0; i < 3; ++i) {
      f1(nd[i]) += fe1[i];
      f2(nd[i]) += fe2[i];
      for (int j = 0; j < 3; ++j) {
        // The matrix is symmetric, so only its upper half is stored: row nd[i], with the diagonal
        // in band column 1. Nodes 4 and 8 meet in row 4, column 5, which needs nhbw >= 5.
        if (nd[j] < nd[i]) continue;
        const int m = nd[j] - nd[i] + 1;
        if (m > nhbw) rt::fatal("velocity: element " + std::to_string(e) + " reaches beyond the band");
        mass(nd[i], m) += me[i][j];
      }
    }
  }
}

// The v system (bed nodes 0) in fv and the u system (first column ub, last
// column 0) in fu, each on its own copy of the assembled matrix.
void solve_projection(int nx, int nz, const BandMatrix& mass, BandMatrix& work, rt::Array1<double>& fv,
                      rt::Array1<double>& fu, double ub) {
  const int nz1 = nz + 1;
  work.copy_from(mass);
  for (int j = 1; j <= nx + 1; ++j) band_impose(work, fv, (j - 1) * nz1 + 1, 0.0);
  band_eliminate(work, fv);
  band_backsubstitute(work, fv);

  // Imposing values and eliminating have changed work, and u has other prescribed nodes than v, so
  // the second system starts from a fresh copy.
  work.copy_from(mass);
  for (int n = 1; n <= nz1; ++n) band_impose(work, fu, n, ub);
  for (int n = nx * nz1 + 1; n <= (nx + 1) * nz1; ++n) band_impose(work, fu, n, 0.0);
  band_eliminate(work, fu);
  band_backsubstitute(work, fu);
}

// Nodes are numbered column by column from the bed up; the bed, surface and end-column indices
// used here hold only for this node count.
void require_mesh(int nx, int nz, int node) {
  if (nx < 1 || nz < 1 || node != (nx + 1) * (nz + 1))
    rt::fatal("velocity: needs nx >= 1, nz >= 1 and node = (nx+1)*(nz+1)");
}

}  // namespace

void velocity(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
              const rt::Array2<int>& elenod, int nhbw, int element, rt::Array1<double>& v2,
              rt::Array1<double>& v1, double ub) {
  require_mesh(nx, nz, node);
  BandWorkspace& ws = band_workspace();
  assemble_projection(node, phi, coord, elenod, nhbw, element, ws.assembled, ws.f1, ws.f2);
  // The order switches here: f1 holds the x loads and f2 the y loads, while solve_projection takes
  // the v system first. Each load vector is replaced by its solution.
  solve_projection(nx, nz, ws.assembled, ws.k, ws.f2, ws.f1, ub);
  for (int j = 1; j <= nx + 1; ++j) {
    // The top node of column j is j * (nz + 1), for example node 9 for j = 3 and nz = 2.
    v2(j) = ws.f2(j * (nz + 1));
    v1(j) = ws.f1(j * (nz + 1));
  }
}

void velocitydom(int nx, int nz, int node, const rt::Array1<double>& phi, const rt::Array2<double>& coord,
                 const rt::Array2<int>& elenod, int nhbw, int element, const rt::Array1<double>& /*unused_v2*/,
                 const rt::Array1<double>& /*unused_v1*/, rt::Array1<double>& vdom, rt::Array1<double>& udom,
                 double ub) {
  require_mesh(nx, nz, node);
  if (vdom.size() < node || udom.size() < node) rt::fatal("velocitydom: result arrays shorter than node");
  BandWorkspace& ws = band_workspace();
  // The right-hand sides are built in the result arrays themselves.
  rt::Array1<double> fv(node), fu(node);
  // The x loads go to fu and the y loads to fv, local vectors in place of the workspace's f1 and
  // f2 that velocity uses; the matrices are still the workspace's, so their earlier contents are
  // lost.
  assemble_projection(node, phi, coord, elenod, nhbw, element, ws.assembled, fu, fv);
  solve_projection(nx, nz, ws.assembled, ws.k, fv, fu, ub);
  for (int n = 1; n <= node; ++n) {
    vdom(n) = fv(n);
    udom(n) = fu(n);
  }
}

}  // namespace qv
