// Natural cubic spline fit through single-precision points, solved by SSORSI.
#include "simulation/mspfit.hpp"

#include <cmath>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "sparsesolver/zodude.hpp"

namespace qv {

namespace {

// Interval widths h(i) = s(i+1) - s(i) and chord slopes dy(i), i = 1..n-1, in
// single precision.
void intervals(int n, const rt::Array1<float>& s, const rt::Array1<float>& y, rt::Array1<float>& h,
               rt::Array1<float>& dy) {
  for (int i = 1; i <= n - 1; ++i) {
    h(i) = s(i + 1) - s(i);
    dy(i) = (y(i + 1) - y(i)) / h(i);
  }
}

// Diagonal entry and right-hand side of row k, both formed in single precision.
float diagonal(const rt::Array1<float>& h, int k) { return 2.0F * (h(k) + h(k + 1)); }
float rhs_of(const rt::Array1<float>& dy, int k) { return 6.0F * (dy(k + 1) - dy(k)); }

}  // namespace

int mspfit_fault(int n, const rt::Array1<float>& s, const rt::Array1<float>& y) {
  const int nn = n - 2;
  if (nn < 1) return 0;
  // A non-finite knot or ordinate spoils the fit whatever else the data hold;
  // the first interval that touches one is named.
  for (int i = 1; i <= n - 1; ++i) {
    if (!std::isfinite(s(i)) || !std::isfinite(s(i + 1))) return i;
    if (!std::isfinite(y(i)) || !std::isfinite(y(i + 1))) return i;
  }
  rt::Array1<float> h(n - 1), dy(n - 1);
  intervals(n, s, y, h, dy);
  // The solver's scaling rejects a non-positive diagonal (code 401) before it
  // iterates; that path stays the solver's.
  for (int k = 1; k <= nn; ++k) {
    if (diagonal(h, k) <= 0.0F) return 0;
  }
  for (int i = 1; i <= n - 1; ++i) {
    if (!std::isfinite(h(i)) || !std::isfinite(dy(i))) return i;
  }
  for (int k = 1; k <= nn; ++k) {
    if (!std::isfinite(rhs_of(dy, k)) || !std::isfinite(diagonal(h, k))) return k;
  }
  return 0;
}

void mspfit(int n, const rt::Array1<float>& s, const rt::Array1<float>& y, float endfirst, float endlast,
            rt::Array1<int>& iparm, rt::Array1<double>& rparm, const rt::Array1<int>& ia, const rt::Array1<int>& ja,
            rt::Array1<float>& q3, rt::Array1<float>& q2, rt::Array1<float>& q1, rt::Array1<float>& q0, bool& first) {
  if (endfirst < 90.0F || endlast < 90.0F) rt::fatal("mspfit: only natural spline ends (end code 90 or more) are supported");
  if (n < 2) rt::fatal("mspfit: a spline needs at least two knots");

  const int nn = n - 2;                  // order of the system: the interior moments
  const int nnz = nn > 0 ? 3 * nn - 2 : 0;

  // The solver reorders rows in place; the caller's pattern serves all fits.
  rt::Array1<int> iac(n - 1), jac(nnz);
  for (int i = 1; i <= n - 1; ++i) iac(i) = ia(i);
  for (int i = 1; i <= nnz; ++i) jac(i) = ja(i);

  rt::Array1<float> h(n - 1), dy(n - 1);
  intervals(n, s, y, h, dy);

  // Row k is the equation of moment M(k+1); its columns come from the pattern.
  rt::Array1<double> a(nnz), rhs(nn);
  for (int k = 1; k <= nn; ++k) {
    for (int p = iac(k); p <= iac(k + 1) - 1; ++p) {
      const int col = jac(p);
      if (col == k - 1) {
        a(p) = static_cast<double>(h(k));
      } else if (col == k) {
        a(p) = static_cast<double>(diagonal(h, k));
      } else if (col == k + 1) {
        a(p) = static_cast<double>(h(k + 1));
      } else {
        rt::fatal("mspfit: the spline pattern is not tridiagonal");
      }
    }
    rhs(k) = static_cast<double>(rhs_of(dy, k));
  }

  if (first) {
    zodude::dfault(iparm.data(), rparm.data());
    first = false;
  }
  iparm(1) = 1000;  // ITMAX
  iparm(2) = 1;     // LEVEL: warnings and the convergence line
  iparm(5) = 1;     // ISYM: every entry of each row stored
  rparm(1) = mspfit_zeta;
  rparm(10) = 0.0;  // TIME2

  const int nw = 6 * nn + 2 * iparm(1);
  rt::Array1<double> work(nw), u(nn);
  rt::Array1<int> iwork(3 * nn);
  int ier = 0;
  zodude::ssorsi(nn, iac.data(), jac.data(), a.data(), rhs.data(), u.data(), iwork.data(), nw, work.data(),
                 iparm.data(), rparm.data(), ier);

  rt::list_write(rt::console(), "Total time taken", rparm(10));
  if (ier != 0) rt::pause_for_operator();

  // Natural ends: M(1) = M(n) = 0.
  rt::Array1<double> m(n);
  for (int k = 1; k <= nn; ++k) m(k + 1) = u(k);

  for (int i = 1; i <= n - 1; ++i) {
    const double six_h = static_cast<double>(6.0F * h(i));
    q3(i) = static_cast<float>((m(i + 1) - m(i)) / six_h);
    q2(i) = static_cast<float>(m(i) / 2.0);
    q1(i) = static_cast<float>(static_cast<double>(dy(i)) - static_cast<double>(h(i)) * (2.0 * m(i) + m(i + 1)) / 6.0);
    q0(i) = y(i);
  }
}

}  // namespace qv
