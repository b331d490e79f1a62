// bandsolve: band storage, Dirichlet imposition, elimination and back
// substitution shared by the potential solve and the velocity projection.
#include "fieldsolver/bandsolve.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "runtime/allocate_array.hpp"

namespace qv {

namespace {

// The largest arrays of a run: one that cannot be had ends it, naming it.
template <class Size>
void size_band(std::vector<double>& a, int n, int w, Size size) {
  try {
    size(a, static_cast<std::size_t>(n) * static_cast<std::size_t>(w));
  } catch (const std::bad_alloc&) {
    rt::allocation_failed("band matrix", n, w, sizeof(double), "out of memory");
  } catch (const std::length_error&) {
    rt::allocation_failed("band matrix", n, w, sizeof(double), "extent too large");
  }
}

}  // namespace

void BandMatrix::reshape(int n, int w) {
  n = std::max(n, 0);
  w = std::max(w, 0);
  size_band(a_, n, w, [](std::vector<double>& a, std::size_t size) { a.assign(size, 0.0); });
  n_ = n;
  w_ = w;
}

void BandMatrix::reshape_uncleared(int n, int w) {
  n = std::max(n, 0);
  w = std::max(w, 0);
  size_band(a_, n, w, [](std::vector<double>& a, std::size_t size) { a.resize(size); });
  n_ = n;
  w_ = w;
}

void BandMatrix::copy_from(const BandMatrix& other) {
  n_ = other.n_;
  w_ = other.w_;
  a_.assign(other.a_.begin(), other.a_.end());
}

namespace {

// Known value v at node n: the entries of column n above the diagonal and of
// row n right of it go to the right-hand side, in that order; keep(entry)
// sees each entry before it is cleared.
template <class Keep>
void impose(BandMatrix& k, rt::Array1<double>& f, int n, double v, Keep keep) {
  const int node = k.order();
  const int w = k.width();
  for (int i = std::max(1, n - w + 1); i <= n - 1; ++i) {
    keep(k(i, n - i + 1));
    f(i) -= k(i, n - i + 1) * v;
    k(i, n - i + 1) = 0.0;
  }
  f(n) = v;
  k(n, 1) = 1.0;
  const int last = std::min(node, n + w - 1);
  double* kn = k.row(n);
  for (int j = n + 1; j <= last; ++j) {
    keep(kn[j - n]);
    f(j) -= kn[j - n] * v;
    kn[j - n] = 0.0;
  }
}

// The right-hand side's share of pivot p: fr holds f(p+1), ..., fac the
// factors of those rows, fp is f(p).
inline void forward_row(double* __restrict fr, const double* __restrict fac, double fp, int count) {
  for (int t = 0; t < count; ++t) fr[t] -= fac[t] * fp;
}

// Pivot p of the elimination: kp is row p (rows are w apart), count the rows
// below it within the band, fac receives their factors and fr holds f(p+1),
// ..., fp is f(p).  The factors are formed first and then applied, which
// lets the divisions run side by side; each entry sees the same operations
// as in the row-by-row order.  W > 0 fixes w = W and count = W-1 at compile
// time (every pivot but the last few), so that the loops unroll whole and
// the rows of the triangle vectorise.
template <int W>
inline void pivot_rows(double* __restrict kp, int w, int count, double* __restrict fac, double* fr, double fp) {
  if constexpr (W > 0) {
    w = W;
    count = W - 1;
  }
  const double pivot = kp[0];
  for (int t = 1; t <= count; ++t) fac[t - 1] = kp[t] / pivot;
  forward_row(fr, fac, fp, count);
#pragma GCC unroll 24
  for (int t = 1; t <= count; ++t) {
    const double factor = fac[t - 1];
    double* __restrict ki = kp + static_cast<std::ptrdiff_t>(t) * w;  // row p+t from its diagonal
    const double* __restrict src = kp + t;  // K(p, i), K(p, i+1), ... with i = p+t
    const int len = count - t + 1;  // columns i .. last
#pragma GCC unroll 24
    for (int m = 0; m < len; ++m) ki[m] -= factor * src[m];
  }
}

template <int W, class FactorRow>
void eliminate_width(BandMatrix& k, rt::Array1<double>& f, FactorRow factor_row) {
  const int node = k.order();
  const int w = k.width();
  double* fv = f.data();  // fv[i-1] is f(i)
  for (int p = 1; p <= node - 1; ++p) {
    const int count = std::min(node, p + w - 1) - p;  // rows p+1 .. min(node, p+w-1)
    if (W > 0 && count == W - 1) {
      pivot_rows<W>(k.row(p), w, count, factor_row(p), fv + p, fv[p - 1]);
    } else {
      pivot_rows<0>(k.row(p), w, count, factor_row(p), fv + p, fv[p - 1]);
    }
  }
}

// The half bandwidths of meshes of 1 to 21 cells over the depth (4 to 24)
// get loops of fixed length: f(std::integral_constant<int, W>) runs with W = w
// for those, with W = 0 (lengths at run time) for the others.
template <class F, int... Offsets>
void dispatch_width(int w, F& f, std::integer_sequence<int, Offsets...>) {
  const bool fixed = ((w == Offsets + 4 ? (f(std::integral_constant<int, Offsets + 4>{}), true) : false) || ...);
  if (!fixed) f(std::integral_constant<int, 0>{});
}

template <class F>
void with_width(int w, F f) {
  dispatch_width(w, f, std::make_integer_sequence<int, 21>{});
}

template <class FactorRow>
void eliminate(BandMatrix& k, rt::Array1<double>& f, FactorRow factor_row) {
  with_width(k.width(), [&](auto W) { eliminate_width<W()>(k, f, factor_row); });
}

template <int W>
void forward_width(const BandMatrix& factors, rt::Array1<double>& f) {
  const int node = factors.order();
  const int w = factors.width() + 1;
  double* fv = f.data();
  for (int p = 1; p <= node - 1; ++p) {
    const int count = std::min(node, p + w - 1) - p;
    if (W > 0 && count == W - 1) {
      forward_row(fv + p, factors.row(p), fv[p - 1], W - 1);
    } else {
      forward_row(fv + p, factors.row(p), fv[p - 1], count);
    }
  }
}

// Row i of the back substitution: the sum over the row is accumulated from
// zero in ascending column order and then subtracted from the right-hand
// side.  ki is row i, xs holds solution(i+1), ..., len the columns right of
// the diagonal.
inline double back_row(const double* ki, const double* xs, int len, double fi) {
  double sum = 0.0;
  for (int m = 1; m <= len; ++m) sum += ki[m] * xs[m - 1];
  return (fi - sum) / ki[0];
}

template <int W>
void backsubstitute_width(const BandMatrix& k, rt::Array1<double>& f) {
  const int node = k.order();
  if (node < 1) return;
  const int w = k.width();
  double* fv = f.data();
  fv[node - 1] = fv[node - 1] / k(node, 1);
  for (int i = node - 1; i >= 1; --i) {
    const int len = std::min(node, i + w - 1) - i;  // columns i+1 .. last
    if (W > 0 && len == W - 1) {
      fv[i - 1] = back_row(k.row(i), fv + i, W - 1, fv[i - 1]);
    } else {
      fv[i - 1] = back_row(k.row(i), fv + i, len, fv[i - 1]);
    }
  }
}

}  // namespace

void band_impose(BandMatrix& k, rt::Array1<double>& f, int n, double v) {
  impose(k, f, n, v, [](double) {});
}

double* band_impose(BandMatrix& k, rt::Array1<double>& f, int n, double v, double* moved) {
  impose(k, f, n, v, [&moved](double entry) { *moved++ = entry; });
  return moved;
}

const double* band_reimpose(const BandMatrix& k, rt::Array1<double>& f, int n, double v, const double* moved) {
  const int node = k.order();
  const int w = k.width();
  for (int i = std::max(1, n - w + 1); i <= n - 1; ++i) f(i) -= *moved++ * v;
  f(n) = v;
  const int last = std::min(node, n + w - 1);
  for (int j = n + 1; j <= last; ++j) f(j) -= *moved++ * v;
  return moved;
}

void band_eliminate(BandMatrix& k, rt::Array1<double>& f) {
  std::vector<double> factors(static_cast<std::size_t>(std::max(k.width(), 1)));
  eliminate(k, f, [&factors](int) { return factors.data(); });
}

void band_eliminate(BandMatrix& k, rt::Array1<double>& f, BandMatrix& factors) {
  factors.reshape_uncleared(k.order(), k.width() - 1);
  eliminate(k, f, [&factors](int p) { return factors.row(p); });
}

void band_forward(const BandMatrix& factors, rt::Array1<double>& f) {
  with_width(factors.width() + 1, [&](auto W) { forward_width<W()>(factors, f); });
}

void band_backsubstitute(const BandMatrix& k, rt::Array1<double>& f) {
  with_width(k.width(), [&](auto W) { backsubstitute_width<W()>(k, f); });
}

BandWorkspace& band_workspace() {
  static BandWorkspace workspace;
  return workspace;
}

}  // namespace qv
