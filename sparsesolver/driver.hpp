// The frame that every driver of the package runs: argument checks, row
// removal, workspace, red-black ordering, scaling, the iteration loop,
// restore, error analysis, write-back and the final echo.  What differs
// between drivers is data: a DriverKind.
#pragma once

#include <string>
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
  // The black order in use, once the reduced-system drivers have settled it
  // (the last nb points are black, the first nr red).
  int nb = -1;
  int nr() const noexcept { return n - nb; }
  // The red-black permutation and its inverse in IWORK(1..N), (N+1..2N);
  // IWORK(2N+1..3N) is the permutation's scratch.
  IVec perm() const noexcept { return iwork; }
  IVec iperm() const noexcept { return iwork.at(n + 1); }
  IVec irows() const noexcept { return iwork.at(2 * n + 1); }
};

// The message layouts of one driver, each naming the driver.
struct DriverMessages {
  std::string banner;             // at level 1, before anything else
  std::string zeta_warning;       // RPARM(1), DRELPR, new ZETA
  std::string invalid_order;      // N
  std::string removal_error;      // IER, TOL
  std::string workspace;          // NW, requirement
  std::string indexing_error;     // IER, NB
  std::string permutation_error;  // IER
  std::string restore_error;      // IER
  std::string scaling_error;      // IER
  // The malformed row structure (code 10 m + 5), one layout per fault.
  std::string first_start;        // IA(1)
  std::string decreasing_start;   // row, IA(row+1), IA(row)
  std::string column_outside;     // row, position, JA there
  std::string below_diagonal;     // row, position, JA there
  std::string diagonal_twice;     // row, position, JA there
  std::string converged;          // ITER
  std::string no_convergence;     // ITMAX, or the iterations made when stopped before it
  std::string zeta_refused;       // RPARM(1)
  std::string omega_refused;      // RPARM(5)
};

// The layouts of the driver `name` ("JCG", "SSORSI", ...).
DriverMessages driver_messages(std::string_view name);

struct DriverKind {
  int method = 0;       // method code of the intake, echo and report
  int code_base = 0;    // 10 * method: +1 invalid order, +2 workspace, +3 no convergence,
                        // +5 malformed row structure,
                        // +6 invalid parameter (ZETA = +inf, OMEGA outside (0, 2))
  bool banner = false;  // prints its banner at level 1
  bool ssor = false;    // symmetric-SOR driver: IADAPT forced to 2 with red-black ordering
  DriverMessages messages;
  // Printed at level 3 before the iteration: the legend, then its line
  // for the adaptive mode (only while ADAPT holds), then its last line.
  std::string_view legend;
  std::string_view adaptive_legend;
  std::string_view legend_tail;
  // Real workspace needed for the black order nb (64 bits, so that a large
  // order cannot wrap).
  long long (*workspace)(int n, int nb, int itmax, int isym) = nullptr;
  // The workspace ends with the conjugate-gradient tridiagonal matrix: after
  // the solve IPARM(8) reports only the columns used.
  bool cg_tridiag = false;
  // Runs the iterations (adaptive start included) on the scaled system; on
  // return ITER and CONVERGED tell how the loop ended.
  void (*iterate)(State& st, const DriverCall& call) = nullptr;
  // Leaves in U the iterate to return, after the loop.
  void (*take_solution)(State& st, const DriverCall& call) = nullptr;
  // RPARM(5): the driver relaxes with OMEGA, refuses a caller's value
  // outside (0, 2) and writes the final one back.
  bool writes_omega = false;
  bool writes_specr_betab = false;  // RPARM(6), RPARM(7)
};

// Legend lines shared by several drivers.
inline constexpr std::string_view acceleration_legend =
    "(///1X,'IN THE FOLLOWING, RHO AND GAMMA ARE',' ACCELERATION PARAMETERS')";
inline constexpr std::string_view cme_legend =
    "(1X,'CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF',' THE JACOBI MATRIX')";

// A kind with what most drivers share: the method code and its error codes,
// the messages named `name`, the acceleration legend, and the iterate of
// the last iteration as the solution.
DriverKind driver_kind(int method, std::string_view name);

void run_driver(const DriverKind& kind, State& st, const DriverCall& call, int& ier);

