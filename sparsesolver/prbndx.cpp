// prbndx: red-black colouring of the points of a sparse system, so that no
// two points of one colour are coupled, and the red-black order from it.
//
//   n       order (n >= 1)
//   nb      number of black points (out; unchanged on error)
//   ia, ja  compressed rows of the structure, either storage mode (read only)
//   perm    n values (out): perm(i) = new position of old point i
//   iperm   n values (out): iperm(j) = old point at new position j
//   level   print level (>= 0 prints the error block)
//   nout    output unit (every unit is the console)
//   ier     0, or 201 when the structure is not two-colourable
//
// The red points take positions 1 .. n-nb in increasing old order, the black
// points positions n down to n-nb+1 (the black point of smallest old index
// last).  While colouring, perm(i) is 0 for a point not yet labelled,
// +seed for red and -seed for black, the seed being the point whose
// labelling started the tree; iperm is the queue of labelled points whose
// neighbours are still to be examined.  In symmetric storage a row reaches
// only its upper neighbours, so trees that meet later are merged into the
// older seed, with the younger tree's colours reversed when they clash.
#include <algorithm>
#include <cstdlib>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

// Every point of the tree with seed `young` takes seed `old`; its colour is
// kept (keep = true) or reversed.  A tree's points all have indices at least
// its seed, so only young..n is scanned.
void merge_tree(int n, IVec perm, int old, int young, bool keep) {
  for (int j = young; j <= n; ++j) {
    const int label = perm(j);
    if (std::abs(label) != young) continue;
    const bool red = keep ? label > 0 : label < 0;
    perm(j) = red ? old : -old;
  }
}

// The first unlabelled point after `from`, 0 when there is none.
int next_unlabelled(int n, IVec perm, int from) {
  for (int j = from + 1; j <= n; ++j)
    if (perm(j) == 0) return j;
  return 0;
}

// Labels the tree of `first` breadth-first; false when two coupled points
// get the same colour of the same seed.
bool colour_tree(int n, IVec ia, IVec ja, IVec perm, IVec queue, int first) {
  queue(1) = first;
  int last = 1;
  for (int next = 1; next <= last; ++next) {
    const int k = queue(next);
    int cur = perm(k);
    int nxt = -cur;
    const int jend = ia(k + 1) - 1;
    for (int j = ia(k); j <= jend; ++j) {
      const int col = ja(j);
      if (col == k) continue;
      const int type = perm(col);
      if (type == nxt) continue;
      if (type == 0) {
        ++last;
        queue(last) = col;
        perm(col) = nxt;
        continue;
      }
      if (type == cur) return false;
      const int old = std::min(std::abs(type), std::abs(nxt));
      const int young = std::max(std::abs(type), std::abs(nxt));
      merge_tree(n, perm, old, young, (type > 0) == (nxt > 0));
      cur = perm(k);
      nxt = -cur;
    }
  }
  return true;
}

}  // namespace

void prbndx(int n, int& nb, IVec ia, IVec ja, IVec perm, IVec iperm, int level, int /*nout*/, int& ier) {
  ivfill(n, perm, 0);
  ivfill(n, iperm, 0);

  for (int first = 1; first != 0; first = next_unlabelled(n, perm, first)) {
    perm(first) = first;
    // A row of at most one stored entry is taken to have no neighbours.
    if (ia(first + 1) - ia(first) <= 1) continue;
    if (!colour_tree(n, ia, ja, perm, iperm, first)) {
      ier = 201;
      if (level >= 0)
        rt::write(rt::console(),
                  "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE PRBNDX  '/' ','    RED-BLACK INDEXING NOT POSSIBLE')");
      return;
    }
  }

  int nred = 0;
  int nblack = 0;
  for (int i = 1; i <= n; ++i) {
    if (perm(i) > 0) {
      ++nred;
      iperm(nred) = i;
      perm(i) = nred;
    } else {
      ++nblack;
      const int j = n - nblack + 1;
      iperm(j) = i;
      perm(i) = j;
    }
  }
  nb = nblack;
  ier = 0;
}

}  // namespace zodude
