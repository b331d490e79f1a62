// run_driver: the common sequence of the package's drivers;
// run_reduced_driver: the sequence of the reduced-system drivers.
//
//   kind  what the driver adds to the frame (messages, workspace, iteration)
//   st    the state record
//   call  the caller's twelve arguments
//   ier   error code (out); not written when IPARM(1) <= 0
//
// The steps, in order: open the call (print level, banner, forced IADAPT,
// ITMAX <= 0 returns at once), take the parameters (intake or echo, ZETA
// floor), refuse a ZETA of +inf and, in the drivers that relax with OMEGA
// (SOR, SSORCG, SSORSI), a factor outside (0, 2) whatever IADAPT (code
// 10 m + 6), check the order, remove negligible rows (IREMOVE != 0), check the
// workspace, order red-black (NB >= 0), scale, iterate, restore the system,
// analyse the error and write back, close the call.  An early exit (a
// failing check or preprocessing step, a failing restore of the order)
// skips everything up to the close, which stores the code and prints the
// final echo at level 3 and above.  The structure check (code 10 m + 5)
// runs right before the first step that reads the rows: the row removal
// when IREMOVE != 0, otherwise the red-black ordering and the scaling
// (after the workspace check; in the reduced-system drivers the black
// order, before it).  The checks that read no array (N, and the workspace
// where it comes first) keep their place and their codes; a refused call
// leaves IA, JA, A, RHS, U and the workspace as they came.
//
// The reduced-system drivers settle the black order before the workspace
// check, whose requirement depends on it: with NB = IPARM(9) < 0 they
// compute the order and permute the system into it; NB > N is an unusable
// index (code 10 m + 4); NB = 0 or N is reset to N / 2; a declared order
// (NB >= 0) must be a red-black one, with no red point coupled to a red one
// and no black one to a black one, or the products with the coupling blocks
// would index outside their vectors (code 10 m + 4 too).  A caller that
// reuses IPARM after a call, which writes the black order back, resets
// IPARM(9) to -1 to have the order computed again.  When the workspace
// check fails after the permutation, the caller's order is restored.
#include <climits>
#include <limits>
#include <string>

#include "sparsesolver/driver.hpp"

