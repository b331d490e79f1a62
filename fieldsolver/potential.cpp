// potential: Laplace assembly on linear triangles, Dirichlet imposition and
// the banded direct solve.
#include "fieldsolver/potential.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/clock.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"

namespace qv {

namespace {

[[noreturn]] void bad_node(const char* what, int value) {
  rt::fatal(std::string("potential: ") + what + " " + std::to_string(value) + " lies outside the mesh or the band");
}

// The flux through the vertical wave-maker edge joining local nodes 1 and 3
// (ordinates y1, y3) of element e: elements 2, 4, ..., 2*nz carry it.
void element_load(int e, int nz, double q, double y1, double y3, double fe[3]) {
  fe[0] = fe[1] = fe[2] = 0.0;
  if (e % 2 == 0 && e <= 2 * nz) {
    const double g = -0.5 * q * std::fabs(y3 - y1);
    fe[0] = g;
    fe[2] = g;
  }
}

// The right-hand side of the assembly alone, for a mesh that has passed it:
// the same additions in the same order, those of the zero loads included.
void assemble_load(int node, int element, int nz, const rt::Array2<int>& elenod, const rt::Array2<double>& coord,
                   double q, rt::Array1<double>& rhs) {
  rhs.allocate(node);
  for (int e = 1; e <= element; ++e) {
    const int nd[3] = {elenod(e, 1), elenod(e, 2), elenod(e, 3)};
    double fe[3];
    element_load(e, nz, q, coord(nd[0], 2), coord(nd[2], 2), fe);
    for (int a = 0; a < 3; ++a) rhs(nd[a]) += fe[a];
  }
}

template <class T>
bool same_bits(const T* a, const T* b, int n) {
  return n <= 0 || std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(T)) == 0;
}

// The first rows of a's columns against copy, which holds exactly those
// rows; the last column first (the ordinates of coord, which every re-mesh
// changes).
template <class T>
bool same_rows(const rt::Array2<T>& copy, const rt::Array2<T>& a, int rows) {
  if (copy.rows() != rows || copy.cols() > a.cols()) return false;
  for (int j = copy.cols(); j >= 1; --j)
    if (!same_bits(copy.column(j).data(), a.column(j).data(), rows)) return false;
  return true;
}

template <class T>
void keep_rows(rt::Array2<T>& copy, const rt::Array2<T>& a, int rows, int cols) {
  if (copy.rows() != rows || copy.cols() != cols) copy.allocate(rows, cols);
  for (int j = 1; j <= cols; ++j) std::copy_n(a.column(j).data(), rows, copy.column(j).data());
}

// Whether sys was factored from these very inputs (the prescribed values and
// q aside, which only the right-hand side sees).
bool factored_from(const FactoredSystem& sys, int node, int element, int nz, const rt::Array1<int>& bcdof, int count,
                   const rt::Array2<int>& elenod, const rt::Array2<double>& coord, int nhbw) {
  return sys.valid && sys.node == node && sys.element == element && sys.nz == nz && sys.band.width() == nhbw &&
         sys.imposed.size() == count && same_bits(sys.imposed.data(), bcdof.data(), count) &&
         same_rows(sys.coord, coord, node) && same_rows(sys.elenod, elenod, element);
}

void keep_inputs(FactoredSystem& sys, int node, int element, int nz, const rt::Array1<int>& bcdof, int count,
                 const rt::Array2<int>& elenod, const rt::Array2<double>& coord) {
  sys.node = node;
  sys.element = element;
  sys.nz = nz;
  keep_rows(sys.coord, coord, node, 2);
  keep_rows(sys.elenod, elenod, element, 3);
  if (sys.imposed.size() != count) sys.imposed.allocate(count);
  std::copy_n(bcdof.data(), count, sys.imposed.data());
}

// The prescribed values in list order, into the system being factored or,
// with its moved entries, onto the right-hand side alone.
template <class Impose>
void impose_list(const rt::Array1<int>& bcdof, const rt::Array1<double>& values, int count, int order,
                 Impose impose) {
  for (int i = 1; i <= count; ++i) {
    const int n = bcdof(i);
    if (n < 1 || n > order) bad_node("prescribed node", n);
    impose(n, values(i));
  }
}

}  // namespace

