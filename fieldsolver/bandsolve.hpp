// bandsolve: the symmetric band systems of the Laplace solve and of the
// finite-element velocity projection.
//
// A BandMatrix holds the upper triangle of a symmetric matrix of order n with
// half bandwidth w (diagonal included): entry (i, m) is K(i, i+m-1), m = 1..w,
// entry (i, 1) the diagonal.  Rows are contiguous, so the elimination sweeps
// run over adjacent memory.  Storage is kept between uses and only grows.
//
//   band_impose          makes row and column n those of the identity and
//                        moves the known value v to the right-hand side
//   band_eliminate       Gaussian elimination without pivoting, in place
//   band_backsubstitute  back substitution; the solution overwrites f
//
// A system solved for one right-hand side can be solved for another without
// its matrix: the recording forms of band_impose and band_eliminate keep the
// entries that each imposition moved to the right-hand side and the factors
// of every pivot row, and band_reimpose and band_forward repeat on the new
// right-hand side exactly the operations of the first solve, in its order,
// so that the two give the same bits as two full solves.
//
// No pivot is tested: a zero pivot gives non-finite values.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/array.hpp"

namespace qv {

class BandMatrix {
 public:
  // Order n, half bandwidth w, every entry 0.  Storage that cannot be had
  // ends the run with a fatal message naming the band matrix.
  void reshape(int n, int w);
  // Order n, half bandwidth w, for storage written before it is read: the
  // entries are not cleared.
  void reshape_uncleared(int n, int w);
  // Same shape and entries as other.
  void copy_from(const BandMatrix& other);

  int order() const noexcept { return n_; }
  int width() const noexcept { return w_; }

  double& operator()(int i, int m) noexcept { return a_[index(i, m)]; }
  double operator()(int i, int m) const noexcept { return a_[index(i, m)]; }
  // Address of entry (i, 1); entries (i, 1..w) follow it.
  double* row(int i) noexcept { return a_.data() + index(i, 1); }
  const double* row(int i) const noexcept { return a_.data() + index(i, 1); }

 private:
  std::size_t index(int i, int m) const noexcept {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(m - 1);
  }
  int n_ = 0;
  int w_ = 0;
  std::vector<double> a_;
};

void band_impose(BandMatrix& k, rt::Array1<double>& f, int n, double v);
void band_eliminate(BandMatrix& k, rt::Array1<double>& f);
void band_backsubstitute(const BandMatrix& k, rt::Array1<double>& f);

// The same, recording: band_impose writes from moved on the entries it moves
// to the right-hand side (column n above the diagonal, then row n right of
// it, as they stood, zeros of earlier impositions included; at most 2(w-1))
// and returns the address after them; band_eliminate sizes factors to order
// n, width w-1 and stores in entry (p, m) the factor of row p+m at pivot p.
double* band_impose(BandMatrix& k, rt::Array1<double>& f, int n, double v, double* moved);
void band_eliminate(BandMatrix& k, rt::Array1<double>& f, BandMatrix& factors);

// Replays on f alone: band_reimpose the imposition of v at node n in a system
// of k's shape, whose moved entries start at moved (returns the address after
// them); band_forward the elimination whose factors are given.
const double* band_reimpose(const BandMatrix& k, rt::Array1<double>& f, int n, double v, const double* moved);
void band_forward(const BandMatrix& factors, rt::Array1<double>& f);

// A system eliminated once and kept for other right-hand sides: what its
// impositions and its elimination did, and copies of the inputs it was
// assembled from, by which its builder recognises it (see potential).
struct FactoredSystem {
  bool valid = false;
  BandMatrix band;            // the eliminated band
  BandMatrix factors;         // the factors of every pivot row
  std::vector<double> moved;  // the entries moved by the impositions, in order
  int node = 0, element = 0, nz = 0;
  rt::Array2<double> coord;   // node x 2
  rt::Array2<int> elenod;     // element x 3
  rt::Array1<int> imposed;    // the imposed nodes, in order
};

// Working storage of the band solves, allocated on first use and reused by
// every later solve (one solve at a time).  What it keeps between calls is
// the last potential system, used only for a system equal to it bit for bit.
struct BandWorkspace {
  BandMatrix k;              // the system being solved (velocity projection)
  BandMatrix assembled;      // the assembled matrix kept for a second system
  rt::Array1<double> f1;     // right-hand sides
  rt::Array1<double> f2;
  FactoredSystem potential;  // the last full potential solve
};
BandWorkspace& band_workspace();

}  // namespace qv
