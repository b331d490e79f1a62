// Ending a whole run by SIGTERM (or SIGINT) at a fixed point: the program's main routine
// runs in a child process that raises the signal itself when a chosen record
// of a chosen file is committed, so every kill point is exact and repeatable.
#pragma once

#include <signal.h>

#include <string>

#include "model/fem_globalmodule.hpp"
#include "runtime/files.hpp"
#include "simulation/quorvantium.hpp"
#include "support/steploop_support.hpp"

namespace qvtest {

struct KillPoint {
  std::string file;  // as OutFile::name() gives it
  int step;          // mcycle at the kill; 0 is start-up
  int record;        // the record-th commit of the file in that step
  int signals;       // raised at that commit: 1, or 2 for an operator who insists
  int signal = SIGTERM;  // the signal raised
};

namespace killpoint_detail {
inline KillPoint point;
inline int commits = 0;

inline void raise_at_the_point(const rt::OutFile& f) {
  if (f.name() != point.file || qv::fem_globalmodule().mcycle != point.step) return;
  if (++commits != point.record) return;
  for (int k = 0; k < point.signals; ++k) raise(point.signal);
}
}  // namespace killpoint_detail

// Runs the program in the current folder (which holds the settings file)
// and ends it by the signal at the kill point.
inline RunResult run_killed_at(const KillPoint& at) {
  return run_in_child([&at] {
    qv::reset_model_state();
    killpoint_detail::point = at;
    killpoint_detail::commits = 0;
    rt::OutFile::set_commit_hook(killpoint_detail::raise_at_the_point);
    qv::quorvantium();
  });
}

}  // namespace qvtest
