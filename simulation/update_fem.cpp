// End-of-step update; see update_fem.hpp.
#include "simulation/update_fem.hpp"

#include <cmath>

#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/fsconditions.hpp"

namespace qv {

void update_fem() {
  FemGlobalModule& s = fem_globalmodule();
  const int n = s.nfps1;
  if (moving_node_method(s.meth)) {
    for (int i = 1; i <= n; ++i) s.x(i) = s.x1(i);
  }

  // Node-order check.  Nothing is repaired; a NaN spacing passes silently.
  for (int i = 1; i <= s.nx; ++i) {
    const double d = s.x(i + 1) - s.x(i);
    if (std::fabs(d) >= 2.0 * s.initdx || d < 0.0) {
      rt::list_write(rt::console(), i, s.x(i), i + 1, s.x(i + 1));
      rt::pause_for_operator();
    }
  }

  for (int i = 1; i <= n; ++i) s.eta(i) = s.y1(i);
  s.t = s.t + 2;
  s.ti = s.ti + s.dt;
}

}  // namespace qv
