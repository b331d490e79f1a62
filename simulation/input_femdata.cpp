// input_femdata: settings, run summary, allocation, signal and initial state.
#include "simulation/input_femdata.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "runtime/allocate_array.hpp"
#include "runtime/available_memory.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/free_disk_space.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "simulation/memory_need.hpp"
#include "simulation/method_code.hpp"
#include "simulation/output_names.hpp"
#include "simulation/output_need.hpp"
#include "simulation/wavecalculator.hpp"
#include "simulation/wavemaker_signal.hpp"
#include "simulation/write_continuation.hpp"

namespace qv {

namespace {

constexpr double c628 = static_cast<double>(6.28f);
constexpr int max_surface_nodes = 2500;  // capacity of the regridding work arrays
constexpr int max_probes = 98;           // the probe file layout holds noxwp+1 in two digits

std::string show(const double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string show(const int v) { return std::to_string(v); }
std::string show(const std::string_view v) {
  std::string quoted(1, '\'');
  quoted += v;
  quoted += '\'';
  return quoted;
}

// "setting = value", as the messages name a setting.
template <class T>
std::string named(const std::string_view setting, const T& value) {
  return std::string(setting) + " = " + show(value);
}

// Where a setting was read, for the messages: a record of the settings
// file (a plain number converts to that), of the continuation file or of the
// console dialogue.
struct Origin {
  Origin(const long long settings_record) : source(settings_file_name()), record(settings_record) {}  // NOLINT
  Origin(std::string from, const long long r) : source(std::move(from)), record(r) {}
  std::string source;  // the file, as the messages name it
  long long record;    // 0: the run as a whole
};

constexpr std::string_view console_input = "standard input";

Origin continuation_record(const long long record) {
  return Origin("continuation file '" + continuation_file_name() + "'", record);
}

// Ends the run on settings that the run cannot work with.
[[noreturn]] void reject_settings(const Origin& at, const std::string_view settings, const std::string_view why) {
  std::string m = at.source;
  if (at.record > 0) {
    m += " record ";
    m += std::to_string(at.record);
  }
  m += ": ";
  m += settings;
  m += ": ";
  m += why;
  rt::fatal(m);
}

template <class T>
[[noreturn]] void reject(const Origin& at, const std::string_view setting, const T& value, const std::string_view why) {
  reject_settings(at, named(setting, value), why);
}

bool positive(const double v) { return v > 0.0 && std::isfinite(v); }
bool inside_tank(const double v, const double l) { return v >= 0.0 && v < l; }

void check_positive(const Origin& at, const std::string_view setting, const double v, const std::string_view what) {
  if (!positive(v)) reject(at, setting, v, std::string(what) + " must be a finite number greater than 0");
}

void check_finite(const Origin& at, const std::string_view setting, const double v, const std::string_view what) {
  if (!std::isfinite(v)) reject(at, setting, v, std::string(what) + " must be a finite number");
}

void check_gauge(const Origin& at, const std::string_view setting, const double v, const double l) {
  if (!inside_tank(v, l)) reject(at, setting, v, "must lie in the tank, at or after 0 and before l = " + show(l));
}

// A count whose arrays are indexed from 1 by 32-bit integers: the loops over
// them step one past the count, so the largest 32-bit value is out.
void check_count(const Origin& at, const std::string_view setting, const int count, const std::string_view what) {
  if (count == INT_MAX) {
    reject(at, setting, count, std::string(what) + " must be at most " + std::to_string(INT_MAX - 1));
  }
}

// Ends the run when the arrays that some settings size need more memory
// than the run can have (record 0: the whole run).
void check_memory(const Origin& at, const std::string_view settings, const std::string_view arrays,
                  const std::uint64_t need, const rt::MemoryLimit& memory) {
  if (need <= memory.bytes) return;
  reject_settings(at, settings,
                  std::string(arrays) + " need " + show_bytes(need) + " bytes, more than the " +
                      std::to_string(memory.bytes) + " bytes of memory the run can have (" +
                      std::string(memory.source) + ")");
}

// The counts that size a whole run, as its memory and disk checks name
// them; the snapshot interval sizes only its files.
std::string run_counts(const FemGlobalModule& fem, const bool with_itervec) {
  std::string counts = named("ncycle", fem.ncycle) + ", " + named("nx", fem.nx) + ", " + named("nz", fem.nz) + ", ";
  if (with_itervec) counts += named("itervec", fem.itervec) + ", ";
  return counts + named("nxmov", fem.nxmov) + ", " + named("nymov", fem.nymov) + ", " + named("nopress", fem.nopress) +
         ", " + named("noxwp", fem.noxwp);
}

// Ends the run when its files would not fit in the free space of the
// working folder's file system: a run that fills the disk fails with its
// files cut short, after hours perhaps, and takes the space of whatever else
// shares it.
void check_disk_space(const rt::DiskSpace& disk) {
  const FemGlobalModule& fem = fem_globalmodule();
  const OutputNeed need = output_need(fem);
  const std::uint64_t total = need.total();
  if (total <= disk.bytes) return;
  const OutputFile& largest = need.largest();
  reject_settings(0, run_counts(fem, true),
                  "the files of the run need " + show_bytes(total) + " bytes ('" + largest.name + "' " +
                      show_bytes(largest.bytes) + " of them), more than the " + std::to_string(disk.bytes) +
                      " bytes of " + disk.source);
}

// The checks of the settings that a continuation file carries as well; each
// names where the value was read.

void check_depth(const Origin& at) {
  check_positive(at, "h", fem_globalmodule().h, "the still-water depth");
}

void check_length(const Origin& at) {
  check_positive(at, "l", fem_globalmodule().l, "the tank length");
}

void check_stroke(const Origin& at) {
  check_finite(at, "def", fem_globalmodule().def, "the paddle stroke");
}

void check_frequency(const Origin& at) {
  check_positive(at, "omg", fem_globalmodule().omg, "the angular frequency of the wave maker");
}

void check_time_step(const Origin& at) {
  check_positive(at, "dt", fem_globalmodule().dt, "the time step");
}

void check_step_count(const Origin& at, const rt::MemoryLimit& memory) {
  const FemGlobalModule& fem = fem_globalmodule();
  if (fem.ncycle > (INT_MAX - 1) / 2 || fem.ncycle < INT_MIN / 2) {
    reject(at, "ncycle", fem.ncycle, "the signal table of 2*ncycle+1 entries would not fit a 32-bit count");
  }
  check_memory(at, named("ncycle", fem.ncycle), "the wave-maker signal table and its working arrays",
               memory_need(fem).signal, memory);
}

void check_beach(const Origin& at) {
  const double lbeach = fem_globalmodule().lbeach;
  // Any negative length, -inf included, means no beach.
  if (!std::isfinite(lbeach) && !(lbeach < 0.0)) {
    reject(at, "lbeach", lbeach, "the beach length must be a finite number, or negative for no beach");
  }
}

void check_cells_along(const Origin& at, const int code) {
  const int nx = fem_globalmodule().nx;
  if (nx < 1 || nx > max_surface_nodes - 1) {
    reject(at, "nx", nx, "the number of cells along the tank must lie from 1 to 2499");
  }
  if (nx < method_min_nx(code)) {
    reject(at, "nx", nx,
           "the velocity method " + std::string(method_name(code)) + " needs nx of at least " +
               std::to_string(method_min_nx(code)));
  }
}

void check_cells_over_depth(const Origin& at, const int code, const rt::MemoryLimit& memory) {
  const FemGlobalModule& fem = fem_globalmodule();
  if (fem.nz < 1) reject(at, "nz", fem.nz, "the number of cells over the depth must be at least 1");
  if (code != 2 && fem.nz < 2) {
    reject(at, "nz", fem.nz,
           "the velocity method " + std::string(method_name(code)) +
               " needs nz of at least 2 (three nodes per column); only FEM works with nz = 1");
  }
  {
    // The compressed adjacency rows (up to 7 per node) must fit 32-bit counts.
    const long long nodes = (static_cast<long long>(fem.nz) + 1) * (static_cast<long long>(fem.nx) + 1);
    if (7 * nodes + 1 > INT_MAX) {
      reject(at, "nz", fem.nz, "the mesh of (nx+1)*(nz+1) nodes is too large for 32-bit node numbers");
    }
  }
  check_memory(at, named("nx", fem.nx) + ", " + named("nz", fem.nz),
               "the mesh arrays, the mesh topology and the band solver's workspace", memory_need(fem).mesh, memory);
}

void check_gauges(const Origin& at) {
  const FemGlobalModule& fem = fem_globalmodule();
  check_gauge(at, "xwp0", fem.xwp0, fem.l);
  check_gauge(at, "xwp1", fem.xwp1, fem.l);
  check_gauge(at, "xwp2", fem.xwp2, fem.l);
  check_gauge(at, "xwp3", fem.xwp3, fem.l);
  check_gauge(at, "xwp4", fem.xwp4, fem.l);
  check_gauge(at, "xwp5", fem.xwp5, fem.l);
}

// Files a run writes besides the output names ("FEMNODE.DAT.tmp": the node
// file while it is written).
constexpr std::string_view fixed_outputs[] = {"INPUTSIGNAL.DAT", "XY_FEM.DAT", "FEMNODE.DAT", "FEMNODE.DAT.tmp",
                                              "FEMELE.DAT",      "ID.dat"};

// The output names must differ once cut to 20 characters: a run name of at
// most `longest` characters before its first blank keeps them apart.
void check_run_name(const Origin& at, const int longest) {
  const FemGlobalModule& fem = fem_globalmodule();
  const std::string_view name = fem.filename.trimmed();
  if (fem.filename.view().find('/') != std::string_view::npos) {
    reject(at, "filename", name, "a run name must not contain a path separator '/'");
  }
  const std::string prefix = output_prefix(fem.filename);
  std::vector<std::string> names = {file_name(fem.ofile),   file_name(fem.efile), file_name(fem.vecfile),
                                    file_name(fem.npfile),  file_name(fem.prefile), file_name(fem.pfile),
                                    file_name(fem.yfile),   file_name(fem.prfile)};
  for (const std::string_view f : fixed_outputs) names.emplace_back(f);
  names.push_back(continuation_name(prefix));
  names.push_back(continuation_name(prefix) + ".tmp");  // the continuation file while it is written
  for (std::size_t a = 0; a < names.size(); ++a) {
    for (std::size_t b = a + 1; b < names.size(); ++b) {
      if (names[a] == names[b]) {
        reject(at, "filename", name,
               "the output names '" + names[a] + "' of two different result files coincide once cut to 20 "
               "characters; use a run name of at most " + std::to_string(longest) +
                   " characters before its first blank");
      }
    }
  }
  if (fem.timeseries == "Y") {
    const std::string series = file_name(fem.ifile);
    for (const std::string& n : names) {
      if (rt::same_file(series, n)) {
        reject(11, "ifile", fem.ifile.trimmed(),
               "the wave-maker time-series file is the result file '" + n + "' that this run writes");
      }
    }
  }
}

void write_run_summary() {
  const FemGlobalModule& fem = fem_globalmodule();
  rt::OutFile f;
  f.open(file_name(fem.yfile), rt::OpenMode::replace);
  rt::list_write(f, "WATER DEPTH", fem.h);
  rt::list_write(f, "LENGTH OF THE TANK", fem.l);
  rt::list_write(f, "NUMBER OF NODES IN X DIRECTION(NX)", fem.nx);
  rt::list_write(f, "NUMBER OF NODES IN Y DIRECTION(NZ)", fem.nz);
  rt::list_write(f, "INPUT FREQUENCY(W)", fem.omg);
  rt::list_write(f, "INPUT DEFLECTION(DEF)", fem.def);
  rt::list_write(f, "INPUT TIME STEP(DT)", fem.dt);
  rt::list_write(f, "BEACH LENGHT(NEGATIVE INDICATES-WALL)", fem.lbeach);
  rt::list_write(f, "VELOCITY RECOVERY METHOD", fem.meth);
  rt::list_write(f, "REGRIDDING APPLIED AFTER", fem.smiter);
  rt::list_write(f, "WAVE GAUGES LOCATION", "1).", fem.xwp0, "2).", fem.xwp1, "3).", fem.xwp2, "4).", fem.xwp3,
                 "5).", fem.xwp4, "6).", fem.xwp5);
  f.close();
}

// The arrays of the run, in the order of the model-state description.
void allocate_model_state() {
  FemGlobalModule& fem = fem_globalmodule();
  AbmStorage& abm = abm_storage();
  const int ncol = fem.nx + 1;
  const int entries = 2 * fem.ncycle + 1;
  {
    rt::allocate_array(fem.x, "x", ncol);
    rt::allocate_array(fem.eta, "eta", ncol);
    rt::allocate_array(fem.fps, "fps", fem.nfps);
    rt::allocate_array(fem.mu, "mu", ncol);
    rt::allocate_array(fem.ptem, "ptem", fem.nfps);
    rt::allocate_array(fem.x1, "x1", ncol);
    rt::allocate_array(fem.y1, "y1", ncol);
    rt::allocate_array(fem.coord, "coord", fem.node, 2);
    rt::allocate_array(fem.elenod, "elenod", fem.element, 3);
    rt::allocate_array(fem.pp, "pp", fem.node);
    rt::allocate_array(fem.v1, "v1", ncol);
    rt::allocate_array(fem.v2, "v2", ncol);
    rt::allocate_array(fem.etax, "etax", ncol);
    rt::allocate_array(fem.inpeta, "inpeta", entries);
    rt::allocate_array(fem.inpvel, "inpvel", entries);
    rt::allocate_array(fem.inpacc, "inpacc", entries);
    rt::allocate_array(fem.boundx, "boundx", fem.nz + 1);
    rt::allocate_array(fem.boundy, "boundy", fem.nz + 1);
    rt::allocate_array(fem.boundphi, "boundphi", fem.nz + 1);
    if (fem.tmeth == "ABM") {
      // Allocation clears the history, so a run too short to fill it
      // never writes a level that nothing has set.
      fem.selfstarter = 5;
      rt::allocate_array(abm.oldfps, "oldfps", ncol, 3);
      rt::allocate_array(abm.oldv1, "oldv1", ncol, 3);
      rt::allocate_array(abm.oldv2, "oldv2", ncol, 3);
      rt::allocate_array(abm.curps, "curps", ncol);
      rt::allocate_array(abm.ips, "ips", ncol);
      rt::allocate_array(abm.xco, "xco", ncol);
      rt::allocate_array(abm.yco, "yco", ncol);
      abm.prev = 0;
    } else {
      fem.selfstarter = fem.ncycle + 1;
    }
  }
  fem.ierr = 0;
}

// The still surface's abscissa of node j: ((j-1)*l)/nx.
double surface_abscissa(const int j, const double l, const int nx) {
  return (static_cast<double>(j - 1) * l) / static_cast<double>(nx);
}

// The bed profile's case, decided against the wall node of the still
// surface, ((nx)*l)/nx.
BedCase decide_bed_case() {
  const FemGlobalModule& fem = fem_globalmodule();
  return bed_case(fem.slopecb, surface_abscissa(fem.nx + 1, fem.l, fem.nx));
}

void set_initial_state() {
  FemGlobalModule& fem = fem_globalmodule();
  for (int j = 1; j <= fem.nx + 1; ++j) {
    fem.x(j) = surface_abscissa(j, fem.l, fem.nx);
    fem.eta(j) = 0.0;
    fem.fps(j) = 0.0;
    fem.x1(j) = 0.0;
    fem.y1(j) = 0.0;
  }
  fem.initdx = std::fabs(fem.x(2) - fem.x(1));
  fem.pp.fill(0.0);
  fem.v1.fill(0.0);
  fem.v2.fill(0.0);
}

}  // namespace

std::string_view settings_file_name() {
  return fem_globalmodule().platform == Platform::macos_records ? "FEMINPUT.DAT" : "FEMINPUT.dat";
}

namespace {

// How the record steps read the settings file.  Each step reads its records
// in order and checks what it read.  A new run prints its console lines
// (echo) and reads every value into the model state.  A continuation run
// reads silently; the settings that its continuation file carries are
// already in the model state, so the settings file's copies of them go to
// the scratch record `carried` instead: the file's values win, and the
// checks, which look at the model state, see the merged values.  (The
// carried values themselves were checked, naming the continuation file's
// records, before records 7 on were read, so their checks here pass.)
struct Reading {
  rt::ListReader& rd;
  FemGlobalModule& carried;  // the model state in a new run
  bool continuation;
  bool echo() const noexcept { return !continuation; }
};

// Records 1-6: the header, then the start mode.
int read_start_mode(rt::ListReader& rd) {
  for (int r = 1; r <= 5; ++r) rd.skip();
  int start_mode = 0;
  rd.read(start_mode);
  return start_mode;
}

// Records 7-11: depths, tank length, signal mode and the wave maker.  In
// time-series mode the series file is opened (and read later).  A
// continuation keeps the wave maker of the run it continues: a signal mode
// that disagrees with it is fatal.
void read_wave_maker(const Reading& in, rt::InFile& series_file) {
  FemGlobalModule& fem = fem_globalmodule();
  FemGlobalModule& c = in.carried;
  rt::ListReader& rd = in.rd;
  rt::OutFile& con = rt::console();
  rd.read(c.h, fem.h0);
  check_depth(7);
  check_positive(7, "h0", fem.h0, "the depth over the raised bed");
  rd.read(c.l);
  check_length(8);
  int signal_mode = 0;
  rd.read(signal_mode);
  const std::string_view series = signal_mode == 1 ? "Y" : "N";
  if (in.continuation && !(fem.timeseries == series)) {
    reject(9, "signal mode", signal_mode,
           "the run continued had timeseries = " + show(fem.timeseries.trimmed()) + " (record 3 of the continuation "
           "file '" + continuation_file_name() + "'); a continuation keeps the wave maker of the run it continues");
  }
  fem.timeseries = series;
  if (fem.timeseries == "Y") {
    rd.read(c.wp);
    // A continuation takes omg, and so the period, from its file.
    if (in.echo()) check_positive(10, "wp", c.wp, "the wave period");
    c.omg = c628 / c.wp;
    if (in.echo()) rt::list_write(con, "INPUT THE NAME OF THE TIMESERIES FILE");
    rd.read(fem.ifile);
    if (in.echo()) rt::list_write(con, fem.ifile);
    series_file = rt::InFile::open(file_name(fem.ifile));
  } else {
    rd.read(c.def, fem.amp);
    check_stroke(10);
    check_finite(10, "amp", fem.amp, "the target wave amplitude");
    rd.read(c.omg);
    check_frequency(11);
    c.wp = c628 / c.omg;
  }
}

// Records 12-14: steps, time step, data window and snapshot interval.  The
// time series is read and checked straight after the time step, so that a
// bad one leaves the run summary and the signal table of the previous run
// untouched.  The data window is only carried along, so it is not checked;
// any snapshot interval has a meaning (0 or less: the first and the last
// step only).
void read_time_stepping(const Reading& in, rt::InFile& series_file, WavemakerSeries& series,
                        const rt::MemoryLimit& memory) {
  FemGlobalModule& fem = fem_globalmodule();
  FemGlobalModule& c = in.carried;
  rt::ListReader& rd = in.rd;
  rt::OutFile& con = rt::console();
  rd.read(c.ncycle);
  check_step_count(12, memory);
  c.inti = 0.0;
  rd.read(c.dt);
  check_time_step(13);
  if (fem.timeseries == "Y") {
    series = read_wavemaker_series(series_file, fem.inti);
    series_file.close();
  }
  rd.read(c.startdata, c.enddata, fem.itervec);
  if (in.echo()) {
    rt::list_write(con, "IF YOU NEED THE VELOCITY IN THE ENTIRE DOMAIN.. ");
    rt::list_write(con, "  PLS UNCOMMENT THE OPEN/WRITE(6,...) STATEMENTS.. ITS BEEN DISABLED TO MINIMIZE TIME");
  }
}

// Records 15-16: the regridding interval and the velocity method (a
// continuation keeps that of its file); then the wave period and the wave
// length on the console.  Returns the method code.
int read_method(const Reading& in) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::ListReader& rd = in.rd;
  rt::OutFile& con = rt::console();
  rd.read(in.carried.smiter);
  int code = 0;
  rd.read(code);
  if (in.continuation) code = method_code(fem.meth);
  if (code < 1 || code > 7) {
    reject(16, "method code", code,
           "the velocity-recovery method must be one of 1 LAN, 2 FEM, 3 SIGL, 4 LSQ, 5 EUL, 6 SIG, 7 ELSQ");
  }
  fem.meth = method_name(code);
  if (in.echo()) {
    rt::list_write(con, "WAVE PERIOD", fem.wp);
    wavecalculator(fem.wp, fem.h, fem.wl);
    rt::list_write(con, "Wave length is", fem.wl);
  }
  return code;
}

// Records 17-21: beach, mesh and the six fixed gauges.
void read_beach_and_mesh(const Reading& in, const int code, const rt::MemoryLimit& memory) {
  FemGlobalModule& fem = fem_globalmodule();
  FemGlobalModule& c = in.carried;
  rt::ListReader& rd = in.rd;
  if (in.echo()) rt::list_write(rt::console(), "Length of the beach(NEGATIVE VALUE- NO BEACH)");
  rd.read(c.lbeach);
  check_beach(17);
  rd.read(c.nx);
  check_cells_along(18, code);
  rd.read(c.nz);
  check_cells_over_depth(19, code, memory);
  rd.read(fem.alpha);
  if (!(fem.alpha != 0.0) || !std::isfinite(fem.alpha)) {
    reject(20, "alpha", fem.alpha, "the stretching parameter must be a finite number other than 0");
  }
  rd.read(c.xwp0, c.xwp1, c.xwp2, c.xwp3, c.xwp4, c.xwp5);
  check_gauges(21);
}

// Record 22: the time integrator.
void read_integrator(rt::ListReader& rd) {
  FemGlobalModule& fem = fem_globalmodule();
  rd.read(fem.tmeth);
  if (!(fem.tmeth == "RK4" || fem.tmeth == "RK2" || fem.tmeth == "ABM")) {
    reject(22, "tmeth", fem.tmeth.trimmed(), "the time integrator must be RK4, RK2 or ABM");
  }
}

// Record 23: the run name, and the output names built from it.  A
// continuation takes the name from the console and builds its N names,
// whose cut leaves one character less for the name.
void read_run_name(const Reading& in) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::OutFile& con = rt::console();
  if (in.echo()) {
    rt::list_write(con, fem.h);
    rt::list_write(con, "NAME OF THE FILE");
  }
  in.rd.read(in.carried.filename);
  if (in.continuation) {
    build_continuation_names();
    check_run_name(Origin(std::string(console_input), 1), 15);
  } else {
    build_output_names();
    check_run_name(23, 16);
  }
}

// The Dirichlet nodes of both solves: the surface nodes, bcdof(j) = j*(nz+1).
// The coupling and extraction switches stay off; nothing is read.
void set_dirichlet_nodes(const bool echo) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::OutFile& con = rt::console();
  if (echo) rt::list_write(con, "DIRCHLET NODES (Y/N)");
  fem.dirch = "N";
  fem.nfps = fem.nx + 1;
  fem.nfps1 = fem.nx + 1;
  rt::allocate_array(fem.bcdof, "bcdof", fem.nfps);
  for (int j = 1; j <= fem.nfps; ++j) fem.bcdof(j) = j * (fem.nz + 1);
  if (echo) rt::list_write(con, "EXTRACT FOR MLPG(Y/N)");
  fem.extra4mlpg = "N";
}

