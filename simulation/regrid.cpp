// Free-surface regridding at equal chord arc length: chkregrid, regrid, mintp.
#include "simulation/regrid.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/mspfit.hpp"

namespace qv {

void regrid_freesurface() {
  FemGlobalModule& g = fem_globalmodule();
  const int n = g.nx + 1;
  // With the Dirichlet coupling of the right wall the surface nodes 1 .. nx
  // keep their potentials in fps(1 .. nfps1) and the wall's surface node its
  // own in the last entry of the Dirichlet lists, fps(nfps).
  const bool wall = g.dirch == "Y";
  if (!wall && g.nfps1 != n) rt::fatal("regrid: the integrated surface nodes (nfps1) differ from nx+1");
  if (wall && (g.nfps1 != g.nx || g.nfps != g.nx + g.nz + 1)) {
    rt::fatal("regrid: with the right wall's Dirichlet coupling the Dirichlet lists must hold nfps1 = nx surface "
              "nodes and then the nz+1 wall nodes (nfps = nx+nz+1)");
  }
  rt::Array1<double> potential(n);
  for (int i = 1; i <= g.nfps1; ++i) potential(i) = g.fps(i);
  if (wall) potential(n) = g.fps(g.nfps);
  chkregrid(potential, g.x, g.eta, n);
  for (int i = 1; i <= g.nfps1; ++i) g.fps(i) = potential(i);
  if (wall) g.fps(g.nfps) = potential(n);
}

void chkregrid(rt::Array1<double>& potential, rt::Array1<double>& x, rt::Array1<double>& eta, int n) {
  if (n < 2 || n > RegridStorage::capacity) {
    rt::fatal("regrid: " + std::to_string(n) + " surface nodes; the regridding takes 2 to " +
              std::to_string(RegridStorage::capacity));
  }
  RegridStorage& st = regrid_storage();
  st.nfs(1) = 1.0;
  st.nfs(2) = static_cast<double>(n);
  for (int k = 1; k <= n - 1; ++k) {
    st.z1(1, k) = static_cast<float>(x(n - k));
    st.z1(2, k) = static_cast<float>(eta(n - k));
    st.phi1(k) = static_cast<float>(potential(n - k));
  }
  st.z1(1, n) = static_cast<float>(x(n));
  st.z1(2, n) = static_cast<float>(eta(n));
  st.phi1(n) = static_cast<float>(potential(n));

  const int count = static_cast<int>(st.nfs(2));
  if (!regrid(st.phi1, st.z1, count)) return;

  for (int k = 1; k <= n - 1; ++k) {
    x(n - k) = static_cast<double>(st.z1(1, k));
    eta(n - k) = static_cast<double>(st.z1(2, k));
    potential(n - k) = static_cast<double>(st.phi1(k));
  }
  x(n) = static_cast<double>(st.z1(1, n));
  eta(n) = static_cast<double>(st.z1(2, n));
  potential(n) = static_cast<double>(st.phi1(n));
}

float mintp(float s, const rt::Array1<float>& arclen, int n, const rt::Array1<float>& q3,
            const rt::Array1<float>& q2, const rt::Array1<float>& q1, const rt::Array1<float>& q0) {
  // First knot m in 2..n with arclen(m) >= s; the knots are non-decreasing.
  const std::span<const float> knots = arclen.span().subspan(1, static_cast<std::size_t>(n - 1));
  const int m = 2 + static_cast<int>(std::lower_bound(knots.begin(), knots.end(), s) - knots.begin());
  const int j = m <= n ? m - 1 : n - 1;
  const float t = s - arclen(j);
  return ((q3(j) * t + q2(j)) * t + q1(j)) * t + q0(j);
}

bool regrid(rt::Array1<float>& phi1, rt::Array2<float>& z1, int n) {
  if (n < 2 || n > z1.cols() || n > phi1.size()) {
    rt::fatal("regrid: " + std::to_string(n) + " surface nodes do not fit the regridding's arrays");
  }
  rt::OutFile& out = rt::console();
  rt::list_write(out, "ENTERING REGRID");

  // Node k sits in slot n-k, node n in slot n.
  const auto slot = [n](int k) { return k < n ? n - k : n; };

  rt::Array1<float> arclen(n);
  for (int k = 2; k <= n; ++k) {
    const float dx = z1(1, slot(k)) - z1(1, slot(k - 1));
    const float dz = z1(2, slot(k)) - z1(2, slot(k - 1));
    const double ddx = dx, ddz = dz;
    arclen(k) = static_cast<float>(static_cast<double>(arclen(k - 1)) + std::sqrt(ddx * ddx + ddz * ddz));
  }

  rt::Array1<float> xs(n), ys(n), ps(n);
  for (int k = 1; k <= n; ++k) {
    xs(k) = z1(1, slot(k));
    ys(k) = z1(2, slot(k));
    ps(k) = phi1(slot(k));
  }

  // A zero-length interval or a non-finite value would only give NaN at every
  // interior node after the solver's full iteration count: keep the surface.
  const rt::Array1<float>* const ordinates[] = {&xs, &ys, &ps};
  for (const rt::Array1<float>* y : ordinates) {
    const int i = mspfit_fault(n, arclen, *y);
    if (i != 0) {
      rt::list_write(out, "WARNING: REGRID SKIPPED AT STEP", fem_globalmodule().mcycle, " NODES", i, i + 1);
      rt::list_write(out, "COINCIDENT OR NON-FINITE SURFACE NODES: THE SURFACE IS KEPT AS IT IS");
      return false;
    }
  }

  // Tridiagonal pattern of the N = n-2 interior moments, columns ascending.
  const int nn = n - 2;
  rt::Array1<int> ia(n - 1), ja(nn > 0 ? 3 * nn - 2 : 0);
  ia(1) = 1;
  for (int k = 1; k <= nn; ++k) {
    int p = ia(k);
    for (int col = k - 1; col <= k + 1; ++col) {
      if (col >= 1 && col <= nn) ja(p++) = col;
    }
    ia(k + 1) = p;
  }

  RegridStorage& st = regrid_storage();
  rt::Array1<float> q3(n - 1), q2(n - 1), q1(n - 1), q0(n - 1);
  const auto clear = [&] {
    q3.fill(0.0F);
    q2.fill(0.0F);
    q1.fill(0.0F);
    q0.fill(0.0F);
  };
  constexpr float natural = 99.0F;

  // Abscissae.  The first fit of every regrid starts from the solver defaults.
  bool first = true;
  clear();
  mspfit(n, arclen, xs, natural, natural, st.iparm1, st.rparm1, ia, ja, q3, q2, q1, q0, first);
  first = false;
  const float ds = arclen(n) / static_cast<float>(n - 1);
  rt::Array1<float> xnew(n);
  for (int i = 2; i <= n - 1; ++i) {
    const float s = static_cast<float>(i - 1) * ds;
    xnew(n - i) = mintp(s, arclen, n, q3, q2, q1, q0);
  }

  // Elevations, at the same arc lengths of the old surface.
  clear();
  mspfit(n, arclen, ys, natural, natural, st.iparm1, st.rparm1, ia, ja, q3, q2, q1, q0, first);
  for (int i = 2; i <= n - 1; ++i) {
    const float s = static_cast<float>(i - 1) * ds;
    z1(1, n - i) = xnew(n - i);
    z1(2, n - i) = mintp(s, arclen, n, q3, q2, q1, q0);
  }

  // Potentials.
  clear();
  mspfit(n, arclen, ps, natural, natural, st.iparm1, st.rparm1, ia, ja, q3, q2, q1, q0, first);
  for (int i = 2; i <= n - 1; ++i) {
    const float s = static_cast<float>(i - 1) * ds;
    phi1(n - i) = mintp(s, arclen, n, q3, q2, q1, q0);
  }

  rt::list_write(out, "Finished Regridding");
  return true;
}

}  // namespace qv
