// pcg: SSOR-preconditioned conjugate gradients on compressed rows, with its
// matrix-vector product and preconditioner sweep.
#include "fieldsolver/pcg.hpp"

#include <string>

#include "fieldsolver/snrm2.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"

namespace qv {

namespace {

using rt::Array1;

// Relaxation factor and stopping threshold are single-precision constants;
// the factors of the backward sweep are formed from the widened value.
constexpr double omega = static_cast<double>(1.618F);
constexpr double omega_ratio = omega / (2.0 - omega);
constexpr double two_minus_omega = 2.0 - omega;
constexpr double threshold = static_cast<double>(1e-7F);

[[noreturn]] void bad_rows(const char* who, const std::string& what) {
  rt::fatal(std::string(who) + ": " + what);
}

// Every access of the sweeps below stays inside the arrays once this holds.
void check_rows(const char* who, int n, const Array1<int>& ia, const Array1<int>& ja, const Array1<double>& a,
                bool diagonal_first) {
  if (n < 1) return;
  if (ia.size() < n + 1) bad_rows(who, "fewer than n+1 row starts");
  if (ia(1) < 1) bad_rows(who, "row 1 starts before position 1");
  for (int i = 1; i <= n; ++i) {
    if (ia(i + 1) < ia(i) || (diagonal_first && ia(i + 1) == ia(i)))
      bad_rows(who, "row " + std::to_string(i) + (ia(i + 1) < ia(i) ? " ends before it starts" : " is empty"));
  }
  if (ia(n + 1) - 1 > ja.size() || ia(n + 1) - 1 > a.size()) bad_rows(who, "rows reach beyond the arrays");
  for (int i = 1; i <= n; ++i) {
    for (int k = ia(i); k < ia(i + 1); ++k)
      if (ja(k) < 1 || ja(k) > n) bad_rows(who, "column index outside 1..n in row " + std::to_string(i));
    if (diagonal_first && ja(ia(i)) != i) bad_rows(who, "row " + std::to_string(i) + " does not start with its diagonal");
  }
}

void check_length(const char* who, int n, const Array1<double>& v) {
  if (v.size() < n) bad_rows(who, "a vector is shorter than n");
}

void product(int n, const Array1<int>& ia, const Array1<int>& ja, const Array1<double>& a, const Array1<double>& x,
             Array1<double>& y) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int k = ia(i); k < ia(i + 1); ++k) s += a(k) * x(ja(k));
    y(i) = s;
  }
}

// The forward sweep's intermediate vector is built in z itself: the backward
// sweep reads its entry i just before overwriting it, and only entries above
// i, already final, otherwise.
void sweeps(int n, const Array1<int>& ia, const Array1<int>& ja, const Array1<double>& a, const Array1<double>& r,
            Array1<double>& z) {
  for (int i = 1; i <= n; ++i) {
    double t = 0.0;
    for (int k = ia(i) + 1; k < ia(i + 1); ++k)
      if (ja(k) < i) t += a(k) * z(ja(k));
    z(i) = (omega / a(ia(i))) * (r(i) - t);
  }
  for (int i = n; i >= 1; --i) {
    double s = 0.0;
    for (int k = ia(i) + 1; k < ia(i + 1); ++k)
      if (ja(k) > i) s += a(k) * z(ja(k));
    z(i) = (z(i) - omega_ratio / a(ia(i)) * s) * two_minus_omega;
  }
}

double dot(int n, const Array1<double>& u, const Array1<double>& v) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += u(i) * v(i);
  return s;
}

}  // namespace

void ax(const int n, int /*unused*/, const Array1<int>& ia, const Array1<int>& ja, const Array1<double>& a,
        const Array1<double>& x, Array1<double>& y) {
  check_rows("ax", n, ia, ja, a, false);
  check_length("ax", n, x);
  check_length("ax", n, y);
  product(n, ia, ja, a, x, y);
}

void ssor(const Array1<double>& r, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
          int /*unused*/, const int n, Array1<double>& z) {
  check_rows("ssor", n, ia, ja, a, true);
  check_length("ssor", n, r);
  check_length("ssor", n, z);
  sweeps(n, ia, ja, a, r, z);
}

void pcg(const Array1<double>& a, Array1<double>& b, const Array1<int>& ia, const Array1<int>& ja, int /*unused*/,
         const int n, Array1<double>& x) {
  check_rows("pcg", n, ia, ja, a, true);
  check_length("pcg", n, b);
  check_length("pcg", n, x);

  // The iterate and the residual; q takes A*p and then the preconditioned
  // residual.  The search direction p lives in the caller's x.
  Array1<double> u(n), r(n), q(n);
  Array1<double>& p = x;
  for (int i = 1; i <= n; ++i) u(i) = x(i);
  product(n, ia, ja, a, u, r);
  for (int i = 1; i <= n; ++i) r(i) = b(i) - r(i);
  sweeps(n, ia, ja, a, r, p);
  double rho = dot(n, p, r);

  double res = 0.0;
  int iter = 0;
  if (rho != 0.0) {
    double r0 = snrm2(n, r.data(), 1);
    if (r0 == 0.0) r0 = 1.0;
    for (iter = 1; iter <= n; ++iter) {
      product(n, ia, ja, a, p, q);
      const double alpha = rho / dot(n, p, q);
      for (int i = 1; i <= n; ++i) {
        u(i) = u(i) + alpha * p(i);
        r(i) = r(i) - alpha * q(i);
      }
      sweeps(n, ia, ja, a, r, q);
      const double rho_new = dot(n, q, r);
      const double beta = rho_new / rho;
      rho = rho_new;
      for (int i = 1; i <= n; ++i) p(i) = q(i) + beta * p(i);
      res = snrm2(n, r.data(), 1) / r0;
      if (res < threshold) break;  // a NaN goes on
    }
  }
  for (int i = 1; i <= n; ++i) b(i) = u(i);
  rt::list_write(rt::console(), "RESID,Iteration no.", res, iter);
}

}  // namespace qv
