// Fixture of the step-loop tests: a small model state set by hand.
#pragma once

#include "model/fem_globalmodule.hpp"
#include "support/tank_state.hpp"
#include "support/testsupport.hpp"

namespace qvtest {

// A flat tank of nx cells (length l, depth h) with nz cells over the depth,
// allocated as the settings reader leaves it: still water, new run, "RK4",
// moving-node "LAN", no beach, regridding never.  The mesh arrays are
// allocated but not filled.
inline qv::FemGlobalModule& small_tank(int nx, int nz, double l = 4.0, double h = 1.0) {
  qv::FemGlobalModule& s = flat_tank(nx, nz, l, h, 0.5);
  s.g = 9.81;
  s.dt = 0.05;
  s.ncycle = 10;
  s.omg = 2.0;
  s.wbeach = s.omg;
  s.lbeach = -1.0;
  s.meth = "LAN";
  s.tmeth = "RK4";
  s.smooth = "NO";
  s.dirch = "N";
  s.neum = "N";
  s.timeseries = "N";
  s.smiter = 0;
  s.smit = 0;
  s.itec = 1;
  s.itervec = 5;
  for (qv::Array1<double>* a : {&s.mu, &s.ptem, &s.x1, &s.y1}) a->allocate(nx + 1);
  for (qv::Array1<double>* a : {&s.inpeta, &s.inpvel, &s.inpacc}) a->allocate(2 * s.ncycle + 1);
  s.initdx = s.x(2) - s.x(1);
  s.ti = 0.0;
  s.t = 1;
  s.filename = "run";
  s.ofile = "run bvout.dat";
  s.efile = "run bveta.dat";
  s.vecfile = "run V.PLT";
  s.npfile = "run out.dat";
  s.prefile = "run WPRES.dat";
  s.pfile = "run PHIT.dat";
  s.yfile = "run INFO.dat";
  s.prfile = "run PRESS.dat";
  s.noxwp = 1;
  s.xwp.allocate(1);
  s.ywp.allocate(1, 3);
  s.xwp(1) = 0.5 * l;
  s.nopress = 0;
  return s;
}

}  // namespace qvtest
