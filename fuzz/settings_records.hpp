// The read statements of the settings reader on "FEMINPUT.dat" for a new
// run: the same statements, in the same order and with the same kinds of
// targets, branching on the values read as the reader does (the signal mode,
// a raised bed, the number of pressure gauges), but with none of its checks.
// The free-format target feeds them to the record reader; the settings
// target reads the counts of an input with them before it runs the program.
//
// After each statement the visitor is called as visit(statement, targets);
// it may throw to end the sequence.
#pragma once

#include <span>

#include "runtime/fixedtext.hpp"
#include "runtime/listio.hpp"

namespace qvfuzz {

enum class Statement {
  header, start_mode, depths, length, signal_mode, wave_period, series_name, stroke, frequency, ncycle, dt,
  data_window, smiter, method, lbeach, nx, nz, alpha, gauges, tmeth, run_name, sections, nopress,
  pressure_gauge, bed_profile, probes,
};

// What the statements read, each in a target of the reader's own type.
struct SettingsRecords {
  int start_mode = 0;
  double h = 0.0, h0 = 0.0, l = 0.0;
  int signal_mode = 0;
  double wp = 0.0, def = 0.0, amp = 0.0, omg = 0.0;
  rt::FixedText<20> ifile;
  int ncycle = 0;
  double dt = 0.0, startdata = 0.0, enddata = 0.0;
  int itervec = 0, smiter = 0, method = 0;
  double lbeach = 0.0;
  int nx = 0, nz = 0;
  double alpha = 0.0;
  double xwp[6] = {};
  rt::FixedText<4> tmeth;
  rt::FixedText<20> filename;
  double xmov1 = 0.0, xmov2 = 0.0;
  int nxmov = 0, nymov = 0;
  int nopress = 0;
  double xpress = 0.0, ypress = 0.0;  // the last gauge read
  double slopeab = 0.0, slopebb = 0.0, slopecb = 0.0, slopedb = 0.0;
  int noxwp = 0;
  double stxwp = 0.0, intxwp = 0.0;
};

template <class Visit>
void read_settings_records(rt::ListReader& rd, SettingsRecords& s, Visit&& visit) {
  const auto read = [&](const Statement what, auto&... targets) {
    rt::ListTarget list[] = {rt::ListTarget(targets)...};
    const std::span<rt::ListTarget> span(list, sizeof...(targets));
    rd.read(span);
    visit(what, span);
  };
  for (int r = 1; r <= 5; ++r) {
    rd.skip();
    visit(Statement::header, std::span<rt::ListTarget>());
  }
  read(Statement::start_mode, s.start_mode);
  read(Statement::depths, s.h, s.h0);
  read(Statement::length, s.l);
  read(Statement::signal_mode, s.signal_mode);
  if (s.signal_mode == 1) {
    read(Statement::wave_period, s.wp);
    read(Statement::series_name, s.ifile);
  } else {
    read(Statement::stroke, s.def, s.amp);
    read(Statement::frequency, s.omg);
  }
  read(Statement::ncycle, s.ncycle);
  read(Statement::dt, s.dt);
  read(Statement::data_window, s.startdata, s.enddata, s.itervec);
  read(Statement::smiter, s.smiter);
  read(Statement::method, s.method);
  read(Statement::lbeach, s.lbeach);
  read(Statement::nx, s.nx);
  read(Statement::nz, s.nz);
  read(Statement::alpha, s.alpha);
  read(Statement::gauges, s.xwp[0], s.xwp[1], s.xwp[2], s.xwp[3], s.xwp[4], s.xwp[5]);
  read(Statement::tmeth, s.tmeth);
  read(Statement::run_name, s.filename);
  read(Statement::sections, s.xmov1, s.xmov2, s.nxmov, s.nymov);
  read(Statement::nopress, s.nopress);
  for (int i = 1; i <= s.nopress; ++i) read(Statement::pressure_gauge, s.xpress, s.ypress);
  if (s.h != s.h0) read(Statement::bed_profile, s.slopeab, s.slopebb, s.slopecb, s.slopedb);
  read(Statement::probes, s.noxwp, s.stxwp, s.intxwp);
}

}  // namespace qvfuzz