// Record 24: the vertical output sections, their counts and arrays checked
// first, then each section exactly as the pressure output steps through
// them.
void read_sections(rt::ListReader& rd, const bool echo, const rt::MemoryLimit& memory) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::OutFile& con = rt::console();
  if (echo) rt::list_write(con, "INPUT EXTRACTION LOCATION FOR WEAKLY COUPLED MODEL ");
  rd.read(fem.xmov1, fem.xmov2, fem.nxmov, fem.nymov);
  check_count(24, "nxmov", fem.nxmov, "the number of intervals between the sections (nxmov+1 sections)");
  check_count(24, "nymov", fem.nymov, "the number of points on each section");
  check_memory(24, named("nxmov", fem.nxmov) + ", " + named("nymov", fem.nymov), "the output sections",
               memory_need(fem).sections, memory);
  double section = fem.xmov1;
  for (int s = 0; s <= fem.nxmov; ++s) {
    if (!inside_tank(section, fem.l)) {
      reject(24, s == 0 ? "xmov1" : "xmov2", s == 0 ? fem.xmov1 : fem.xmov2,
             "output section " + std::to_string(s) + " at x = " + show(section) +
                 " must lie in the tank, at or after 0 and before l = " + show(fem.l));
    }
    if (s < fem.nxmov) section = section + (fem.xmov2 - fem.xmov1) / fem.nxmov;
  }
  if (echo) rt::list_write(con, fem.xmov1, fem.xmov2, fem.nxmov, fem.nymov);
}