namespace zodude {

DriverMessages driver_messages(std::string_view name_view) {
  const std::string name(name_view);
  const std::string fatal = "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE " + name + " '";
  const std::string warning = "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE " + name + "'";
  DriverMessages m;
  m.banner = "('0'///1X,'BEGINNING OF ZODUDE SOLUTION MODULE  " + name + "')";
  m.zeta_warning = warning +
                   "/' ','    RPARM(1) =',D10.3,' (ZETA)'/' ','    A VALUE THIS SMALL MAY HINDER CONVERGENCE '/' ','    SINCE MACHINE PRECISION DRELPR =',D10.3/' ','    ZETA RESET TO ',D10.3)";
  m.invalid_order = fatal + "/' ','    INVALID MATRIX DIMENSION, N =',I8)";
  m.removal_error = fatal +
                    "/' ','    ERROR DETECTED IN SUBROUTINE  SBELM '/' ','    WHICH REMOVES ROWS AND COLUMNS OF SYSTEM '/' ','    WHEN DIAGONAL ENTRY TOO LARGE  '/' ','    IER = ',I5,5X,' RPARM(8) = ',D10.3,' (TOL)')";
  m.workspace = fatal + "/' ','    NOT ENOUGH WORKSPACE AT ',I10/' ','    SET IPARM(8) =',I10,' (NW)')";
  m.indexing_error = fatal +
                     "/' ','    ERROR DETECTED IN SUBROUTINE  PRBNDX'/' ','    WHICH COMPUTES THE RED-BLACK INDEXING'/' ','    IER = ',I5,' IPARM(9) = ',I5,' (NB)')";
  m.permutation_error =
      fatal + "/' ','    ERROR DETECTED IN SUBROUTINE  PERMAT'/' ','    WHICH DOES THE RED-BLACK PERMUTATION'/' ','    IER = ',I5)";
  m.restore_error = fatal +
                    "/' ','    ERROR DETECTED IN SUBROUTINE  PERMAT'/' ','    WHICH UNDOES THE RED-BLACK PERMUTATION   '/' ','    IER = ',I5)";
  m.scaling_error =
      fatal + "/' ','    ERROR DETECTED IN SUBROUTINE  SCAL  '/' ','    WHICH SCALES THE SYSTEM   '/' ','    IER = ',I5)";
  const std::string row = "/' ','    INVALID ROW STRUCTURE IN ROW',I10/' ','    JA(',I10,') =',I11,' IS ";
  m.first_start = fatal + "/' ','    INVALID ROW STRUCTURE, IA(1) =',I11,' (NOT 1)')";
  m.decreasing_start =
      fatal + "/' ','    INVALID ROW STRUCTURE IN ROW',I10/' ','    IA(I+1) =',I11,' IS BELOW IA(I) =',I11)";
  m.column_outside = fatal + row + "OUTSIDE 1..N')";
  m.below_diagonal = fatal + row + "BELOW THE DIAGONAL (ISYM = 0)')";
  m.diagonal_twice = fatal + row + "A SECOND DIAGONAL ENTRY')";
  m.converged = "(/1X,'" + name + "  HAS CONVERGED IN ',I5,' ITERATIONS')";
  m.no_convergence = warning + "/' ','    FAILURE TO CONVERGE IN',I5,' ITERATIONS')";
  m.zeta_refused = fatal + "/' ','    INVALID PARAMETER, RPARM(1) =',D10.3,' (ZETA)'/' ','    THE STOPPING TOLERANCE MUST BE FINITE')";
  m.omega_refused = fatal +
                    "/' ','    INVALID PARAMETER, RPARM(5) =',D10.3,' (OMEGA)'/' ','    THE RELAXATION FACTOR MUST LIE STRICTLY BETWEEN 0 AND 2')";
  return m;
}

DriverKind driver_kind(int method, std::string_view name) {
  DriverKind k;
  k.method = method;
  k.code_base = 10 * method;
  k.messages = driver_messages(name);
  k.legend = acceleration_legend;
  k.take_solution = take_iterate_of_last_iteration;
  return k;
}

WorkspaceNeed workspace_need(const DriverKind& kind, const State& st, int n, int nb) {
  const long long need = kind.workspace(n, nb, st.ITMAX, st.ISYM);
  if (need > INT_MAX) return {INT_MAX, false};
  return {static_cast<int>(need), true};
}

int check_workspace(const DriverKind& kind, State& st, const DriverCall& c, WorkspaceNeed need) {
  c.iparm(8) = need.words;
  if (need.representable && c.nw >= need.words) return 0;
  if (st.LEVEL >= 0) out(st, kind.messages.workspace, c.nw, need.words);
  return kind.code_base + 2;
}

int index_red_black(const DriverKind& kind, State& st, const DriverCall& c, int& nb) {
  ivfill(3 * c.n, c.iwork, 0);
  int code = 0;
  prbndx(c.n, nb, c.ia, c.ja, c.perm(), c.iperm(), st.LEVEL, st.NOUT, code);
  if (code != 0 && st.LEVEL >= 0) out(st, kind.messages.indexing_error, code, nb);
  return code;
}

void report_black_order(const State& st, int nb) {
  if (st.LEVEL >= 2) out(st, "(/10X,'ORDER OF BLACK SUBSYSTEM = ',I5,' (NB)')", nb);
}

namespace {

// The matrix permuted by p, then RHS and U.
int permute_by(State& st, const DriverCall& c, IVec p, std::string_view error_layout) {
  int code = 0;
  permat(c.n, c.ia, c.ja, c.a, p, c.irows(), st.ISYM, st.LEVEL, st.NOUT, code);
  if (code != 0) {
    if (st.LEVEL >= 0) out(st, error_layout, code);
    return code;
  }
  pervec(c.n, c.rhs, p);
  pervec(c.n, c.u, p);
  return 0;
}

}  // namespace

int permute_system(const DriverKind& kind, State& st, const DriverCall& c) {
  return permute_by(st, c, c.perm(), kind.messages.permutation_error);
}

int restore_order(const DriverKind& kind, State& st, const DriverCall& c) {
  return permute_by(st, c, c.iperm(), kind.messages.restore_error);
}

void take_iterate_of_last_iteration(State& st, const DriverCall& c) {
  if (st.ITER % 2 != 0) dcopy(c.n, c.work.p, c.u.p);
}

bool solve_single_point(State& st, const DriverCall& c) {
  if (c.n != 1) return false;
  c.u(1) = c.rhs(1);
  st.ITER = 0;
  st.CONVERGED = true;
  return true;
}

void take_reduced_solution(State& st, const DriverCall& c) {
  if (c.n < 2) return;
  take_iterate_of_last_iteration(st, c);
  const int nr = c.nr();
  dcopy(nr, c.rhs.p, c.u.p);
  prsred(c.nb, nr, c.ia, c.ja, c.a, c.u.at(nr + 1), c.u);
}

namespace {

// What one call carries from step to step.
struct CallRecord {
  int code = 0;
  bool timing = false;      // ITIME = 0
  float call_start = 0.0F;  // CPU time at the start of the call
  double time1 = 0.0;       // TIME1 .. DIGIT2, as received unless computed
  double time2 = 0.0;
  double digit1 = 0.0;
  double digit2 = 0.0;
  bool permuted = false;    // the system is in red-black order for the solve
  bool structure_checked = false;
  int nb = -1;              // the black order in use
};

// Print level, output unit, banner and forced IADAPT, all before the test
// of ITMAX; false when the call returns at once.
bool open_call(const DriverKind& kind, State& st, const DriverCall& c) {
  st.LEVEL = c.iparm(2);
  st.NOUT = c.iparm(4);
  if (kind.banner && st.LEVEL >= 1) out(st, kind.messages.banner);
  if (kind.ssor && c.iparm(9) >= 0) c.iparm(6) = 2;
  return c.iparm(1) > 0;
}

// The call's start time, the intake (with the echo at level 3), the floor
// on ZETA and the values written back unless computed.
CallRecord take_parameters(const DriverKind& kind, State& st, const DriverCall& c) {
  CallRecord r;
  r.timing = c.iparm(11) == 0;
  r.call_start = r.timing ? timer() : 0.0F;

  if (st.LEVEL >= 3)
    echall(st, c.n, c.ia, c.ja, c.a, c.rhs, c.iparm.p, c.rparm.p, 1);
  else
    echout(st, c.iparm.p, c.rparm.p, kind.method);

  const double zeta_floor = 500.0 * st.DRELPR;
  if (!(st.ZETA >= zeta_floor)) {
    if (st.LEVEL >= 1) out(st, kind.messages.zeta_warning, st.ZETA, st.DRELPR, zeta_floor);
    st.ZETA = zeta_floor;
  }

  r.time1 = c.rparm(9);
  r.time2 = c.rparm(10);
  r.digit1 = c.rparm(11);
  r.digit2 = c.rparm(12);
  r.nb = c.iparm(9);
  return r;
}

// A ZETA of +inf would pass the first stopping test with the initial
// guess; with a factor outside (0, 2) the SOR sweeps cannot converge (at 0
// they stand still); it is refused whatever IADAPT, so that no call
// depends on whether the adaptive start replaces it.  (A small, zero,
// negative or NaN ZETA has been raised to its floor.)  Checked before any
// array is touched.
int check_parameters(const DriverKind& kind, State& st, const DriverCall& c) {
  if (st.ZETA == std::numeric_limits<double>::infinity()) {
    if (st.LEVEL >= 0) out(st, kind.messages.zeta_refused, c.rparm(1));
    return kind.code_base + 6;
  }
  if (kind.writes_omega && !(st.OMEGA > 0.0 && st.OMEGA < 2.0)) {
    if (st.LEVEL >= 0) out(st, kind.messages.omega_refused, c.rparm(5));
    return kind.code_base + 6;
  }
  return 0;
}

int check_order(const DriverKind& kind, State& st, const DriverCall& c) {
  if (c.n > 0) return 0;
  if (st.LEVEL >= 0) out(st, kind.messages.invalid_order, c.n);
  return kind.code_base + 1;
}

}  // namespace

StructureFault find_structure_fault(int n, IVec ia, IVec ja, int isym) {
  using Kind = StructureFault::Kind;
  if (ia(1) != 1) return {Kind::first_start, 1, 0, ia(1), 0};
  for (int i = 1; i <= n; ++i) {
    const int start = ia(i);
    const int end = ia(i + 1);
    if (end < start) return {Kind::decreasing_start, i, 0, end, start};
    const int lowest = isym == 0 ? i : 1;
    bool diagonal = false;
    for (int k = start; k < end; ++k) {
      const int col = ja(k);
      if (col < 1 || col > n) return {Kind::column_outside, i, k, col, 0};
      if (col < lowest) return {Kind::below_diagonal, i, k, col, 0};
      if (col == i) {
        if (diagonal) return {Kind::diagonal_twice, i, k, col, 0};
        diagonal = true;
      }
    }
  }
  return {};
}

int check_structure(const DriverKind& kind, State& st, const DriverCall& c) {
  using Kind = StructureFault::Kind;
  const StructureFault f = find_structure_fault(c.n, c.ia, c.ja, st.ISYM);
  if (f.kind == Kind::none) return 0;
  if (st.LEVEL >= 0) {
    const DriverMessages& m = kind.messages;
    switch (f.kind) {
      case Kind::first_start: out(st, m.first_start, f.value); break;
      case Kind::decreasing_start: out(st, m.decreasing_start, f.row, f.value, f.start); break;
      case Kind::column_outside: out(st, m.column_outside, f.row, f.position, f.value); break;
      case Kind::below_diagonal: out(st, m.below_diagonal, f.row, f.position, f.value); break;
      case Kind::diagonal_twice: out(st, m.diagonal_twice, f.row, f.position, f.value); break;
      case Kind::none: break;
    }
  }
  return kind.code_base + 5;
}

namespace {

// The structure check, once per call, right before the first step that
// reads the rows.
int check_structure_once(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  if (r.structure_checked) return 0;
  r.structure_checked = true;
  return check_structure(kind, st, c);
}

// The removal writes IWORK(1..N) and WORK(1..N): with NW < N the call ends
// with the workspace code before it (every driver needs at least N reals,
// so the check fails there), reporting the requirement for the black order
// nb.
int remove_rows(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r, int nb) {
  if (c.iparm(10) == 0) return 0;
  if (c.nw < c.n) return check_workspace(kind, st, c, workspace_need(kind, st, c.n, nb));
  if (const int code = check_structure_once(kind, st, c, r); code != 0) return code;
  ivfill(c.n, c.iwork, 0);
  vfill(c.n, c.work, 0.0);
  int code = 0;
  sbelm(c.n, c.ia, c.ja, c.a, c.rhs, c.iwork, c.work, c.rparm(8), st.ISYM, st.LEVEL, st.NOUT, code);
  if (code != 0 && st.LEVEL >= 0) out(st, kind.messages.removal_error, code, c.rparm(8));
  return code;
}

int order_red_black(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  if (r.nb < 0) return 0;
  int code = index_red_black(kind, st, c, r.nb);
  if (code != 0) return code;
  report_black_order(st, r.nb);
  code = permute_system(kind, st, c);
  r.permuted = code == 0;
  return code;
}

// WORK(1..IPARM(8)) cleared, then the system scaled with the square roots of
// the diagonal into WORK(1..N).
int scale_system(const DriverKind& kind, State& st, const DriverCall& c) {
  vfill(c.iparm(8), c.work, 0.0);
  int code = 0;
  scal(c.n, c.ia, c.ja, c.a, c.rhs, c.u, c.work, st.LEVEL, st.NOUT, code);
  if (code != 0 && st.LEVEL >= 0) out(st, kind.messages.scaling_error, code);
  return code;
}

// The legend, the timed iterations, the outcome and the iterate to return.
void iterate_system(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  if (st.LEVEL >= 3) {
    if (!kind.legend.empty()) out(st, kind.legend);
    if (st.ADAPT && !kind.adaptive_legend.empty()) out(st, kind.adaptive_legend);
    if (!kind.legend_tail.empty()) out(st, kind.legend_tail);
  }

  const float loop_start = r.timing ? timer() : 0.0F;
  kind.iterate(st, c);
  if (r.timing) r.time1 = static_cast<double>(timer() - loop_start);

  if (st.CONVERGED) {
    if (st.LEVEL >= 1) out(st, kind.messages.converged, st.ITER);
  } else {
    // ITMAX, or the iterations made (0 .. ITER) when the iteration could
    // not go on before the limit.
    const int made = st.ITER < st.ITMAX ? st.ITER + 1 : st.ITMAX;
    if (st.LEVEL >= 1) out(st, kind.messages.no_convergence, made);
    r.code = kind.code_base + 3;
    if (c.iparm(3) == 0) c.rparm(1) = st.STOPVAL;
  }

  kind.take_solution(st, c);
}

// Unscaling, then the caller's order again; false when that fails (its code
// becomes the call's unless one is set).
bool restore_system(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  unscal(c.n, c.ia, c.ja, c.a, c.rhs, c.u, c.work);
  if (!r.permuted) return true;
  const int code = restore_order(kind, st, c);
  if (code == 0) return true;
  if (r.code == 0) r.code = code;
  return false;
}

// The digit estimates, the call's time, the workspace used and, with
// IRESET = 0, the final values into IPARM and RPARM.
void analyse_and_write_back(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  IVec iparm = c.iparm;
  DVec rparm = c.rparm;
  if (iparm(12) >= 0) {
    const int idgts = iparm(2) <= 0 ? 0 : iparm(12);
    perror(st, c.n, c.ia, c.ja, c.a, c.rhs, c.u, c.work, r.digit1, r.digit2, idgts);
  }
  if (r.timing) r.time2 = static_cast<double>(timer() - r.call_start);

  if (kind.cg_tridiag) {
    // Two values per column of the tridiagonal matrix, four with the QR
    // route's scratch.
    const int unused = st.ITMAX - st.ITER;
    iparm(8) -= 2 * unused;
    if (st.ISYM != 0) iparm(8) -= 2 * unused;
  }

  if (iparm(3) != 0) return;
  iparm(1) = st.ITER;
  iparm(9) = r.nb;
  rparm(2) = st.CME;
  rparm(3) = st.SME;
  if (kind.writes_omega) rparm(5) = st.OMEGA;
  if (kind.writes_specr_betab) {
    rparm(6) = st.SPECR;
    rparm(7) = st.BETAB;
  }
  rparm(9) = r.time1;
  rparm(10) = r.time2;
  rparm(11) = r.digit1;
  rparm(12) = r.digit2;
}

void close_call(State& st, const DriverCall& c, int code, int& ier) {
  ier = code;
  if (st.LEVEL >= 3) echall(st, c.n, c.ia, c.ja, c.a, c.rhs, c.iparm.p, c.rparm.p, 2);
}

}  // namespace

void run_driver(const DriverKind& kind, State& st, const DriverCall& c, int& ier) {
  if (!open_call(kind, st, c)) return;
  CallRecord r = take_parameters(kind, st, c);
  r.code = check_parameters(kind, st, c);
  if (r.code == 0) r.code = check_order(kind, st, c);
  if (r.code == 0) r.code = remove_rows(kind, st, c, r, r.nb);
  if (r.code == 0) r.code = check_workspace(kind, st, c, workspace_need(kind, st, c.n, r.nb));
  if (r.code == 0) r.code = check_structure_once(kind, st, c, r);
  if (r.code == 0) r.code = order_red_black(kind, st, c, r);
  if (r.code == 0) r.code = scale_system(kind, st, c);
  if (r.code == 0) {
    iterate_system(kind, st, c, r);
    if (restore_system(kind, st, c, r)) analyse_and_write_back(kind, st, c, r);
  }
  close_call(st, c, r.code, ier);
}

namespace {

// Whether the rows are in red-black order with the last nb points black:
// no red row couples to a red point; no black row couples to a black point
// in full rows, and in symmetric storage a black row holds its diagonal
// only.
bool in_red_black_order(int n, int nb, IVec ia, IVec ja, int isym) {
  const int nr = n - nb;
  for (int i = 1; i <= n; ++i) {
    const bool red = i <= nr;
    const int jend = ia(i + 1) - 1;
    for (int j = ia(i); j <= jend; ++j) {
      const int col = ja(j);
      if (col == i) continue;
      if (red ? col <= nr : (isym == 0 || col > nr)) return false;
    }
  }
  return true;
}

int index_unusable(const DriverKind& kind, const State& st, int nb) {
  const int code = kind.code_base + 4;
  if (st.LEVEL >= 1)
    out(st, "(/10X,'ERROR DETECTED IN RED-BLACK SUBSYSTEM INDEX'/10X,'IER =',I5,' IPARM(9) =',I5,' (NB)')", code,
        nb);
  return code;
}

// The black order of a reduced-system call (see the head of this file).
int settle_black_order(const DriverKind& kind, State& st, const DriverCall& c, CallRecord& r) {
  const int declared = c.iparm(9);
  if (declared < 0) {
    const int code = index_red_black(kind, st, c, r.nb);
    if (code != 0) return code;
  }
  if (r.nb > c.n) return index_unusable(kind, st, r.nb);
  if (r.nb == 0 || r.nb == c.n) {
    r.nb = c.n / 2;
    if (st.LEVEL >= 2 && declared >= 0)
      out(st, "(/10X,' IPARM(9) = ',I5,' IMPLIES MATRIX IS DIAGONAL'/10X,' NB RESET TO ',I5)", declared, r.nb);
  }
  if (declared >= 0) return in_red_black_order(c.n, r.nb, c.ia, c.ja, st.ISYM) ? 0 : index_unusable(kind, st, r.nb);

  report_black_order(st, r.nb);
  const int code = permute_system(kind, st, c);
  r.permuted = code == 0;
  return code;
}

}  // namespace

void run_reduced_driver(const DriverKind& kind, State& st, const DriverCall& call, int& ier) {
  if (!open_call(kind, st, call)) return;
  CallRecord r = take_parameters(kind, st, call);
  r.code = check_parameters(kind, st, call);
  if (r.code == 0) r.code = check_order(kind, st, call);
  // Short of workspace for the removal, the requirement reported is that of
  // the declared black order, or of N black points when it is to be computed.
  if (r.code == 0) r.code = remove_rows(kind, st, call, r, r.nb >= 0 ? r.nb : call.n);
  if (r.code == 0) r.code = check_structure_once(kind, st, call, r);
  if (r.code == 0) r.code = settle_black_order(kind, st, call, r);
  DriverCall c = call;
  c.nb = r.nb;
  if (r.code == 0) {
    r.code = check_workspace(kind, st, c, workspace_need(kind, st, c.n, c.nb));
    if (r.code != 0 && r.permuted) restore_order(kind, st, c);
  }
  if (r.code == 0) r.code = scale_system(kind, st, c);
  if (r.code == 0) {
    iterate_system(kind, st, c, r);
    if (restore_system(kind, st, c, r)) analyse_and_write_back(kind, st, c, r);
  }
  close_call(st, c, r.code, ier);
}

}  // namespace zodude
