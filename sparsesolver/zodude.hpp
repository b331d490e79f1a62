// ZODUDE: adaptive iterative solvers for sparse symmetric positive definite
// systems A u = b in compressed rows (1-based row starts IA, column indices JA,
// values A).
//
// dfault   stores the default parameters into IPARM(1..12) and RPARM(1..12)
//          and sets the package's machine-precision constant; call it once
//          before the first solve.
// jcg      Jacobi with adaptive conjugate-gradient acceleration.
// jsi      Jacobi with adaptive Chebyshev semi-iteration.
// sor      successive overrelaxation with an adaptive relaxation factor.
// ssorcg   symmetric SOR with adaptive conjugate-gradient acceleration.
// ssorsi   symmetric SOR with adaptive Chebyshev semi-iteration.
// rscg     the reduced system of a red-black order (the black unknowns
//          only) with adaptive conjugate-gradient acceleration.
// rssi     the same reduced system with adaptive Chebyshev semi-iteration.
//
// Driver arguments (every pointer addresses the array's first element):
//   n      order of the system
//   ia     row starts, n+1 values (restored exactly on return)
//   ja, a  column indices and values; on return every row holds its diagonal
//          entry first, then its other entries in their previous order
//   rhs    right-hand side, n values (restored by multiplying back)
//   u      initial guess on entry, solution on return
//   iwork  integer workspace, used only by the preprocessing: 3n values
//          with red-black ordering (for rscg and rssi: when they compute
//          it), n with row removal
//   nw     length of work
//   work   real workspace: jcg 4n + 2 ITMAX (+ 2 ITMAX more with full rows),
//          jsi 2n, sor n, ssorcg 6n + 2 ITMAX (+ 2 ITMAX more with full
//          rows), ssorsi 5n, rscg n + 3 NB + 2 ITMAX (+ 2 ITMAX more with
//          full rows), rssi n + NB, NB the black order in use; every driver
//          stores its need in IPARM(8)
//   iparm, rparm   parameter arrays, 12 values each
//   ier    error code, 0 on success; not written when IPARM(1) <= 0.
//          With m the method code (jcg 1, jsi 2, sor 3, ssorcg 4, ssorsi 5,
//          rscg 6, rssi 7): 10m+1 N <= 0, 10m+2 too little workspace,
//          10m+3 no convergence, 10m+4 (rscg, rssi) unusable black order,
//          10m+5 malformed row structure: IA(1) not 1, IA decreasing, a
//          column outside 1..N, in symmetric storage a column below its
//          row, or a row holding its diagonal twice (a column stored twice
//          off the diagonal counts as the sum of its entries).  The check
//          runs before the first step that reads the rows (the row removal,
//          else the red-black ordering or the scaling), so that N <= 0 and
//          a short workspace found before it keep their codes; nothing is
//          changed; the block at LEVEL >= 0 names the row, the position in
//          JA and the value.  The lengths of ja and a are not passed: an
//          IA(N+1) beyond the caller's arrays cannot be seen, and rows
//          reaching there are read as they stand.
//          10m+6 a parameter refused before any array is touched:
//          RPARM(1) (ZETA) = +inf in every driver, RPARM(5) (OMEGA) outside
//          (0, 2) in sor, ssorcg and ssorsi whatever IADAPT.
//
// Preprocessing, for jcg, jsi, sor, ssorcg and ssorsi alike:
//   IPARM(9) (NB) >= 0    compute the red-black ordering and permute the
//                         system into it for the solve; the rows come
//                         back sorted by column; the symmetric SOR drivers
//                         become partially adaptive (IPARM(6) := 2); with
//                         IRESET = 0 the number of black points is written
//                         back into IPARM(9)
//   IPARM(10) (IREMOVE) != 0   rows whose off-diagonal entries are at most
//                         RPARM(8) (TOL) times their diagonal are solved at
//                         once and come back as identity rows holding the
//                         solution value in RHS; with NW < n the call ends
//                         with the workspace code before any change.
//                         Rows with very large diagonals (penalty rows of
//                         Dirichlet values, 1e14 and more) need it: left
//                         in, they dominate the scaled stopping test and
//                         every driver stops early with IER = 0 and errors
//                         far above ZETA (1e-4 to 0.7); removed
//                         (IREMOVE = 1), the rest is solved to ZETA
// The reduced-system drivers rscg and rssi read IPARM(9) otherwise:
//   NB < 0                they compute the red-black ordering, permute the
//                         system into it for the solve and back (the rows
//                         come back sorted by column)
//   0 <= NB <= n          the system is already in red-black order, the
//                         last NB points black: no red point is coupled to
//                         a red one nor a black one to a black one (in
//                         symmetric storage the black rows hold only their
//                         diagonal); otherwise the call fails with 64
//                         (rscg) or 74 (rssi), as it does for NB > n
//   NB = 0 or n           taken as a diagonal matrix: NB := n / 2
// With IRESET = 0 they write the black order in use back into IPARM(9), so
// a caller that reuses IPARM for another system resets IPARM(9) to -1.
//
// The package keeps one state record: one solve at a time, not re-entrant.
#pragma once

namespace zodude {

void dfault(int* iparm, double* rparm);

void jcg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier);

void jsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier);

void sor(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier);

void ssorcg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier);

void ssorsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier);

void rscg(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
          double* rparm, int& ier);

void rssi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
          double* rparm, int& ier);

// Entry-by-entry build of the compressed rows ia, ja, a (see sbini.cpp):
// sbini prepares empty row lists in ia, ja, a and links (nz positions each),
// sbsij enters the entry (i, j) with value val (mode: < 0 keep a value
// already present, 0 replace it, > 0 add to it; ier 0, 700 present, 701 i or
// j outside 1..n, 702 no room, also when the rows are already compressed
// to capacity), sbend turns the lists into compressed rows in place, sbagn
// reopens compressed rows as lists (ier 0, 703 no room, 704 not compressed
// rows: lists, or rows already reopened).  None of them writes outside
// ia(1..n+1) and positions 1..nz: sbini with n < 0, and sbend with n < 0 or
// on rows that are not lists, write nothing.
void sbini(int n, int nz, int* ia, int* ja, double* a, int* links);
void sbsij(int n, int nz, int* ia, int* ja, double* a, int* links, int i, int j, double val, int mode, int level,
           int nout, int& ier);
void sbend(int n, int nz, int* ia, int* ja, double* a, int* links);
void sbagn(int n, int nz, int* ia, int* ja, double* a, int* links, int level, int nout, int& ier);

}  // namespace zodude
