// matrix_details: triangle connectivity, half bandwidth, right-wall elements,
// the node adjacency table "ID.dat" and the adjacency in compressed rows.
#include "fieldsolver/matrix_details.hpp"

#include <vector>

#include "fieldsolver/connect_elements.hpp"
#include "runtime/allocate_array.hpp"
#include "runtime/array.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"

namespace qv {

namespace {

// The elements with two nodes on the last column, each with the local
// places of those nodes; any count but nz prints "FAIL IN RIGHT BOUNDARY"
// and ends the run.
void find_right_wall_elements(int nz, int node, int element, const rt::Array2<int>& elenod, rt::Array2<int>& rele) {
  rt::allocate_array(rele, "rele", nz, 3);
  std::vector<int> wall(static_cast<std::size_t>(nz) + 1);
  for (int i = 0; i <= nz; ++i) wall[static_cast<std::size_t>(i)] = node - i;
  auto on_wall = [&wall](int n) {
    for (const int w : wall)
      if (w == n) return true;
    return false;
  };
  std::vector<int> found;
  for (int e = 1; e <= element; ++e) {
    int matches = 0;
    bool taken = false;
    for (const int w : wall) {
      for (int p = 1; p <= 3; ++p) {
        if (elenod(e, p) == w) {
          ++matches;
          if (matches == 2 && !taken) {
            found.push_back(e);
            taken = true;
          }
        }
      }
    }
  }
  const int rows = static_cast<int>(found.size());
  if (rows != nz) {
    rt::list_write(rt::console(), rows, nz, "FAIL IN RIGHT BOUNDARY");
    throw rt::StopRun{0};
  }
  for (int r = 1; r <= rows; ++r) {
    const int e = found[static_cast<std::size_t>(r - 1)];
    rele(r, 1) = e;
    int col = 2;
    for (int p = 1; p <= 3; ++p) {
      if (on_wall(elenod(e, p)) && col <= 3) rele(r, col++) = p;
    }
  }
}

// The node adjacency: slot 1 the node itself, slots 2..7 its neighbours in
// the order the elements meet them.
rt::Array2<int> node_adjacency(int node, int element, const rt::Array2<int>& elenod) {
  rt::Array2<int> adj;
  rt::allocate_array(adj, "node adjacency table", node, 7);
  static constexpr int next[4] = {0, 2, 3, 1};
  static constexpr int after[4] = {0, 3, 1, 2};
  auto add = [&adj](int b, int nb) {
    for (int s = 2; s <= 7; ++s)
      if (adj(b, s) == nb) return;
    for (int s = 2; s <= 7; ++s) {
      if (adj(b, s) == 0) {
        adj(b, s) = nb;
        return;
      }
    }
    rt::write(rt::console(), "(1X,'ERROR: Number of nodes connected exceeded NM/NMD at ',I6)", b);
  };
  for (int e = 1; e <= element; ++e) {
    for (int p = 1; p <= 3; ++p) {
      const int b = elenod(e, p);
      const int np = elenod(e, next[p]);
      const int nq = elenod(e, after[p]);
      if (adj(b, 1) == 0) {
        adj(b, 1) = b;
        adj(b, 2) = np;
        adj(b, 3) = nq;
      } else {
        add(b, np);
        add(b, nq);
      }
    }
  }
  return adj;
}

// "ID.dat": one "(1X,7I4)" record of the seven slots per node.
void write_adjacency_table(int node, const rt::Array2<int>& adj) {
  rt::OutFile id;
  id.open("ID.dat", rt::OpenMode::replace);
  const rt::Layout& layout = rt::Layout::get("(1X,7I4)");
  for (int i = 1; i <= node; ++i) {
    rt::RecordWriter w(id.buffer(), layout);
    for (int s = 1; s <= 7; ++s) w.put(adj(i, s));
    w.finish();
    id.commit();
  }
  id.close();
}

// The neighbours of each row in ascending order; empty slots trail and stay
// last.
void sort_neighbours(int node, rt::Array2<int>& adj) {
  for (int i = 1; i <= node; ++i) {
    int list[7];
    for (int s = 1; s <= 6; ++s) list[s] = adj(i, s + 1);
    for (int s = 2; s <= 6; ++s) {
      const int v = list[s];
      if (v == 0) break;
      int q = s - 1;
      while (q >= 1 && list[q] > v) {
        list[q + 1] = list[q];
        --q;
      }
      list[q + 1] = v;
    }
    for (int s = 1; s <= 6; ++s) adj(i, s + 1) = list[s];
  }
}

// The adjacency in compressed rows: the node first, then its neighbours
// ascending; prints the entry count.
void compressed_rows(int node, const rt::Array2<int>& adj, FemGlobalModule& fem) {
  rt::allocate_array(fem.ia, "ia", node + 1);
  fem.ia(1) = 1;
  for (int i = 1; i <= node; ++i) {
    int count = 0;
    for (int s = 1; s <= 7; ++s)
      if (adj(i, s) != 0) ++count;
    fem.ia(i + 1) = fem.ia(i) + count;
  }
  fem.nz_num = fem.ia(node + 1) - 1;
  rt::allocate_array(fem.ja, "ja", fem.nz_num);
  rt::list_write(rt::console(), "Number of non-zero entries", fem.nz_num);
  int pos = 0;
  for (int i = 1; i <= node; ++i) {
    for (int s = 1; s <= 7; ++s) {
      if (adj(i, s) != 0) fem.ja(++pos) = adj(i, s);
    }
  }
}

}  // namespace

// The topology arrays are part of the model state: one that cannot be had
// ends the run, naming it.
void matrix_details() {
  FemGlobalModule& fem = fem_globalmodule();
  connect_elements(fem.nx, fem.nz, fem.elenod);
  fem.nhbw = half_bandwidth(fem.element, fem.elenod);
  find_right_wall_elements(fem.nz, fem.node, fem.element, fem.elenod, fem.rele);
  rt::Array2<int> adj = node_adjacency(fem.node, fem.element, fem.elenod);
  write_adjacency_table(fem.node, adj);
  sort_neighbours(fem.node, adj);
  compressed_rows(fem.node, adj, fem);
}

}  // namespace qv
