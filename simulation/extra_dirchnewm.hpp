// extra_dirchnewm: the hook that couples the right wall of the tank to an
// outer model, called once per step after the progress line and before the
// time integrator.  The outer model's results arrive one snapshot per step on
// the outer-model node file (unit 7, ResultFiles::outer_nodes, opened on
// ifile): a header record, skipped, then node records of five values with the
// layout "(E15.5,E15.5,E15.5,E15.5,E15.5)".
//
// Two variants, switched by texts compared with "Y" (blank-padded, case-
// sensitive; an unset switch of zero bytes is off).  The Dirichlet variant
// runs first, then the Neumann variant; with both on, one call reads two
// snapshots.  The settings reader sets both switches to "N", and then the
// hook reads and changes nothing.
//
// Dirichlet variant (dirch = "Y"): the nodes of the last mesh column become
// prescribed-potential nodes fed by the outer model.  The Dirichlet lists
// then hold the wall nodes after the surface nodes: nfps = nx+nz+1,
// nfps1 = nx, and entry nfps1+k of bcdof, fps and ptem is the wall node at
// level k (k = 1 at the bed, nz+1 at the surface, so fps(nfps) is the wall's
// surface node, surface node nx+1, which this hook advances instead of the
// integrator).  Reads fnz records: boundx(r) := the record's abscissa + 9.5,
// and the record's ordinate, potential datum and velocity components into a
// table R(r, 1..4); ywp1 := R(fnz,1), the outer surface.  boundy gets the
// wall ordinates of the mesh-column stretching between the bed -h and ywp1.
// From ti >= 2 on: the interior wall nodes interpolate R linearly in the
// ordinate (the end nodes take records 1 and fnz), boundphi becomes the
// Bernoulli rate -phi - (u^2+v^2)/2 - g*y, the wall's surface node moves to
// (boundx(1) + u*dt, ywp1 + v*dt) with v1, v2 := u, v, its potential rate
// curps := boundphi + u^2 + v^2 advances fps(nfps) by the fourth-order
// Adams-Bashforth weights on oldfps, and the wall nodes below it advance by
// one Euler step of their rate, which goes to ptem.  Before ti = 2 the
// wall's potentials fps(nfps1+1 .. nfps) and ptem(nfps1+1 .. nfps-1) are 0.
//
// Neumann variant (neum = "Y"): reads nz+1 records into boundx, boundy,
// boundphi and the wall velocities u, v at levels nz+1 down to 1 (the last
// record is level 1, taken as the wall's surface node).  Surface node nfps1
// gets v1, v2 := u(1), v(1), and x, eta, fps advance from boundx(1),
// boundy(1) and fps by the fourth-order Adams-Bashforth weights on oldv1,
// oldv2 and oldfps, with curps := boundphi(1) + u^2 + v^2 as the current rate
// of fps and ptem := boundphi(1).  Wall segment k = 1 .. nz gets the normal
// velocity fnr(k) := the mean of u(k) and u(k+1), and fntr(k) its change
// since the previous call divided by dt.
//
// Fatal, with a message naming the cause: the node file not open; tmeth not
// "ABM" (both variants read the Adams-Bashforth histories, which exist only
// then); fnz outside 1 .. nz+1; Dirichlet lists other than those above; an
// array of the coupling shorter than the variant needs; from ti >= 2 on, an
// interior wall ordinate outside [R(1,1), R(fnz,1)), the range the records
// cover; and, naming the file and the record, a read past the end of the
// node file or a malformed record.
#pragma once

namespace qv {

void extra_dirchnewm();

}  // namespace qv
