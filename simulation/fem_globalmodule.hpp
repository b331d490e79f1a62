// The model state: the two process-wide records that every routine of the
// simulation and of the field solver reads and writes directly.
//
// fem_globalmodule holds the settings, mesh, free surface, wave-maker signal,
// gauges, switches and output names; abm_storage the history of the
// Adams-Bashforth-Moulton integrator.  Before the settings reader runs every
// number is 0 and every text is zero bytes; reset_model_state() brings both
// records back to that state (tests use it between cases).
#pragma once

#include "runtime/array.hpp"
#include "runtime/fixedtext.hpp"

namespace qv {

using rt::Array1;
using rt::Array2;
using Text4 = rt::FixedText<4>;
using Text10 = rt::FixedText<10>;
using Text20 = rt::FixedText<20>;

struct FemGlobalModule {
  // tank_mesh
  int nx = 0;
  int nz = 0;
  int node = 0;
  int element = 0;
  Array2<double> coord;   // (node, 2)
  Array2<int> elenod;     // (element, 3)
  int nhbw = 0;
  Array2<int> rele;       // (nz, 3)
  Array1<int> ia;         // (node+1)
  Array1<int> ja;         // (nz_num)
  int nz_num = 0;
  double l = 0.0;
  double h = 0.0;
  double h0 = 0.0;
  double alpha = 0.0;
  double slopeab = 0.0, slopebb = 0.0, slopecb = 0.0, slopedb = 0.0;
  // Bed-profile case of the mesher, decided at its first call and kept for the
  // run: 0 undecided, 1 case A, 2 case B.
  int bedcase = 0;

  // free_surface_state
  Array1<double> x;
  Array1<double> eta;
  Array1<double> fps;
  Array1<int> bcdof;
  int nfps = 0;
  int nfps1 = 0;
  Array1<double> ptem;
  Array1<double> v1;
  Array1<double> v2;
  Array1<double> etax;
  Array1<double> mu;
  Array1<double> x1;
  Array1<double> y1;
  Array1<double> pp;
  double initdx = 0.0;

  // wavemaker_settings
  double omg = 0.0;
  double wp = 0.0;
  double def = 0.0;
  double amp = 0.0;
  double wl = 0.0;
  Text20 ifile;
  double lbeach = 0.0;
  double wbeach = 0.0;
  double g = 0.0;

  // wavemaker_signals
  Array1<double> inpvel;
  Array1<double> inpacc;
  Array1<double> inpeta;
#if defined(__APPLE__)
  Array1<double> inpxi;
#endif

  // run_clock
  int ncycle = 0;
  int mcycle = 0;
  double dt = 0.0;
  double inti = 0.0;
  double ti = 0.0;
  int t = 0;
  double ts = 0.0;
  Text10 timstr;
  int selfstarter = 0;
  int smiter = 0;
  int smit = 0;
  int itervec = 0;
  int itec = 0;
  double startdata = 0.0, enddata = 0.0;

  // fixed_gauges
  double xwp0 = 0.0, xwp1 = 0.0, xwp2 = 0.0, xwp3 = 0.0, xwp4 = 0.0, xwp5 = 0.0;
  double ywp0 = 0.0, ywp1 = 0.0, ywp2 = 0.0, ywp3 = 0.0, ywp4 = 0.0, ywp5 = 0.0;
  double ywm = 0.0, ywend = 0.0;

  // probe_array
  int noxwp = 0;
  double stxwp = 0.0, intxwp = 0.0;
  Array1<double> xwp;      // (noxwp)
  Array2<double> ywp;      // (noxwp, 3)

  // pressure_gauges
  int nopress = 0;
  Array1<double> xpress;
  Array1<double> ypress;

  // output_sections
  double xmov1 = 0.0, xmov2 = 0.0;
  int nxmov = 0;
  int nymov = 0;

  // moving_points
  int mnz = 0;
  Array1<double> mlpgx, mlpgy, mlpgphi;

  // output_files
  Text20 filename;
  Text20 ofile;
  Text20 efile;
  Text20 vecfile;
  Text20 npfile;
  Text20 prefile;
  Text20 pfile;
  Text20 yfile;
  Text20 prfile;

  // run_switches
  Text4 hotstart;
  Text4 timeseries;
  Text4 meth;
  Text4 tmeth;
  Text4 smooth;
  Text4 dirch;
  Text4 neum;
  Text4 extra4mlpg;

  // coupling_data
  Array1<double> boundx, boundy, boundphi;  // (nz+1)
  Array1<double> fnr, fntr;                 // (nz)
  int fnz = 0;

  int ierr = 0;
};

struct AbmStorage {
  Array2<double> oldfps, oldv1, oldv2;  // (nx+1, 3), column 3 the newest
  Array1<double> curps;
  Array1<double> ips, xco, yco;
  int prev = 0;
};

// The one instance of each record.
FemGlobalModule& fem_globalmodule();
AbmStorage& abm_storage();

// Back to the state before the settings reader: numbers 0, texts zero bytes,
// arrays unallocated.
void reset_model_state();

}  // namespace qv
