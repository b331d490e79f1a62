// The frame that every driver of the package runs: argument checks,
// workspace, scaling, the iteration loop, restore, error analysis, write-back
// and the final echo.  What differs between drivers is data: a DriverKind.
#pragma once

#include <string_view>

#include "sparsesolver/package.hpp"

namespace zodude {

// The caller's arguments of one driver call, as 1-based views.
struct DriverCall {
  int n = 0;
  IVec ia, ja;
  DVec a, rhs, u;
  IVec iwork;
  int nw = 0;
  DVec work;
  IVec iparm;
  DVec rparm;
};

// The message layouts of one driver, each naming the driver.
struct DriverMessages {
  std::string_view zeta_warning;    // RPARM(1), DRELPR, new ZETA
  std::string_view invalid_order;   // N
  std::string_view workspace;       // NW, requirement
  std::string_view scaling_error;   // IER
  std::string_view converged;       // ITER
  std::string_view no_convergence;  // ITMAX
  std::string_view red_black_not_built;    // IPARM(9) >= 0
  std::string_view row_removal_not_built;  // IPARM(10) != 0
};

struct DriverKind {
  int method = 0;     // method code of the intake, echo and report
  int code_base = 0;  // 10 * method: +1 invalid order, +2 workspace, +3 no convergence
  bool ssor = false;  // symmetric-SOR driver: IADAPT forced to 2 with red-black ordering
  DriverMessages messages;
  std::string_view legend;  // printed at level 3 before the iteration
  // Real workspace needed (64 bits, so that a large order cannot wrap).
  long long (*workspace)(int n, int itmax, int isym) = nullptr;
  // Runs the iterations (adaptive start included) on the scaled system; on
  // return ITER and CONVERGED tell how the loop ended.
  void (*iterate)(State& st, const DriverCall& call) = nullptr;
  // Leaves in U the iterate to return, after the loop.
  void (*take_solution)(State& st, const DriverCall& call) = nullptr;
  bool writes_omega = false;        // RPARM(5)
  bool writes_specr_betab = false;  // RPARM(6), RPARM(7)
};

// A code outside the package's table: the requested preprocessing path
// (red-black ordering or row removal) is not available in this build.
inline constexpr int ier_not_built = 999;

void run_driver(const DriverKind& kind, State& st, const DriverCall& call, int& ier);

}  // namespace zodude
