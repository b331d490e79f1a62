// The one instance of the regridding's record.
#include "model/regrid_storage.hpp"

namespace qv {

RegridStorage& regrid_storage() {
  static RegridStorage storage;
  return storage;
}

void reset_regrid_storage() { regrid_storage() = RegridStorage{}; }

}  // namespace qv
