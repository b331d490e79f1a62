// Outer-model coupling hook; see extra_dirchnewm.hpp.
#include "simulation/extra_dirchnewm.hpp"

#include "runtime/fatal.hpp"
#include "model/fem_globalmodule.hpp"

namespace qv {

void extra_dirchnewm() {
  const FemGlobalModule& s = fem_globalmodule();
  if (s.dirch == "Y") rt::fatal("OUTER-MODEL COUPLING (DIRICHLET VARIANT) IS NOT BUILT");
  if (s.neum == "Y") rt::fatal("OUTER-MODEL COUPLING (NEUMANN VARIANT) IS NOT BUILT");
}

}  // namespace qv
