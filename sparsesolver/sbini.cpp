// Entry-by-entry build of the compressed rows IA, JA, A of a system:
//   sbini  prepares empty row lists;
//   sbsij  enters one entry (i, j, value);
//   sbend  turns the lists into compressed rows in place;
//   sbagn  turns finished compressed rows back into lists, so that more
//          entries can be added.
//
// Arguments:
//   n      order of the matrix (n >= 0; ia holds n+1 values)
//   nz     length of ja, a and links: the most entries the structure holds
//   ia     list form: ia(i) the position of row i's first entry, -i while
//          the row is empty; ia(n+1) the next free position (entries are
//          placed from nz downward).  Compressed form: the row starts.
//   ja, a  column and value of each entry
//   links  list form: position of the row's next entry, -i at the last
//          entry of row i, 0 at a free position; scratch in compressed form
//   i, j   row and column of the entry (sbsij)
//   val    its value (sbsij)
//   mode   for an entry already present: < 0 keep the stored value,
//          0 replace it, > 0 add val to it
//   level  print level: >= 0 the fatal records, >= 1 also the warning
//   nout   output unit (every unit is the console)
//   ier    sbsij: 0 entered, 700 already present (treated by mode),
//          701 i or j outside 1..n, 702 no free position;
//          sbagn: 0, 703 when no free position would remain, 704 when the
//          structure is not in compressed form
//
// A row keeps its columns in the order they were first entered, in list and
// compressed form alike.  The routines keep no state of their own.
//
// Nothing is written outside ia(1..n+1) and positions 1..nz, whatever state
// the arrays are in:
//   sbini  with n < 0 writes nothing (there are no row starts to set).
//   sbsij  follows and fills positions within 1..nz only: a free position
//          outside them, as in rows already compressed to capacity
//          (ia(n+1) = nz + 1), gives 702 as for a full structure, and a
//          walk along a row stops at a link outside them.
//   sbend  with n < 0, or with ia not in list form (ia(n+1) outside 0..nz,
//          or a row start neither -i nor a position above ia(n+1): rows
//          already compressed, for one), writes nothing.
//   sbagn  with n < 0, or with ia not in compressed form (ia(1) not 1, or
//          ia decreasing: lists, or a structure already reopened), writes
//          nothing but ier = 704, with its record at level >= 0.
#include "sparsesolver/package.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

namespace {

// The row whose list runs through position p: its end mark names it.
int owner_of(IVec links, int p) {
  while (links(p) > 0) p = links(p);
  return -links(p);
}

void clear_position(IVec ja, DVec a, IVec links, int p) {
  ja(p) = 0;
  a(p) = 0.0;
  links(p) = 0;
}

// Next unprocessed list position after top (or maxtop and beyond when none
// is left below maxtop).
int advance_top(IVec links, int top, int maxtop) {
  ++top;
  while (top < maxtop && links(top) == 0) ++top;
  return top;
}

// Whether ia holds lists: a next free position within 0..nz, and every row
// start either -i (no entry) or a position in use above it.
bool in_list_form(int n, int nz, IVec ia) {
  const int free_top = ia(n + 1);
  if (free_top < 0 || free_top > nz) return false;
  for (int i = 1; i <= n; ++i) {
    const int start = ia(i);
    if (start != -i && (start <= free_top || start > nz)) return false;
  }
  return true;
}

// The first i in 1..n+1 whose IA(i) breaks the compressed form (IA(1) = 1,
// IA non-decreasing); -1 for n < 0; 0 when ia holds compressed rows.
int first_uncompressed_row(int n, IVec ia) {
  if (n < 0) return -1;
  if (ia(1) != 1) return 1;
  for (int i = 1; i <= n; ++i)
    if (ia(i + 1) < ia(i)) return i + 1;
  return 0;
}

}  // namespace

void sbini(int n, int nz, int* ia_, int* ja_, double* a_, int* links_) {
  if (n < 0) return;
  const IVec ia{ia_};
  const IVec ja{ja_};
  const DVec a{a_};
  const IVec links{links_};
  for (int i = 1; i <= n; ++i) ia(i) = -i;
  ia(n + 1) = nz;
  for (int p = 1; p <= nz; ++p) clear_position(ja, a, links, p);
}

void sbsij(int n, int nz, int* ia_, int* ja_, double* a_, int* links_, int i, int j, double val, int mode,
           int level, int /*nout*/, int& ier) {
  const IVec ia{ia_};
  const IVec ja{ja_};
  const DVec a{a_};
  const IVec links{links_};

  if (i < 1 || i > n || j < 1 || j > n) {
    ier = 701;
    if (level >= 0)
      rt::write(rt::console(),
                "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBSIJ   '/' ','    IER = ',I10/' ','    ( ',I10,' , ',I10,' )'/' ','    IMPROPER VALUE FOR I OR J ')",
                ier, i, j);
    return;
  }

  const auto inside = [nz](int p) { return p >= 1 && p <= nz; };
  // Position that will link to the new entry; 0 when the row is empty.
  int last = 0;
  for (int p = ia(i); inside(p); p = links(p)) {
    if (ja(p) == j) {
      ier = 700;
      if (mode < 0) {
        if (level >= 1)
          rt::write(rt::console(),
                    "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE SBSIJ   '/' ','    IER = ',I10/' ','    ( ',I10,' , ',I10,' )'/' ','    ENTRY ALREADY SET AND IS LEFT AS ',D15.8)",
                    ier, i, j, a(p));
        return;
      }
      const double updated = mode == 0 ? val : a(p) + val;
      if (level >= 1)
        rt::write(rt::console(),
                  "('0','*** W A R N I N G ************'/'0','    IN ZODUDE ROUTINE SBSIJ   '/' ','    IER = ',I10/' ','    ( ',I10,' , ',I10,' )'/' ','    ENTRY ALREADY SET - CURRENT VALUE OF',D15.8/' ','                                RESET TO',D15.8)",
                  ier, i, j, a(p), updated);
      a(p) = updated;
      return;
    }
    last = p;
    if (links(p) <= 0) break;
  }

  const int q = ia(n + 1);
  if (!inside(q)) {
    ier = 702;
    if (level >= 0)
      rt::write(rt::console(),
                "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBSIJ   '/' ','    IER = ',I10/' ','    NZ TOO SMALL - NO ROOM FOR NEW ENTRY')",
                ier);
    return;
  }
  if (last == 0)
    ia(i) = q;
  else
    links(last) = q;
  ja(q) = j;
  a(q) = val;
  links(q) = -i;
  ia(n + 1) = q - 1;
  ier = 0;
}