// Record 25 and one record per pressure gauge.  A gauge outside the tank is
// allowed (it takes the values of the gauge before it), but it must have a
// position.  Returns the number of the record that follows them.
long long read_pressure_gauges(rt::ListReader& rd, const rt::MemoryLimit& memory) {
  FemGlobalModule& fem = fem_globalmodule();
  rd.read(fem.nopress);
  check_count(25, "nopress", fem.nopress, "the number of pressure gauges");
  check_memory(25, named("nopress", fem.nopress), "the pressure gauges", memory_need(fem).gauges, memory);
  rt::allocate_array(fem.xpress, "xpress", fem.nopress);
  rt::allocate_array(fem.ypress, "ypress", fem.nopress);
  for (int i = 1; i <= fem.nopress; ++i) {
    rd.read(fem.xpress(i), fem.ypress(i));
    const long long record = 25LL + i;
    std::string gauge = "(";
    gauge += std::to_string(i);
    gauge += ')';
    check_finite(record, "xpress" + gauge, fem.xpress(i), "the abscissa of a pressure gauge");
    check_finite(record, "ypress" + gauge, fem.ypress(i), "the ordinate of a pressure gauge");
  }
  return 26LL + (fem.nopress > 0 ? fem.nopress : 0);
}

// The bed-profile record, read only when the settings file's own depths
// differ (h other than h0, NaN included); a flat bed puts the four abscissae
// at 10000.  When the raised part runs on to the wall (slopecb is the wall
// node's abscissa ((nx)*l)/nx), the mesher never reads slopedb.  Returns the
// number of the record that follows.
long long read_bed_profile(rt::ListReader& rd, const long long record, const double settings_h) {
  FemGlobalModule& fem = fem_globalmodule();
  if (settings_h != fem.h0) {
    rd.read(fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb);
    check_finite(record, "slopeab", fem.slopeab, "the start of the bed's up-slope");
    check_finite(record, "slopebb", fem.slopebb, "the end of the bed's up-slope");
    check_finite(record, "slopecb", fem.slopecb, "the end of the raised bed");
    if (decide_bed_case() == BedCase::down_slope) {
      check_finite(record, "slopedb", fem.slopedb, "the end of the bed's down-slope");
    }
    return record + 1;
  }
  fem.slopeab = 10000.0;
  fem.slopebb = 10000.0;
  fem.slopecb = 10000.0;
  fem.slopedb = 10000.0;
  return record;
}

