// Free-surface regridding: the surface nodes are redistributed at equal steps
// of the chord arc length along the surface.
//
// Three natural splines (mspfit) are fitted against the chord arc length of
// the old nodes: of the abscissae, of the elevations and of the surface
// potentials.  Every interior node moves to arc length (i-1)*ds, ds the total
// divided by n-1, and takes the three spline values there; the end nodes keep
// theirs.  The work is done in single precision on the fixed-capacity arrays
// of RegridStorage, so every node comes back rounded to single precision.
//
// Slot order of Z1 and PHI1 (the calling convention of `regrid`): slot k,
// k = 1..n-1, holds node n-k, and slot n holds node n.
#pragma once

#include "model/regrid_storage.hpp"
#include "runtime/array.hpp"

namespace qv {

// The regrid step of the free-surface treatment: regrids the surface nodes
// 1 .. nx+1 of the model state (their x, eta and fps) in place.  With the
// Dirichlet coupling of the right wall on (dirch = "Y", nfps1 = nx) the
// potential of surface node nx+1 is fps(nfps), the wall's surface node.
void regrid_freesurface();

// Packs the n nodes (potential, x, eta: double precision, 1..n) into the slots
// of Z1 and PHI1, regrids them and unpacks the results.  Fatal when n lies
// outside 2 .. RegridStorage::capacity.  When the regrid is skipped (see
// `regrid`) the three arrays are left untouched.
void chkregrid(rt::Array1<double>& potential, rt::Array1<double>& x, rt::Array1<double>& eta, int n);

// Redistributes the nodes 2 .. n-1 held in phi1 and z1 in place (slot order
// above).  Prints "ENTERING REGRID" and "Finished Regridding" around the three
// fits.  Returns false, after a warning that names the time step and the node
// pair, when a zero-length interval or a non-finite value would make a fit
// non-finite everywhere; nothing is written then.
bool regrid(rt::Array1<float>& phi1, rt::Array2<float>& z1, int n);

// Value at s of the piecewise cubic with knots arclen(1..n) (non-decreasing)
// and coefficients q3..q0(1..n-1): on interval j = m-1 for the first knot m in
// 2..n with arclen(m) >= s, or n-1 when there is none, evaluated in single
// precision as ((q3*t + q2)*t + q1)*t + q0 with t = s - arclen(j).
float mintp(float s, const rt::Array1<float>& arclen, int n, const rt::Array1<float>& q3,
            const rt::Array1<float>& q2, const rt::Array1<float>& q1, const rt::Array1<float>& q0);

}  // namespace qv
