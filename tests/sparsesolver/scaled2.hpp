// A scaled 2 x 2 system for the kernel tests.
#pragma once

#include <vector>

#include "sparsesolver/package.hpp"

namespace zodtest {

// The scaled 2 x 2 system with off-diagonal 0.5: rows hold off-diagonal
// entries only, positions 1..2 of A would hold the diagonal roots.  Stored
// as the upper triangle (symmetric) or in full rows.
struct Scaled2 {
  std::vector<int> ia, ja;
  std::vector<double> a;
  bool symmetric;
  explicit Scaled2(bool symmetric_rows) : symmetric(symmetric_rows) {
    if (symmetric) {
      ia = {3, 4, 4};
      ja = {0, 0, 2};
      a = {1.0, 1.0, 0.5};
    } else {
      ia = {3, 4, 5};
      ja = {0, 0, 2, 1};
      a = {1.0, 1.0, 0.5, 0.5};
    }
  }
  zodude::IVec IA() { return zodude::IVec{ia.data()}; }
  zodude::IVec JA() { return zodude::IVec{ja.data()}; }
  zodude::DVec A() { return zodude::DVec{a.data()}; }
  // A fresh solver state with the storage mode of the system.
  zodude::State state() const {
    zodude::State st;
    st.ISYM = symmetric ? 0 : 1;
    return st;
  }
};

inline std::vector<Scaled2> both_storage_modes() { return {Scaled2(false), Scaled2(true)}; }

}  // namespace zodtest
