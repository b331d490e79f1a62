// The step loop of a run; see time_step_loop.hpp.
#include "simulation/time_step_loop.hpp"

#include <cmath>
#include <string>

#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/phi_bvp.hpp"
#include "fieldsolver/phit_bvp.hpp"
#include "runtime/clock.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "simulation/abm_predict.hpp"
#include "simulation/extra_dirchnewm.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/rk2ndorder.hpp"
#include "simulation/rk4thorder.hpp"
#include "simulation/smooth_freesurface.hpp"
#include "simulation/store_data.hpp"
#include "simulation/update_fem.hpp"

namespace qv {

double bed_depth(double X) {
  const FemGlobalModule& s = fem_globalmodule();
  return still_water_depth(X, s.h, s.h0, s.slopeab, s.slopebb, s.slopecb, s.slopedb, s.bedcase == BedCase::to_wall);
}

void check_surface_state() {
  const FemGlobalModule& s = fem_globalmodule();
  for (int j = 1; j <= s.nx + 1; ++j) {
    const double x = s.x(j), eta = s.eta(j), fps = s.fps(j);
    const char* fault = nullptr;
    if (!std::isfinite(x) || !std::isfinite(eta) || !std::isfinite(fps)) {
      fault = "HAS A NON-FINITE ABSCISSA, ELEVATION OR SURFACE POTENTIAL";
    } else if (!(eta + bed_depth(x) > 0.0)) {
      fault = "HAS RUN DRY (WATER DEPTH ZERO OR BELOW)";
    }
    if (fault != nullptr) {
      std::string time = rt::format("(ES16.8)", s.ti);
      time.erase(0, time.find_first_not_of(' '));
      if (!time.empty() && time.back() == '\n') time.pop_back();
      rt::fatal("THE FREE SURFACE BROKE DOWN AT STEP " + std::to_string(s.mcycle) + ", TIME " + time +
                ": WATER COLUMN " + std::to_string(j) + " " + fault);
    }
  }
}

void integrate_step(const PotentialSolve solve, const PotentialSolve time_derivative) {
  const FemGlobalModule& s = fem_globalmodule();
  if (s.tmeth == "RK4") {
    solve();
    time_derivative();
    rk4thorder(solve);
  } else if (s.tmeth == "RK2") {
    solve();
    time_derivative();
    rk2ndorder(solve);
  } else if (s.tmeth == "ABM") {
    if (s.mcycle < s.selfstarter) {
      // Start-up: record the history level, then a Runge-Kutta step.
      solve();
      time_derivative();
      abm_predict();
      rk4thorder(solve);
    } else {
      abm_predict();
      solve();
      time_derivative();
      abm_correct();
    }
  }
}

void time_step() {
  FemGlobalModule& s = fem_globalmodule();
  rt::OutFile& con = rt::console();

  // 1. Progress line with the step-start time.
  s.timstr = rt::timstr();
  const std::string_view clock = s.timstr.view();
  rt::list_write(con, "RUNNING TIMESTEP=", s.mcycle, "TIME=", s.ti, clock.substr(0, 2), ":", clock.substr(2, 2), ":",
                 clock.substr(4, 6));

  // 2. Outer-model coupling.
  extra_dirchnewm();

  // 3. One step of the integrator.
  integrate_step();

  // 4-6. End of the step; nothing non-finite reaches the files.
  update_fem();
  smooth_freesurface();
  check_surface_state();
  store_data();
}

void time_step_loop() {
  FemGlobalModule& s = fem_globalmodule();
  const int ncycle = s.ncycle;
  for (s.mcycle = 1; s.mcycle <= ncycle; ++s.mcycle) {
    time_step();
    // Every file of the step is whole here: a termination signal that came
    // during it ends the run now.
    rt::check_termination();
  }
  // The result files stay open to the end of the run; what they still hold
  // is written now, so that a file that cannot take it ends the run with a
  // fatal message instead of losing its last records at exit.
  rt::OutFile::flush_all_checked();
}

}  // namespace qv
