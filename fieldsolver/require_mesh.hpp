// require_mesh: a velocity method called below its minimum mesh (nx_min
// cells along the tank, nz_min over the depth) fails loudly, naming the
// method and the sizes, instead of reading outside its arrays.
#pragma once

namespace qv {

void require_mesh(const char* method, int nx, int nx_min, int nz, int nz_min);

}  // namespace qv
