// potential: Laplace assembly on linear triangles, Dirichlet imposition and
// the banded direct solve.
#include "fieldsolver/potential.hpp"

#include <cmath>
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
    // Flux through the vertical wave-maker edge joining local nodes 1 and 3.
    double fe[3] = {0.0, 0.0, 0.0};
    if (e % 2 == 0 && e <= 2 * nz) {
      const double g = -0.5 * q * std::fabs(y3 - y1);
      fe[0] = g;
      fe[2] = g;
    }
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
  for (int i = 1; i <= count; ++i) {
    const int n = bcdof(i);
    if (n < 1 || n > k.order()) bad_node("prescribed node", n);
    band_impose(k, rhs, n, values(i));
  }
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
  potential_assemble(node, element, nz, elenod, coord, q, nhbw, ws.k, ws.f1);
  rt::list_write(out, "FINISHED ASSEMBLEDGE");
  potential_impose(bcdof, known, count, ws.k, ws.f1);
  band_eliminate(ws.k, ws.f1);
  band_backsubstitute(ws.k, ws.f1);
  for (int i = 1; i <= node; ++i) result(i) = ws.f1(i);
  rt::list_write(out, "SOLVING TIME AFTER=", rt::clock_hms());
}

}  // namespace qv