// The final rows grow from position 1 (next) while the lists still occupy
// top .. nz.  When next reaches top, the unprocessed entry at top is moved
// into the position of the entry just taken, and the link that pointed at
// top is turned to its new place before the move: the move overwrites that
// position's link, and the walk to top may pass through it.
void sbend(int n, int nz, int* ia_, int* ja_, double* a_, int* links_) {
  const IVec ia{ia_};
  const IVec ja{ja_};
  const DVec a{a_};
  const IVec links{links_};

  if (n < 0) return;
  if (n == 0) {
    ia(1) = 1;
    return;
  }
  if (!in_list_form(n, nz, ia)) return;
  int next = 1;
  int top = ia(n + 1) + 1;
  const int maxtop = nz - ia(n + 1) + 1;

  for (int i = 1; i <= n; ++i) {
    int count = 0;
    int link = ia(i);
    while (link > 0) {
      const int col = ja(link);
      const double value = a(link);
      int nxt = links(link);

      if (link == top) {
        clear_position(ja, a, links, link);
        top = advance_top(links, top, maxtop);
      } else if (next < top) {
        clear_position(ja, a, links, link);
      } else {
        // Searches of row i's list start at the entry in hand: the entries
        // before it are already cleared.
        ia(i) = link;
        const int r = owner_of(links, top);
        if (ia(r) == top) {
          ia(r) = link;
        } else {
          int pred = ia(r);
          while (links(pred) != top) pred = links(pred);
          if (pred != link) links(pred) = link;
        }
        ja(link) = ja(top);
        a(link) = a(top);
        links(link) = links(top);
        if (nxt == top) nxt = link;
        top = advance_top(links, top, maxtop);
      }

      ja(next) = col;
      a(next) = value;
      ++next;
      ++count;
      link = nxt;
    }
    ia(i) = count;
  }

  int start = 1;
  for (int i = 1; i <= n; ++i) {
    const int count = ia(i);
    ia(i) = start;
    start += count;
  }
  ia(n + 1) = start;
}

// An empty row would get an end mark at the previous row's last entry, and
// its start would point into the next row's list: it is marked empty
// (ia(i) = -i) instead, once every end mark is set.
void sbagn(int n, int nz, int* ia_, int* ja_, double* a_, int* links_, int level, int /*nout*/, int& ier) {
  const IVec ia{ia_};
  const IVec ja{ja_};
  const DVec a{a_};
  const IVec links{links_};

  if (const int row = first_uncompressed_row(n, ia); row != 0) {
    ier = 704;
    if (level >= 0) {
      if (n < 0)
        rt::write(rt::console(),
                  "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBAGN   '/' ','    IER = ',I10/' ','    NO ROWS TO REOPEN, N =',I10)",
                  ier, n);
      else
        rt::write(rt::console(),
                  "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBAGN   '/' ','    IER = ',I10/' ','    ROWS NOT IN COMPRESSED FORM AT IA(',I10,') =',I11)",
                  ier, row, ia(row));
    }
    return;
  }
  const int now = ia(n + 1) - 1;
  const int nadd = nz - now;
  if (nadd <= 0) {
    ier = 703;
    if (level >= 0)
      rt::write(rt::console(),
                "('0','*** F A T A L     E R R O R ************'/'0','    IN ZODUDE ROUTINE SBAGN   '/' ','    IER = ',I10/' ','    NZ TOO SMALL - NO ROOM FOR NEW ENTRY')",
                ier);
    return;
  }

  for (int k = now; k >= 1; --k) {
    ja(k + nadd) = ja(k);
    a(k + nadd) = a(k);
  }
  for (int k = 1; k <= nadd; ++k) {
    ja(k) = 0;
    a(k) = 0.0;
  }
  for (int i = 1; i <= n + 1; ++i) ia(i) += nadd;

  for (int k = nadd + 1; k <= nz; ++k) links(k) = k + 1;
  for (int k = 1; k <= nadd; ++k) links(k) = 0;
  for (int i = 1; i <= n; ++i)
    if (ia(i + 1) > ia(i)) links(ia(i + 1) - 1) = -i;
  for (int i = 1; i <= n; ++i)
    if (ia(i + 1) == ia(i)) ia(i) = -i;

  ia(n + 1) = nadd;
  ier = 0;
}

}  // namespace zodude
