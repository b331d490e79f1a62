// permat: in-place permutation of the rows and columns of a compressed-row
// matrix; qsort, bisrch and pervec: the sort, search and vector permutation
// it is built with.
//
// permat(n, ia, ja, a, perm, irows, isym, level, nout, ier)
//   n          order
//   ia, ja, a  compressed rows (in/out): row i becomes row perm(i) and column
//              j column perm(j); every row of the result is sorted by column;
//              in symmetric storage (isym = 0) every entry stays in the row
//              of the smaller new index
//   perm       n values, the permutation (read only); its inverse undoes it
//   irows      n values, work
//   level      print level (>= 0 prints the error blocks)
//   nout       output unit (every unit is the console)
//   ier        0; 301 an empty row on entry (ja is left as it came); 302 an
//              empty row after the permutation; 303 a row sort that failed
//
// qsort(m, keys, vals, ifail)   sorts keys(1..m) into non-decreasing order,
//   carrying vals along; ifail 0, or 1 when m <= 0 or the stack of pending
//   sub-files is exhausted; m = 1 returns at once with ifail unchanged
// bisrch(m, ivec, ival)   for non-decreasing ivec(1..m), m >= 2, and
//   ivec(1) <= ival < ivec(m): the j with ivec(j) <= ival < ivec(j+1)
// pervec(n, v, perm)   v(perm(i)) receives the old v(i), in place; perm is
//   used as marks during the call and comes back unchanged
#include <algorithm>

#include "sparsesolver/package.hpp"

