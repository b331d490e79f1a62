// phi_bvp: re-mesh, potential solve and velocity-method dispatch.
#include "fieldsolver/phi_bvp.hpp"

#include <cmath>

#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/potential.hpp"
#include "fieldsolver/sigvelocityfd.hpp"
#include "fieldsolver/velocity.hpp"
#include "fieldsolver/velocityfd.hpp"
#include "fieldsolver/velocitylsq.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"

namespace qv {

// The steps feed one another through the shared module: the solve reads the coord that the re-mesh
// has just rewritten, and each recovery differentiates the pp left by the solve. Reordering them
// would pair a potential with the wrong mesh.
void phi_bvp() {
  FemGlobalModule& g = fem_globalmodule();
  meshingdep(g.node, g.nx, g.nz, g.alpha, g.slopeab, g.slopebb, g.slopecb, g.slopedb, g.eta, g.x, g.h, g.h0,
             g.coord, g.bedcase);
  // Read once, so the flux imposed in the solve and the wall datum handed to the recovery are the
  // same number.
  const double q = g.inpvel(g.t);
  potential(g.node, g.element, g.nz, g.bcdof, g.fps, g.nfps, g.elenod, g.coord, q, g.nhbw, g.pp);

  // With no final else, an unmatched name leaves v1 and v2 at their earlier contents, yet the
  // closing line is still printed.
  if (g.meth == "LAN") {
    velocityfd(g.nx, g.nz, g.node, g.pp, g.coord, q, g.v1, g.v2);
  } else if (g.meth == "FEM") {
    // Argument order differs here: v2 precedes v1 and q comes last.
    velocity(g.nx, g.nz, g.node, g.pp, g.coord, g.elenod, g.nhbw, g.element, g.v2, g.v1, q);
  } else if (g.meth == "EUL") {
    velocityfde(g.nx, g.nz, g.node, g.pp, g.coord, q, g.v1, g.v2, g.etax);
  } else if (g.meth == "SIG") {
    sigvelocityfde(g.nx, g.nz, g.node, g.eta, g.pp, g.coord, q, g.h, g.v1, g.v2, g.etax);
  } else if (g.meth == "SIGL") {
    sigvelocityfd(g.nx, g.nz, g.node, g.eta, g.pp, g.coord, q, g.h, g.v1, g.v2, g.etax);
  } else if (g.meth == "LSQ") {
    velocitylsq(g.nx, g.nz, g.node, g.pp, g.coord, q, g.v1, g.v2);
  } else if (g.meth == "ELSQ") {
    velocityelsq(g.nx, g.nz, g.node, g.pp, g.coord, q, g.v1, g.v2, g.etax);
  }
  rt::list_write(rt::console(), "********SOLVED BVP*********");
}

}  // namespace qv
