// The one instance of each model-state record.
#include "simulation/fem_globalmodule.hpp"

namespace qv {

namespace {
FemGlobalModule g_fem;
AbmStorage g_abm;
}  // namespace

FemGlobalModule& fem_globalmodule() { return g_fem; }
AbmStorage& abm_storage() { return g_abm; }

void reset_model_state() {
  g_fem = FemGlobalModule{};
  g_abm = AbmStorage{};
}

}  // namespace qv