namespace zodude {

namespace {

void report(int level, std::string_view layout, int row) {
  if (level >= 0) rt::write(rt::console(), layout, row);
}

// The row of entry k of row i after the permutation.
inline int new_row(IVec perm, IVec ja, int isym, int i, int k) {
  return isym != 0 ? perm(i) : std::min(perm(i), perm(ja(k)));
}

}  // namespace

void permat(int n, IVec ia, IVec ja, DVec a, IVec perm, IVec irows, int isym, int level, int /*nout*/, int& ier) {
  const int nels = ia(n + 1) - 1;
  ivfill(n, irows, 0);

  // Count the entries of every new row; a negative column marks an entry
  // not yet moved.
  for (int i = 1; i <= n; ++i) {
    const int jbeg = ia(i);
    const int jend = ia(i + 1) - 1;
    if (jend < jbeg) {
      // Take the marks off the rows already counted.
      for (int k = 1; k < jbeg; ++k) ja(k) = -ja(k);
      ier = 301;
      report(level,
             "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE PERMAT  '/' ','    NO ENTRY IN ROW ',I10,' OF ORIGINAL MATRIX ')",
             i);
      return;
    }
    for (int k = jbeg; k <= jend; ++k) {
      ++irows(new_row(perm, ja, isym, i, k));
      ja(k) = -ja(k);
    }
  }

  // Counts into row starts.
  int next = 1;
  for (int i = 1; i <= n; ++i) {
    const int count = irows(i);
    irows(i) = next;
    next += count;
  }

  // Follow the cycles of the permutation of the entries.  The old row of a
  // position is found by bisection in the old row starts.
  for (int p = 1; p <= nels; ++p) {
    if (ja(p) >= 0) continue;
    double value = a(p);
    int col = -ja(p);
    int pos = p;
    ja(p) = col;
    for (;;) {
      int jp = perm(col);
      int ip = perm(bisrch(n + 1, ia, pos));
      if (isym == 0 && jp < ip) std::swap(ip, jp);
      const int to = irows(ip);
      irows(ip) = to + 1;
      std::swap(value, a(to));
      const int mark = ja(to);
      ja(to) = jp;
      if (mark >= 0) break;
      col = -mark;
      pos = to;
    }
  }

  ia(1) = 1;
  for (int i = 1; i <= n; ++i) {
    ia(i + 1) = irows(i);
    const int k = ia(i + 1) - ia(i);
    if (k == 1) continue;
    if (k < 1) {
      ier = 302;
      report(level,
             "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE PRBNDX  '/' ','    NO ENTRY IN ROW ',I10,' OF PERMUTED MATRIX ')",
             i);
      return;
    }
    int ifail = 0;
    qsort(k, ja.at(ia(i)), a.at(ia(i)), ifail);
    if (ifail != 0) {
      ier = 303;
      report(level,
             "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE QSORT   '/' ','    ERROR IN SORTING PERMUTED ROW ',I12/' ','    CALLED FROM ZODUDE ROUTINE PRBNDX   ')",
             i);
      return;
    }
  }
  ier = 0;
}

namespace {

constexpr int tiny = 9;        // sub-files this short go to the insertion pass
constexpr int stack_size = 30; // 15 pending (left, right) pairs

inline void exchange(IVec keys, DVec vals, int i, int j) {
  std::swap(keys(i), keys(j));
  std::swap(vals(i), vals(j));
}

}  // namespace

void qsort(int m, IVec keys, DVec vals, int& ifail) {
  if (m == 1) return;
  if (m <= 0) {
    ifail = 1;
    return;
  }
  ifail = 0;

  if (m > tiny) {
    int stack[stack_size] = {};
    int top = 1;  // 1-based, as the pairs are pushed two at a time
    int left = 1;
    int right = m;
    for (;;) {
      // Median of three: keys(left+1) <= keys(left) <= keys(right), the
      // pivot at left and a sentinel at each end.
      const int mid = (left + right) / 2;
      exchange(keys, vals, mid, left);
      if (keys(left + 1) > keys(right)) exchange(keys, vals, left + 1, right);
      if (keys(left) > keys(right)) exchange(keys, vals, left, right);
      if (keys(left + 1) > keys(left)) exchange(keys, vals, left + 1, left);
      const int v = keys(left);

      int i = left + 1;
      int j = right;
      for (;;) {
        do ++i;
        while (keys(i) < v);
        do --j;
        while (keys(j) > v);
        if (j < i) break;
        exchange(keys, vals, i, j);
      }
      exchange(keys, vals, left, j);

      const int llen = j - left;       // left .. j-1
      const int rlen = right - i + 1;  // i .. right
      if (llen <= tiny && rlen <= tiny) {
        if (top == 1) break;
        top -= 2;
        left = stack[top - 1];
        right = stack[top];
      } else if (llen <= tiny || rlen <= tiny) {
        if (llen > rlen)
          right = j - 1;
        else
          left = i;
      } else {
        if (top >= stack_size) {
          ifail = 1;
          return;
        }
        // The larger sub-file waits; the smaller goes on.
        if (llen > rlen) {
          stack[top - 1] = left;
          stack[top] = j - 1;
          left = i;
        } else {
          stack[top - 1] = i;
          stack[top] = right;
          right = j - 1;
        }
        top += 2;
      }
    }
  }

  // The largest key, which stands among the last positions, goes to the end
  // as the sentinel of the insertion pass.
  int jmax = m;
  for (int i = m - 1; i >= std::max(0, m - tiny) + 1; --i)
    if (keys(i) > keys(jmax)) jmax = i;
  if (jmax != m) exchange(keys, vals, jmax, m);

  for (int i = m - 1; i >= 1; --i) {
    if (keys(i) <= keys(i + 1)) continue;
    const int key = keys(i);
    const double val = vals(i);
    int j = i + 1;
    for (; keys(j) < key; ++j) {
      keys(j - 1) = keys(j);
      vals(j - 1) = vals(j);
    }
    keys(j - 1) = key;
    vals(j - 1) = val;
  }
}

int bisrch(int m, IVec ivec, int ival) {
  int jleft = 1;
  int jright = m;
  int jmid = (m + 1) / 2;
  while (jright - jleft != 1) {
    if (ival < ivec(jmid))
      jright = jmid;
    else
      jleft = jmid;
    jmid = jleft + (jright - jleft + 1) / 2;
  }
  return jleft;
}

void pervec(int n, DVec v, IVec perm) {
  for (int i = 1; i <= n; ++i) {
    if (perm(i) < 0) continue;
    int next = perm(i);
    double save = v(i);
    while (perm(next) >= 0) {
      std::swap(save, v(next));
      const int now = next;
      next = perm(now);
      perm(now) = -next;
    }
  }
  for (int i = 1; i <= n; ++i) perm(i) = -perm(i);
}

}  // namespace zodude
