// pcg: a sparse symmetric positive definite system A*x = b in 1-based
// compressed rows, solved by the conjugate-gradient method preconditioned
// with symmetric SOR of fixed relaxation factor 1.618; prints the final
// relative residual and the iteration count as the free-format record
// "RESID,Iteration no.", res, count.
//
//   a(nnz)     matrix values; row i occupies positions ia(i)..ia(i+1)-1 and
//              its first position holds the diagonal (the node adjacency rows
//              of the topology builder have this form)
//   b(n)       in: right-hand side; out: the solution
//   ia(n+1)    row starts
//   ja(nnz)    column indices, 1..n
//   unused     not read
//   n          order of the system
//   x(n)       in: starting vector; out: the last search direction
//
// Stops when the residual norm falls below 1e-7 (single-precision constant)
// times the initial one, reporting the iteration count; after n iterations
// without that the count is n+1.  When no iteration runs (n < 1, or the
// starting residual r gives z.r = 0 for z = M^-1 r, as when the starting
// vector solves the system exactly) b receives the starting vector and the
// residual and the count are reported as 0.  A breakdown gives non-finite values, which run on to the
// iteration limit.  Row starts or column indices that would reach outside
// the arrays, an empty row, or a row that does not start with its diagonal
// are fatal.
//
// ax: y = A*x over the compressed rows (diagonal position included).
// ssor: z = M^-1 r for M = (D + wL) D^-1 (D + wU) / (w(2-w)), w = 1.618, D,
// L, U the diagonal, strictly lower and strictly upper parts of A.  ax needs
// no diagonal first; both check the rows as pcg does.
#pragma once

#include "runtime/array.hpp"

namespace qv {

void pcg(const rt::Array1<double>& a, rt::Array1<double>& b, const rt::Array1<int>& ia, const rt::Array1<int>& ja,
         int unused, int n, rt::Array1<double>& x);

void ax(int n, int unused, const rt::Array1<int>& ia, const rt::Array1<int>& ja, const rt::Array1<double>& a,
        const rt::Array1<double>& x, rt::Array1<double>& y);

void ssor(const rt::Array1<double>& r, const rt::Array1<double>& a, const rt::Array1<int>& ia,
          const rt::Array1<int>& ja, int unused, int n, rt::Array1<double>& z);

}  // namespace qv
