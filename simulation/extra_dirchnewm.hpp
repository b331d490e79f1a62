// extra_dirchnewm: the hook that couples the right wall to an outer model,
// called once per step before the time integrator.
//
// The Dirichlet variant (dirch = "Y") and the Neumann variant (neum = "Y")
// are not built; the settings reader sets both switches to "N", and then the
// hook changes nothing.  A switch set to "Y" ends the run with a fatal
// message.
#pragma once

namespace qv {

void extra_dirchnewm();

}  // namespace qv
