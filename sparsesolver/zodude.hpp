// ZODUDE: adaptive iterative solvers for sparse symmetric positive definite
// systems A u = b in compressed rows (1-based row starts IA, column indices JA,
// values A).
//
// dfault   stores the default parameters into IPARM(1..12) and RPARM(1..12)
//          and sets the package's machine-precision constant; call it once
//          before the first solve.
// ssorsi   symmetric SOR with adaptive Chebyshev semi-iteration.
//
// Driver arguments (every pointer addresses the array's first element):
//   n      order of the system
//   ia     row starts, n+1 values (restored exactly on return)
//   ja, a  column indices and values; on return every row holds its diagonal
//          entry first, then its other entries in their previous order
//   rhs    right-hand side, n values (restored by multiplying back)
//   u      initial guess on entry, solution on return
//   iwork  integer workspace (red-black ordering and row removal only)
//   nw     length of work
//   work   real workspace (ssorsi needs 5n)
//   iparm, rparm   parameter arrays, 12 values each
//   ier    error code, 0 on success; not written when IPARM(1) <= 0
//
// The package keeps one state record: one solve at a time, not re-entrant.
#pragma once

namespace zodude {

void dfault(int* iparm, double* rparm);

void ssorsi(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work,
            int* iparm, double* rparm, int& ier);

// Entry-by-entry build of the compressed rows ia, ja, a (see sbini.cpp):
// sbini prepares empty row lists in ia, ja, a and links (nz positions each),
// sbsij enters the entry (i, j) with value val (mode: < 0 keep a value
// already present, 0 replace it, > 0 add to it; ier 0, 700 present, 701 i or
// j outside 1..n, 702 no room), sbend turns the lists into compressed rows in
// place, sbagn reopens compressed rows as lists (ier 0, or 703 no room).
void sbini(int n, int nz, int* ia, int* ja, double* a, int* links);
void sbsij(int n, int nz, int* ia, int* ja, double* a, int* links, int i, int j, double val, int mode, int level,
           int nout, int& ier);
void sbend(int n, int nz, int* ia, int* ja, double* a, int* links);
void sbagn(int n, int nz, int* ia, int* ja, double* a, int* links, int level, int nout, int& ier);

}  // namespace zodude
