// Fuzz target: the whole start-up of a run and its first step, from the
// settings file.
//
// The input is the text of "FEMINPUT.dat", optionally followed by a line
// "%%" and the text of a wave-maker time series, which is written as
// "SERIES.DAT".  In a scratch folder of its own (a new one under TMPDIR for
// every input) the target runs what the program runs: the settings reader
// (input_femdata), the mesh (meshingdep), the topology (matrix_details) and,
// when ncycle >= 1, one time step.  A
// fatal error (rt::Fatal) or the end of the run (rt::StopRun) is a normal
// outcome; a crash, a sanitizer report, an assert or an exception of any
// other kind is a fault.  The pauses answer "resume", standard input is at
// its end (/dev/null), and the console goes to /dev/null unless
// QV_FUZZ_CONSOLE is set (then fatal messages go to standard error too).
//
// Inputs that need more than 256 MB or a mesh of more than 5000 nodes are
// skipped, and so, to keep an input within a fraction of a second, are runs
// of more than 1000 steps (the signal table is written at start-up), band
// solves beyond 4e7 operations and more than 10000 section points; so are
// time-series names with a '/', which would read files outside the scratch
// folder.  The counts are read beforehand with the settings reader's record
// sequence; a count that the reader itself rejects is left to the reader.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "model/fem_globalmodule.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/fpcontrol.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "settings_records.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/time_step_loop.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double max_bytes = 256.0 * 1024 * 1024;
constexpr double max_nodes = 5000;
constexpr double max_steps = 1000;
constexpr double max_band_operations = 4e7;
constexpr double max_section_points = 10000;
constexpr int max_surface_cells = 2499;  // the reader's limit on nx

constexpr std::string_view series_separator = "\n%%\n";

struct Skip {};  // the input is left out
struct Run {};   // the reader itself rejects what follows: run it

// Bytes the run's arrays need, from the counts read so far (unread ones are
// zero), generously: per surface column, per node (with two band matrices
// of nhbw = nz+3 columns), per triangle, per signal-table entry, per
// pressure gauge and per section point.
double bytes_needed(const qvfuzz::SettingsRecords& s) {
  const double cols = s.nx + 1.0;
  const double nodes = cols * (s.nz + 1.0);
  const double nhbw = s.nz + 3.0;
  const double triangles = 2.0 * s.nx * s.nz;
  const double entries = 2.0 * std::max(s.ncycle, 0) + 1.0;
  const double gauges = std::max(s.nopress, 0);
  const double sections = std::max(s.nxmov + 1.0, 0.0);
  const double points = std::max(s.nymov, 0);
  return 256.0 * cols + nodes * (200.0 + 16.0 * nhbw) + 16.0 * triangles + 24.0 * entries + 80.0 * gauges +
         8.0 * sections * (points + 1.0) + 64.0 * points + 64.0 * (s.nz + 1.0);
}

// Screens the counts after each statement; throws Skip or Run.
void screen(const qvfuzz::Statement what, const qvfuzz::SettingsRecords& s) {
  using qvfuzz::Statement;
  switch (what) {
    case Statement::series_name:
      if (s.ifile.view().find('/') != std::string_view::npos) throw Skip{};
      break;
    case Statement::ncycle:
      if (s.ncycle > (INT_MAX - 1) / 2 || s.ncycle < INT_MIN / 2) throw Run{};
      if (s.ncycle > max_steps) throw Skip{};
      break;
    case Statement::nx:
      if (s.nx < 1 || s.nx > max_surface_cells) throw Run{};
      break;
    case Statement::nz: {
      const double nodes = (s.nx + 1.0) * (s.nz + 1.0);
      if (s.nz < 1 || 7.0 * nodes + 1.0 > INT_MAX) throw Run{};
      if (nodes > max_nodes || nodes * (s.nz + 3.0) * (s.nz + 3.0) > max_band_operations) throw Skip{};
      break;
    }
    case Statement::sections:
      if (std::max(s.nxmov + 1.0, 0.0) * std::max(s.nymov, 0) > max_section_points) throw Skip{};
      break;
    default:
      break;
  }
  if (bytes_needed(s) > max_bytes) throw Skip{};
}

bool wanted(const std::string& settings) {
  rt::InFile in = rt::InFile::from_text("FEMINPUT.dat", settings);
  rt::ListReader rd(in);
  qvfuzz::SettingsRecords s;
  try {
    qvfuzz::read_settings_records(rd, s, [&](const qvfuzz::Statement what, std::span<rt::ListTarget>) {
      screen(what, s);
    });
  } catch (const Skip&) {
    return false;
  } catch (const Run&) {
  } catch (const rt::Fatal&) {
    // The reader stops at the same record, or before it.
  }
  return true;
}

void write_text(const fs::path& path, const std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::fprintf(stderr, "settings_fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

bool console_wanted = false;

fs::path make_scratch() {
  std::string tmpl = (fs::temp_directory_path() / "qvfuzz-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("settings_fuzz: cannot make a scratch folder");
    std::abort();
  }
  return tmpl;
}

// What the program runs, up to the end of its first step.
void run_first_step() {
  qv::input_femdata();
  qv::FemGlobalModule& fem = qv::fem_globalmodule();
  qv::meshingdep(fem.node, fem.nx, fem.nz, fem.alpha, fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb,
                 fem.eta, fem.x, fem.h, fem.h0, fem.coord, fem.bedcase);
  qv::matrix_details();
  fem.mcycle = 1;
  if (fem.ncycle < 1) return;
  qv::time_step();
  rt::OutFile::flush_all_checked();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int null_in = open("/dev/null", O_RDONLY);
  dup2(null_in, STDIN_FILENO);
  console_wanted = std::getenv("QV_FUZZ_CONSOLE") != nullptr;
  if (!console_wanted) {
    const int null_out = open("/dev/null", O_WRONLY);
    dup2(null_out, STDOUT_FILENO);
  }
  rt::flush_subnormals_to_zero();
  rt::set_pause_answer(rt::PauseAnswer::resume);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(series_separator);
  const std::string settings(input.substr(0, split));
  if (!wanted(settings)) return -1;  // not kept in the corpus

  // Every input runs in a new empty folder, removed afterwards (one that a
  // crash leaves behind holds the run's files).  Between inputs the working
  // folder is the launcher's, where libFuzzer reads and writes its files.
  const fs::path scratch = make_scratch();
  write_text(scratch / "FEMINPUT.dat", settings);
  if (split != std::string_view::npos) write_text(scratch / "SERIES.DAT", input.substr(split + series_separator.size()));
  const fs::path home = fs::current_path();
  fs::current_path(scratch);
  qv::reset_model_state();
  try {
    run_first_step();
  } catch (const rt::StopRun&) {
  } catch (const rt::Fatal& e) {
    if (console_wanted) std::fprintf(stderr, "%s\n", e.what());
  }
  rt::OutFile::flush_all();
  qv::reset_model_state();
  fs::current_path(home);
  fs::remove_all(scratch);
  return 0;
}