// The sequence of the reduced-system drivers, which iterate on the black
// unknowns of a red-black order: with IPARM(9) < 0 the order is computed
// and the system permuted into it, otherwise the caller's order is taken
// (and checked) with the last IPARM(9) points black; a black order of 0 or
// N is reset to N / 2.  The workspace is checked after the ordering, for the
// black order in use.
void run_reduced_driver(const DriverKind& kind, State& st, const DriverCall& call, int& ier);

// A public driver's twelve arguments as a call.
inline DriverCall driver_call(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw,
                              double* work, int* iparm, double* rparm) {
  return DriverCall{n,     IVec{ia}, IVec{ja},    DVec{a},     DVec{rhs}, DVec{u},
                    IVec{iwork}, nw, DVec{work}, IVec{iparm}, DVec{rparm}};
}

// --- steps of the frame that other driver sequences reuse -------------------

// The first fault of a row structure that would make a driver read outside
// IA, JA or its vectors, or read the matrix otherwise than it is meant:
// IA(1) other than 1, a row whose end lies before its start, a column
// outside 1..N, in symmetric storage (isym = 0) a column below the row, a
// second diagonal entry in a row (the scaling and the row removal take the
// first one as the diagonal, the kernels the second as a coupling).  Rows
// without their diagonal are left to the scaling and the row removal, which
// refuse them; a column stored twice off the diagonal is read by every
// kernel as the sum of its entries and is left as it is.  Rows are checked
// in order, each row's start before its entries are read, so only
// IA(1..N+1) and JA(1..IA(N+1)-1) are read.
struct StructureFault {
  enum class Kind { none, first_start, decreasing_start, column_outside, below_diagonal, diagonal_twice };
  Kind kind = Kind::none;
  int row = 0;       // the row at fault (1 for IA(1))
  int position = 0;  // the position in JA at fault
  int value = 0;     // IA(1), IA(row+1) or JA(position)
  int start = 0;     // IA(row), for a decreasing start
};
StructureFault find_structure_fault(int n, IVec ia, IVec ja, int isym);

// The structure check of a driver call (N >= 1): code 10 m + 5 with its
// block at level 0 and above, or 0.
int check_structure(const DriverKind& kind, State& st, const DriverCall& c);

// The driver's workspace requirement, clamped to the 32-bit range (a value
// beyond it is more than any NW can give).
struct WorkspaceNeed {
  int words = 0;
  bool representable = true;
};
WorkspaceNeed workspace_need(const DriverKind& kind, const State& st, int n, int nb);

// IPARM(8) := the requirement; the workspace code (with its block) when NW
// is short of it, else 0.
int check_workspace(const DriverKind& kind, State& st, const DriverCall& c, WorkspaceNeed need);

// The red-black indexing into IWORK(1..2N) (cleared over 3N first); it
// replaces nb by the number of black points.  The error code, with the
// driver's block, or 0.
int index_red_black(const DriverKind& kind, State& st, const DriverCall& c, int& nb);
// "ORDER OF BLACK SUBSYSTEM" at level 2.
void report_black_order(const State& st, int nb);
// Permutes the matrix, then RHS and U, into the red-black order.
int permute_system(const DriverKind& kind, State& st, const DriverCall& c);
// Permutes the matrix, RHS and U back into the caller's order.
int restore_order(const DriverKind& kind, State& st, const DriverCall& c);

// The iteration loop of the drivers: ITER = 0, 1, ..., ITMAX, one call of
// step(even) per iteration, leaving the loop when CONVERGED is set or when
// step returns false.
template <class Step>
void iteration_loop(State& st, Step&& step) {
  for (int k = 0;; ++k) {
    st.ITER = k;
    const bool go_on = step(k % 2 == 0);
    if (st.CONVERGED || !go_on || k >= st.ITMAX) break;
  }
}

// The iterate the last iteration started from: after an odd iteration it
// stands in WORK(1..N) and is copied into U.
void take_iterate_of_last_iteration(State& st, const DriverCall& c);

// The reduced-system drivers with N = 1: U(1) := RHS(1) solves the scaled
// system, and the call counts as converged at iteration 0.  False (nothing
// done) for N >= 2.
bool solve_single_point(State& st, const DriverCall& c);
// Their solution: the iterate of the last iteration (as above), with its red
// part recomputed from the black, U_R = RHS_R - H U_B.
void take_reduced_solution(State& st, const DriverCall& c);

}  // namespace zodude
