// The minimum mesh of a velocity method; see require_mesh.hpp.
#include "fieldsolver/require_mesh.hpp"

#include <string>

#include "runtime/fatal.hpp"

namespace qv {

void require_mesh(const char* method, int nx, int nx_min, int nz, int nz_min) {
  if (nx < nx_min || nz < nz_min)
    rt::fatal(std::string("velocity method ") + method + " needs nx >= " + std::to_string(nx_min) +
              " and nz >= " + std::to_string(nz_min) + ", got nx = " + std::to_string(nx) +
              ", nz = " + std::to_string(nz));
}

}  // namespace qv
