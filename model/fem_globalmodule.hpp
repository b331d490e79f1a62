// The model state: the two process-wide records that every routine of the
// simulation and of the field solver reads and writes directly.
//
// fem_globalmodule holds the settings, mesh, free surface, wave-maker signal,
// gauges, switches and output names; abm_storage the history of the
// Adams-Bashforth-Moulton integrator.  Before the settings reader runs every
// number is 0 and every text is zero bytes; reset_model_state() brings both
// records back to that state, together with the regridding's record and the
// record of open result files (tests use it between cases).
#pragma once

#include "runtime/array.hpp"
#include "runtime/fixedtext.hpp"

namespace qv {

using rt::Array1;
using rt::Array2;
using Text4 = rt::FixedText<4>;
using Text10 = rt::FixedText<10>;
using Text20 = rt::FixedText<20>;

// The bed profile the mesher lays out, decided once per run at start-up.
enum class BedCase {
  undecided,
  down_slope,  // the raised part ends in a down-slope back to h at slopedb
  to_wall,     // the raised part runs on to the right wall (slopecb is the wall abscissa)
};

// The platform whose records the run writes.  Both variants are compiled
// everywhere; the build platform sets the choice, and tests may change it.
enum class Platform { linux_records, macos_records };
#if defined(__APPLE__)
inline constexpr Platform build_platform = Platform::macos_records;
#else
inline constexpr Platform build_platform = Platform::linux_records;
#endif

struct FemGlobalModule {
  // tank_mesh
  int nx = 0;             // cells along the tank; nx+1 node columns and surface nodes
  int nz = 0;             // cells over the depth; nz+1 nodes per column
  int node = 0;           // mesh nodes, (nz+1)*(nx+1)
  int element = 0;        // triangles, 2*nx*nz
  Array2<double> coord;   // (node, 2) x and y of every node
  Array2<int> elenod;     // (element, 3) the three nodes of every triangle
  int nhbw = 0;           // half bandwidth of the node numbering, diagonal included
  Array2<int> rele;       // (nz, 3) right-wall elements: element and the local places of its wall nodes
  Array1<int> ia;         // (node+1) row starts of the node adjacency in compressed rows
  Array1<int> ja;         // (nz_num) column indices of the node adjacency
  int nz_num = 0;         // entries of the node adjacency
  double l = 0.0;         // tank length, the abscissa of the right wall
  double h = 0.0;         // still-water depth
  double h0 = 0.0;        // still-water depth over the raised part of the bed
  double alpha = 0.0;     // stretching of the node columns (> 0 packs nodes toward the surface)
  double slopeab = 0.0, slopebb = 0.0, slopecb = 0.0, slopedb = 0.0;  // bed-profile abscissae
  BedCase bedcase = BedCase::undecided;  // decided at start-up from slopecb and the wall abscissa

  // free_surface_state (surface node j tops column j)
  Array1<double> x;       // (nx+1) abscissa of each surface node
  Array1<double> eta;     // (nx+1) surface elevation above still water
  Array1<double> fps;     // (nfps) potential at the Dirichlet nodes listed in bcdof
  Array1<int> bcdof;      // (nfps) node numbers of the Dirichlet nodes of both solves
  int nfps = 0;           // Dirichlet nodes
  int nfps1 = 0;          // surface nodes advanced in time
  Array1<double> ptem;    // (nfps) Dirichlet values of the time derivative of the potential
  Array1<double> v1;      // (nx+1) horizontal velocity at the surface nodes
  Array1<double> v2;      // (nx+1) vertical velocity at the surface nodes (the ABM corrector also stores an elevation rate)
  Array1<double> etax;    // (nx+1) surface slope d(eta)/dx
  Array1<double> mu;      // (nx+1) beach damping coefficient of each surface node
  Array1<double> x1;      // (nx+1) new abscissae that the step leaves for the end-of-step update
  Array1<double> y1;      // (nx+1) new elevations that the step leaves for the end-of-step update
  Array1<double> pp;      // (node) potential at every node after the latest potential solve
  double initdx = 0.0;    // initial node spacing |x(2) - x(1)|

  // wavemaker_settings
  double omg = 0.0;       // angular frequency (6.28/wp in time-series mode)
  double wp = 0.0;        // wave period; doubled by the signal builder, then the ramp length
  double def = 0.0;       // stroke amplitude of the regular wave
  double amp = 0.0;       // target wave amplitude of the regular wave (signal table only)
  double wl = 0.0;        // wave length of the linear dispersion relation (printed only)
  Text20 ifile;           // name of the wave-maker time-series file
  double lbeach = 0.0;    // length of the damping zone at the right wall; negative: none
  double wbeach = 0.0;    // damping strength of the beach, equal to omg
  double g = 0.0;         // gravitational acceleration