// The last record: the probes, each checked where the running sum puts it.
void read_probes(rt::ListReader& rd, const long long record) {
  FemGlobalModule& fem = fem_globalmodule();
  rd.read(fem.noxwp, fem.stxwp, fem.intxwp);
  if (fem.noxwp < 1 || fem.noxwp > max_probes) {
    reject(record, "noxwp", fem.noxwp, "the number of probes must lie from 1 to 98");
  }
  double probe = fem.stxwp;
  for (int k = 1; k <= fem.noxwp; ++k) {
    if (k > 1) probe = probe + fem.intxwp;
    if (!inside_tank(probe, fem.l)) {
      reject(record, k == 1 ? "stxwp" : "intxwp", k == 1 ? fem.stxwp : fem.intxwp,
             "probe " + std::to_string(k) + " at x = " + show(probe) +
                 " must lie in the tank, at or after 0 and before l = " + show(fem.l));
    }
  }
  rt::allocate_array(fem.xwp, "xwp", fem.noxwp);
  rt::allocate_array(fem.ywp, "ywp", fem.noxwp, 3);
  fem.xwp(1) = fem.stxwp;
  for (int k = 2; k <= fem.noxwp; ++k) fem.xwp(k) = fem.xwp(k - 1) + fem.intxwp;
}

