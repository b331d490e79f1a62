// The assembled and imposed Laplace system of a potential solve in LAPACK's
// upper band storage, for the benchmarks that time dpbsv beside the band
// solve; and potential calls that are always full solves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "fieldsolver/potential.hpp"
#include "runtime/array.hpp"

extern "C" void dpbsv_(const char* uplo, const int* n, const int* kd, const int* nrhs, double* ab, const int* ldab,
                       double* b, const int* ldb, int* info, std::size_t uplo_len);

namespace qvbench {

struct LapackBand {
  int n = 0, kd = 0;
  std::vector<double> ab, b;  // ab(kd+1+i-j, j) = K(i, j) for j-kd <= i <= j
};

inline LapackBand lapack_band(int node, int element, int nz, const rt::Array1<int>& bcdof,
                              const rt::Array1<double>& values, int count, const rt::Array2<int>& elenod,
                              const rt::Array2<double>& coord, double q, int nhbw) {
  qv::BandMatrix k;
  rt::Array1<double> rhs;
  qv::potential_assemble(node, element, nz, elenod, coord, q, nhbw, k, rhs);
  qv::potential_impose(bcdof, values, count, k, rhs);
  LapackBand s;
  s.n = node;
  s.kd = nhbw - 1;
  const int ldab = s.kd + 1;
  s.ab.assign(static_cast<std::size_t>(ldab) * node, 0.0);
  s.b.assign(rhs.data(), rhs.data() + node);
  for (int j = 1; j <= node; ++j)
    for (int i = std::max(1, j - s.kd); i <= j; ++i)
      s.ab[static_cast<std::size_t>(j - 1) * ldab + (s.kd + i - j)] = k(i, j - i + 1);
  return s;
}

// One dpbsv solve of s on the copies ab and b (which it overwrites).
inline int dpbsv_solve(const LapackBand& s, std::vector<double>& ab, std::vector<double>& b) {
  const int ldab = s.kd + 1, nrhs = 1;
  int info = 0;
  dpbsv_("U", &s.n, &s.kd, &nrhs, ab.data(), &ldab, b.data(), &s.n, &info, 1);
  return info;
}

// Makes the next potential call a full solve even on the mesh of the last
// one, as every potential solve of a step is (a benchmark that repeats one
// call on one mesh would otherwise time the second solve).
inline void forget_potential_system() { qv::band_workspace().potential.valid = false; }

inline void full_potential(int node, int element, int nz, const rt::Array1<int>& bcdof,
                           const rt::Array1<double>& values, int count, const rt::Array2<int>& elenod,
                           const rt::Array2<double>& coord, double q, int nhbw, rt::Array1<double>& result) {
  forget_potential_system();
  qv::potential(node, element, nz, bcdof, values, count, elenod, coord, q, nhbw, result);
}

}  // namespace qvbench