  // wavemaker_signals (entry k at inti + (k-1)*dt/2, k = 1 ... 2*ncycle+1)
  Array1<double> inpvel;  // paddle velocity: the flux datum of the potential solve
  Array1<double> inpacc;  // paddle acceleration: the flux datum of the time-derivative solve
  Array1<double> inpeta;  // target surface elevation of a regular wave (signal table only)
  Array1<double> inpxi;   // interpolated paddle displacement (macOS records only)

  // run_clock
  int ncycle = 0;         // time steps of the run
  int mcycle = 0;         // current step, 1 ... ncycle
  double dt = 0.0;        // time step
  double inti = 0.0;      // start time of the run
  double ti = 0.0;        // current time (a stage time inside a Runge-Kutta step)
  int t = 0;              // half-step index of the signal at the current step's start
  double ts = 0.0;        // start time of the current Runge-Kutta step
  Text10 timstr;          // time of day of the progress line
  int selfstarter = 0;    // first step of the ABM predictor-corrector (ncycle+1: never)
  int smiter = 0;         // steps between regriddings
  int smit = 0;           // next regridding step
  int itervec = 0;        // steps between snapshot steps
  int itec = 0;           // next snapshot step
  double startdata = 0.0, enddata = 0.0;  // data-recording window, carried to the continuation file

  // fixed_gauges
  double xwp0 = 0.0, xwp1 = 0.0, xwp2 = 0.0, xwp3 = 0.0, xwp4 = 0.0, xwp5 = 0.0;  // gauge abscissae
  double ywp0 = 0.0, ywp1 = 0.0, ywp2 = 0.0, ywp3 = 0.0, ywp4 = 0.0, ywp5 = 0.0;  // elevations there
  double ywm = 0.0, ywend = 0.0;  // eta at the wave maker and at the right wall

  // probe_array
  int noxwp = 0;          // numerical probes, 1 ... 98
  double stxwp = 0.0, intxwp = 0.0;  // first probe abscissa and spacing
  Array1<double> xwp;     // (noxwp) probe abscissae
  Array2<double> ywp;     // (noxwp, 3) elevation, horizontal and vertical velocity per probe

  // pressure_gauges
  int nopress = 0;        // pressure gauges
  Array1<double> xpress;  // (nopress) gauge abscissae
  Array1<double> ypress;  // (nopress) gauge ordinates

  // output_sections
  double xmov1 = 0.0, xmov2 = 0.0;  // first and last vertical output section
  int nxmov = 0;          // intervals between them (nxmov+1 sections)
  int nymov = 0;          // points on each section

  // moving_points (the extraction mode that no setting selects)
  int mnz = 0;
  Array1<double> mlpgx, mlpgy, mlpgphi;

  // output_files (blank-filled names of 20 characters)
  Text20 filename;        // run name; up to its first blank, the output prefix
  Text20 ofile;           // wave-gauge series
  Text20 efile;           // surface profiles
  Text20 vecfile;         // Tecplot mesh snapshots
  Text20 npfile;          // probe-array series
  Text20 prefile;         // paddle-face output
  Text20 pfile;           // field output on the vertical sections
  Text20 yfile;           // run summary
  Text20 prfile;          // pressure gauges

  // run_switches (texts of 4)
  Text4 hotstart;         // "Y" in a new run
  Text4 timeseries;       // "Y" time-series paddle, "N" regular wave
  Text4 meth;             // velocity-recovery method
  Text4 tmeth;            // time integrator
  Text4 smooth;           // free-surface treatment, "NO": spline regridding
  Text4 dirch;            // right-wall Dirichlet coupling switch
  Text4 neum;             // right-wall Neumann coupling switch
  Text4 extra4mlpg;       // moving-point extraction switch

  // coupling_data
  Array1<double> boundx, boundy, boundphi;  // (nz+1) right-wall data of the outer model
  Array1<double> fnr, fntr;                 // (nz) wall-segment normal velocity and its rate
  int fnz = 0;                              // outer-model records per wall

  int ierr = 0;           // status of the allocations that keep one

  Platform platform = build_platform;  // whose records the run writes
};

struct AbmStorage {
  Array2<double> oldfps, oldv1, oldv2;  // (nx+1, 3) rates of fps, x and eta at the three previous steps, column 3 the newest
  Array1<double> curps;                 // (nx+1) rate of fps at the current step
  Array1<double> ips, xco, yco;         // (nx+1) fps, x and eta at the start of a step
  int prev = 0;                         // start-up history counter
};

// The one instance of each record.
FemGlobalModule& fem_globalmodule();
AbmStorage& abm_storage();

// Back to the state before the settings reader: numbers 0, texts zero bytes,
// arrays unallocated, the platform that of the build; the regridding's
// record back to zero and every open result file closed.
void reset_model_state();

}  // namespace qv