// Records 7 to the last, in the layout that the settings file's own records
// 7, 9 and 25 imply; the time series is read on the way.
void read_settings_records(const Reading& in, WavemakerSeries& series, const rt::MemoryLimit& memory) {
  rt::InFile series_file;
  read_wave_maker(in, series_file);
  read_time_stepping(in, series_file, series, memory);
  const int code = read_method(in);
  read_beach_and_mesh(in, code, memory);
  read_integrator(in.rd);
  read_run_name(in);
  set_dirichlet_nodes(in.echo());
  read_sections(in.rd, in.echo(), memory);
  long long record = read_pressure_gauges(in.rd, memory);
  record = read_bed_profile(in.rd, record, in.carried.h);
  read_probes(in.rd, record);
}

// What every run sets once the settings are known: the coupling arrays and
// the derived values; then the memory that all arrays of the run need and
// the disk space that all its files need are checked, before the run
// summary is written.
void derive_settings(const rt::MemoryLimit& memory, const rt::DiskSpace& disk) {
  FemGlobalModule& fem = fem_globalmodule();
  fem.neum = "N";
  rt::allocate_array(fem.fnr, "fnr", fem.nz);
  rt::allocate_array(fem.fntr, "fntr", fem.nz);
  fem.fnr.fill(0.0);
  fem.fntr.fill(0.0);
  fem.wp = c628 / fem.omg;
  fem.wbeach = fem.omg;
  fem.element = 2 * fem.nz * fem.nx;
  fem.g = 9.81;
  fem.smit = fem.smiter;
  fem.itec = 1;
  fem.smooth = "NO";
  fem.node = (fem.nz + 1) * (fem.nx + 1);
  check_memory(0, run_counts(fem, false), "the arrays of the run", memory_need(fem).total(), memory);
  check_disk_space(disk);
}

