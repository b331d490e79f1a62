// The one instance of each model-state record.
#include "model/fem_globalmodule.hpp"

#include "model/regrid_storage.hpp"
#include "model/result_files.hpp"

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
  reset_regrid_storage();
  reset_result_files();
}

}  // namespace qv
