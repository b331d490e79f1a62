// The main program of the simulator: banner, start-up, the end of a run
// that asks for no steps, and the solve that an "ABM" continuation needs
// before its first step.
#include "simulation/quorvantium.hpp"

#include <string>

#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "fieldsolver/phi_bvp.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/time_step_loop.hpp"

namespace qv {

namespace {

constexpr int banner_width = 74;

std::string centred(const std::string_view text) {
  const std::size_t width = banner_width;
  const std::size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  std::string line(left, ' ');
  line += text;
  if (line.size() < width) line.append(width - line.size(), ' ');
  return line;
}

void print_banner() {
  rt::OutFile& con = rt::console();
  const std::string stars(banner_width, '*');
  rt::list_write(con, stars);
  rt::list_write(con, "    QUORVANTIUM -- Finite Element Nonlinear Wave Simulator in 2D Tank     ");
  rt::list_write(con, centred("written by the QUORVANTIUM developers"));
  rt::list_write(con, stars);
}

}  // namespace

int quorvantium() {
  print_banner();
  input_femdata();
  FemGlobalModule& fem = fem_globalmodule();
  meshingdep(fem.node, fem.nx, fem.nz, fem.alpha, fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb, fem.eta,
             fem.x, fem.h, fem.h0, fem.coord, fem.bedcase);
  matrix_details();
  // The start-up files are whole: a termination signal during start-up ends
  // the run here.
  rt::check_termination();
  fem.mcycle = 1;
  if (fem.ncycle < 1) return 0;
  // An "ABM" continuation carries the history but not the velocities of a
  // latest solve: one solve on the saved surface (t = 1, ti = inti) gives
  // the first predictor step the velocities and slopes from which it forms
  // its current derivative, as a new run forms it after its start-up.
  if (fem.tmeth == "ABM" && !(fem.hotstart == "Y")) phi_bvp();
  time_step_loop();
  return 0;
}

}  // namespace qv