// The header's free-format reals keep 15 significant digits: two of them
// agree to within this share of their size.
constexpr double header_precision = 2.0e-14;

// The checks of a new run on the values that the header of a continuation
// file carries, naming its records.
void check_continuation_header(const rt::MemoryLimit& memory) {
  const FemGlobalModule& fem = fem_globalmodule();
  const Origin first = continuation_record(1), second = continuation_record(2);
  check_depth(first);
  check_length(first);
  check_stroke(first);
  check_frequency(first);
  check_time_step(first);
  check_finite(first, "ti", fem.inti, "the end time of the run continued");
  const int code = method_code(fem.meth);
  if (code == 0) {
    reject(continuation_record(3), "meth", fem.meth.trimmed(),
           "the velocity-recovery method must be one of LAN, FEM, SIGL, LSQ, EUL, SIG, ELSQ");
  }
  check_cells_along(first, code);
  check_cells_over_depth(first, code, memory);
  check_gauges(first);
  check_beach(second);
  check_positive(second, "initdx", fem.initdx, "the initial node spacing");
  // Every run starts from nodes at l/nx apart and carries that spacing on
  // unchanged; the header writes both values to 15 digits.
  const double spacing = fem.l / fem.nx;
  if (!(std::fabs(fem.initdx - spacing) <= header_precision * spacing)) {
    reject(second, "initdx", fem.initdx,
           "the initial node spacing must be l/nx = " + show(spacing) + " (" + named("l", fem.l) + ", " +
               named("nx", fem.nx) + " of record 1), to the 15 digits of the file");
  }
}

// Part of a continuation run before records 7 on of the settings file: the
// console dialogue (the previous run's name and the number of steps), then
// the header of the continuation file, checked.  Returns the continuation
// file, open at its node records; a missing one is fatal and never created.
rt::InFile start_continuation(rt::InFile& replies, const rt::MemoryLimit& memory) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::OutFile& con = rt::console();
  rt::ListReader ask(replies);
  rt::list_write(con, "ENTER THE FILENAME OF THE PREVIOUS RUN");
  ask.read(fem.filename);
  rt::list_write(con, "NUMBER OF CYCLE");
  ask.read(fem.ncycle);

  rt::InFile file = rt::InFile::open(continuation_file_name());
  rt::ListReader rd(file);
  rd.read(fem.h, fem.l, fem.def, fem.omg, fem.dt, fem.inti, fem.smiter, fem.nx, fem.nz, fem.xwp0, fem.xwp1, fem.xwp2,
          fem.xwp3, fem.xwp4, fem.xwp5);
  rd.read(fem.startdata, fem.enddata, fem.lbeach, fem.initdx);
  rd.read(fem.meth, fem.timeseries);
  check_continuation_header(memory);
  check_step_count(Origin(std::string(console_input), 2), memory);
  return file;
}