void potential_assemble(int node, int element, int nz, const rt::Array2<int>& elenod,
                        const rt::Array2<double>& coord, double q, int nhbw, BandMatrix& k,
                        rt::Array1<double>& rhs) {
  if (node > 0 && nhbw < 1) rt::fatal("potential: half bandwidth below 1");
  k.reshape(node, nhbw);
  rhs.allocate(node);
  for (int e = 1; e <= element; ++e) {
    int nd[3];
    double xs[3], ys[3];
    for (int a = 0; a < 3; ++a) {
      nd[a] = elenod(e, a + 1);
      if (nd[a] < 1 || nd[a] > node) bad_node("element", e);
      xs[a] = coord(nd[a], 1);
      ys[a] = coord(nd[a], 2);
    }
    const double x1 = xs[0], x2 = xs[1], x3 = xs[2];
    const double y1 = ys[0], y2 = ys[1], y3 = ys[2];
    const double b[3] = {y2 - y3, y3 - y1, y1 - y2};
    const double c[3] = {x3 - x2, x1 - x3, x2 - x1};
    const double area4 = 2.0 * ((x2 * y3 - x3 * y2) + (x3 * y1 - x1 * y3) + (x1 * y2 - x2 * y1));
    double fe[3];
    element_load(e, nz, q, y1, y3, fe);
    for (int a = 0; a < 3; ++a) {
      for (int bb = 0; bb < 3; ++bb) {
        if (nd[a] > nd[bb]) continue;  // the symmetric partner is stored
        const int m = nd[bb] - nd[a] + 1;
        if (m > nhbw) bad_node("element", e);
        k(nd[a], m) += (b[a] * b[bb] + c[a] * c[bb]) / area4;
      }
      rhs(nd[a]) += fe[a];
    }
  }
}

void potential_impose(const rt::Array1<int>& bcdof, const rt::Array1<double>& values, int count,
                      BandMatrix& k, rt::Array1<double>& rhs) {
  impose_list(bcdof, values, count, k.order(), [&](int n, double v) { band_impose(k, rhs, n, v); });
}

void potential(int node, int element, int nz, const rt::Array1<int>& bcdof,
               const rt::Array1<double>& values, int count, const rt::Array2<int>& elenod,
               const rt::Array2<double>& coord, double q, int nhbw, rt::Array1<double>& result) {
  if (count < 0 || count > bcdof.size() || count > values.size() || result.size() < node ||
      coord.rows() < node || elenod.rows() < element)
    rt::fatal("potential: array extents do not match the node, element or prescribed counts");
  BandWorkspace& ws = band_workspace();
  // Private copy of the prescribed values: the caller's array may be result.
  rt::Array1<double>& known = ws.f2;
  known.allocate(count);
  for (int i = 1; i <= count; ++i) known(i) = values(i);

  rt::OutFile& out = rt::console();
  rt::list_write(out, "TIME TAKEN BEFORE SOLVER, TIME=", rt::clock_hms());
  FactoredSystem& sys = ws.potential;
  rt::Array1<double>& rhs = ws.f1;
  if (factored_from(sys, node, element, nz, bcdof, count, elenod, coord, nhbw)) {
    // The system of the last full solve (the time-derivative solve after the
    // potential solve on the same mesh): its right-hand side alone.
    assemble_load(node, element, nz, elenod, coord, q, rhs);
    rt::list_write(out, "FINISHED ASSEMBLEDGE");
    const double* moved = sys.moved.data();
    impose_list(bcdof, known, count, node,
                [&](int n, double v) { moved = band_reimpose(sys.band, rhs, n, v, moved); });
    band_forward(sys.factors, rhs);
  } else {
    sys.valid = false;
    potential_assemble(node, element, nz, elenod, coord, q, nhbw, sys.band, rhs);
    rt::list_write(out, "FINISHED ASSEMBLEDGE");
    sys.moved.resize(static_cast<std::size_t>(count) * 2 * static_cast<std::size_t>(std::max(nhbw - 1, 0)));
    double* moved = sys.moved.data();
    impose_list(bcdof, known, count, node, [&](int n, double v) { moved = band_impose(sys.band, rhs, n, v, moved); });
    band_eliminate(sys.band, rhs, sys.factors);
    keep_inputs(sys, node, element, nz, bcdof, count, elenod, coord);
    sys.valid = true;
  }
  band_backsubstitute(sys.band, rhs);
  for (int i = 1; i <= node; ++i) result(i) = rhs(i);
  rt::list_write(out, "SOLVING TIME AFTER=", rt::clock_hms());
}

}  // namespace qv