// A node record must have the layout of this run's integrator; the other
// one would be misread, not rejected, by the fixed columns.
void check_node_layout(const std::string_view record, const bool abm, const long long number) {
  const std::size_t last = record.find_last_not_of(' ');
  const std::size_t columns = last == std::string_view::npos ? 0 : last + 1;
  // Twelve values fill field 12 (columns 166-180); five leave nothing after column 75.
  if (abm ? columns > 165 : columns <= 75) return;
  const FemGlobalModule& fem = fem_globalmodule();
  reject_settings(continuation_record(number), "a node record of " + std::to_string(columns) + " columns",
                  abm ? "a run with tmeth = 'ABM' reads node records of twelve values in 180 columns; a run with "
                        "another integrator writes five values in 75"
                      : "a run with tmeth = " + show(fem.tmeth.trimmed()) +
                            " reads node records of five values in 75 columns; an ABM run writes twelve values in 180");
}

// The name of value i (0-based) of the node record of surface node k.
std::string node_value_name(const int i, const int k, const bool twelve) {
  constexpr std::string_view history[3] = {"oldfps", "oldv1", "oldv2"};
  const int fields = twelve ? 12 : 5;
  std::string name;
  if (i == 0) name = "x";
  else if (i == 1) name = "eta";
  else if (i == fields - 1) name = "fps";
  else if (!twelve) name = i == 2 ? "v1" : "v2";
  else name = std::string(history[(i - 2) / 3]);
  name += '(';
  name += std::to_string(k);
  if (twelve && i >= 2 && i < fields - 1) {
    name += ',';
    name += std::to_string((i - 2) % 3 + 1);
  }
  name += ')';
  return name;
}

// Every field of a node record must be the value it reads as, written as
// the writer writes it: the fixed columns would read a blank field as 0 and
// a cut one as another number.  Anything after the last field is refused too.
void check_node_fields(const std::string_view record, const double* const v, const int k, const bool twelve,
                       const long long number) {
  constexpr std::size_t width = 15;
  const int fields = twelve ? 12 : 5;
  const rt::Layout& one = rt::Layout::get("(ES15.5)");
  std::string written;
  for (int i = 0; i < fields; ++i) {
    const std::size_t from = static_cast<std::size_t>(i) * width;
    const std::string_view field = from < record.size() ? record.substr(from, width) : std::string_view();
    written.clear();
    rt::RecordWriter w(written, one);
    w.put(v[i]);
    w.finish();
    written.pop_back();  // the record end
    if (field == written) continue;
    reject(continuation_record(number), node_value_name(i, k, twelve), field,
           "columns " + std::to_string(from + 1) + "-" + std::to_string(from + width) +
               " must hold a number in the ES15.5 form of the writer, such as '   -1.23456E-01' or "
               "'    1.00000-300'");
  }
  const std::size_t end = static_cast<std::size_t>(fields) * width;
  if (record.size() > end && record.find_first_not_of(' ', end) != std::string_view::npos) {
    reject_settings(continuation_record(number), "a node record of " + std::to_string(record.size()) + " columns",
                    "nothing may follow its " + std::to_string(fields) + " values in columns 1-" +
                        std::to_string(end));
  }
}

// A node abscissa as a node record holds it: six digits of a value that the
// regridding may have rounded to single precision.
constexpr double node_precision = 5.0e-6 + 0x1p-23;

// The surface must lie in the tank of the header: the wall's surface node
// at l, and the paddle's no farther from its rest at 0 than the paddle can
// carry it.  A regular wave swings it through 2*|def| about a centre that its
// start-up ramp shifts by def/15 (at most 16/15*|def| from 0); a time series
// carries it from 0 as far as the span of its displacements.  Twice that
// reach leaves room for the drift of the integrated paddle motion.  The
// nodes between are not checked: a run whose operator resumed a node-order
// pause writes them out of order, and the step loop meets them again.
void check_surface_in_tank(const double x, const int k, const long long number, const WavemakerSeries& series) {
  const FemGlobalModule& fem = fem_globalmodule();
  const std::string name = "x(" + std::to_string(k) + ")";
  if (k == fem.nx + 1 && !(std::fabs(x - fem.l) <= node_precision * fem.l)) {
    reject(continuation_record(number), name, x,
           "the wall's surface node must lie at the tank length l = " + show(fem.l) +
               " of record 1 (to the six digits of the record and the rounding of a regrid)");
  }
  if (k != 1) return;
  double reach = std::fabs(fem.def);
  std::string why = "the stroke def = " + show(fem.def);
  if (fem.timeseries == "Y") {
    const auto [low, high] = std::minmax_element(series.displacement.begin(), series.displacement.end());
    reach = series.displacement.empty() ? 0.0 : *high - *low;
    why = "the span " + show(reach) + " of the displacements of the time series '" + file_name(fem.ifile) + "'";
  }
  if (!(std::fabs(x) <= 2.0 * reach * (1.0 + node_precision))) {
    reject(continuation_record(number), name, x,
           "the paddle's surface node must lie within " + show(2.0 * reach) + " of 0, twice as far as " + why +
               " can carry the paddle");
  }
}

// The node records of the continuation file, one per surface node in the
// layout of the run's integrator: x, eta, v1, v2, fps, or for "ABM" x, eta,
// the three levels of oldfps, oldv1 and oldv2 (the oldest first) and fps.
// They are read and checked (nx+1 records with nothing but blank lines after
// them; every field as the writer writes it and a finite number; the surface
// in the header's tank; every water column deeper than 0 over the bed of
// the settings file) before the run summary is written, and installed once
// the model state is allocated.
std::vector<double> read_node_records(rt::InFile& file, const WavemakerSeries& series) {
  const FemGlobalModule& fem = fem_globalmodule();
  const bool to_wall = decide_bed_case() == BedCase::to_wall;
  const bool twelve = fem.tmeth == "ABM";
  const int fields = twelve ? 12 : 5;
  const rt::Layout& layout = rt::Layout::get(node_record_layout(twelve));
  std::vector<double> values(static_cast<std::size_t>(fields) * static_cast<std::size_t>(fem.nx + 1));
  double* v = values.data();
  for (int k = 1; k <= fem.nx + 1; ++k, v += fields) {
    rt::RecordReader r(file, layout);
    for (int i = 0; i < fields; ++i) r.get(v[i]);
    const std::string_view text = r.record_text();
    const long long number = file.record();
    if (text.find_first_not_of(' ') == std::string_view::npos) {
      reject(continuation_record(number), "the node record of surface node " + std::to_string(k), text,
             "the record is blank; the header's nx = " + std::to_string(fem.nx) + " needs " +
                 std::to_string(fem.nx + 1) + " node records, one after the other");
    }
    check_node_layout(text, twelve, number);
    check_node_fields(text, v, k, twelve, number);
    for (int i = 0; i < fields; ++i) {
      if (!std::isfinite(v[i])) {
        reject(continuation_record(number), node_value_name(i, k, twelve), v[i], "a node value must be a finite number");
      }
    }
    check_surface_in_tank(v[0], k, number, series);
    // The bed comes from the settings file, the surface from the run
    // continued: a column that the merge leaves dry cannot be meshed.
    const double depth = still_water_depth(v[0], fem.h, fem.h0, fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb,
                                           to_wall);
    if (!(v[1] + depth > 0.0)) {
      reject(continuation_record(number), "eta(" + std::to_string(k) + ")", v[1],
             "the water column at x = " + show(v[0]) + " would be dry: the still-water depth of the bed there is " +
                 show(depth));
    }
  }
  std::string_view rest;
  while (file.next_line(rest)) {
    if (rest.find_first_not_of(" \t") == std::string_view::npos) continue;
    reject(continuation_record(file.record()), "nx", fem.nx,
           "the header's nx gives " + std::to_string(fem.nx + 1) +
               " node records, and only blank lines may follow the last of them");
  }
  return values;
}

void install_node_records(const std::vector<double>& values) {
  FemGlobalModule& fem = fem_globalmodule();
  AbmStorage& abm = abm_storage();
  const bool twelve = fem.tmeth == "ABM";
  const int fields = twelve ? 12 : 5;
  const double* v = values.data();
  for (int k = 1; k <= fem.nx + 1; ++k, v += fields) {
    fem.x(k) = v[0];
    fem.eta(k) = v[1];
    fem.fps(k) = v[fields - 1];
    if (twelve) {
      for (int j = 1; j <= 3; ++j) {
        abm.oldfps(k, j) = v[1 + j];
        abm.oldv1(k, j) = v[4 + j];
        abm.oldv2(k, j) = v[7 + j];
      }
    } else {
      fem.v1(k) = v[2];
      fem.v2(k) = v[3];
    }
  }
}

void build_model_state(const rt::MemoryLimit& memory, const rt::DiskSpace& disk, rt::InFile& replies) {
  FemGlobalModule& fem = fem_globalmodule();
  rt::InFile settings = rt::InFile::open(settings_file_name());
  rt::ListReader rd(settings);
  const bool continuation = read_start_mode(rd) != 1;
  rt::InFile saved;
  FemGlobalModule settings_copies;  // of what the continuation file carries
  if (continuation) {
    saved = start_continuation(replies, memory);
    if (settings.at_end()) {
      reject_settings(7, "the settings file ends after record 6",
                      "a continuation run reads the settings that its continuation file does not carry (h0, "
                      "alpha, tmeth, itervec, the sections, pressure gauges, bed and probes) from records 7 on, "
                      "laid out as for a new run");
    }
  } else {
    fem.hotstart = "Y";
  }
  WavemakerSeries series;
  read_settings_records(Reading{rd, continuation ? settings_copies : fem, continuation}, series, memory);
  settings.close();
  derive_settings(memory, disk);
  std::vector<double> surface;
  if (continuation) {
    surface = read_node_records(saved, series);
    saved.close();
  }

  write_run_summary();
  allocate_model_state();
  wavemaker_signal(series);
  if (continuation) {
    install_node_records(surface);
    // The history comes from the file: the predictor-corrector runs from
    // the first step.
    if (fem.tmeth == "ABM") fem.selfstarter = 1;
  } else {
    set_initial_state();
  }
  fem.bedcase = decide_bed_case();
  fem.ti = fem.inti;
  fem.t = 1;
}

}  // namespace

void input_femdata() { input_femdata(rt::available_memory()); }

void input_femdata(const rt::MemoryLimit& memory) {
  rt::InFile replies = rt::InFile::standard_input();
  input_femdata(memory, replies);
}

void input_femdata(const rt::MemoryLimit& memory, rt::InFile& replies) {
  input_femdata(memory, rt::free_disk_space("."), replies);
}

void input_femdata(const rt::MemoryLimit& memory, const rt::DiskSpace& disk, rt::InFile& replies) {
  build_model_state(memory, disk, replies);
}

}  // namespace qv
