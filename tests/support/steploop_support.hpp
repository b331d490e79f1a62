// Fixtures of the step-loop tests: a small model state set by hand, and
// running part of the program in a child process whose operator pauses are
// answered with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/pause.hpp"
#include "model/fem_globalmodule.hpp"
#include "support/testsupport.hpp"

namespace qvtest {

// Runs body in a forked child with standard input from /dev/null and
// standard output and error captured; every pause is answered with SIGTERM.
// exit_status is 0 on return, StopRun's status, or 1 after a Fatal (whose
// message goes to err).
inline RunResult run_in_child(const std::function<void()>& body, double timeout_seconds = 120.0) {
  char out_tmpl[] = "/tmp/qvchild-out-XXXXXX";
  char err_tmpl[] = "/tmp/qvchild-err-XXXXXX";
  const int out_fd = mkstemp(out_tmpl);
  const int err_fd = mkstemp(err_tmpl);
  rt::OutFile::flush_all();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    rt::install_termination_handler();
    int status = 0;
    try {
      body();
    } catch (const rt::StopRun& stop) {
      status = stop.status;
    } catch (const rt::Fatal& error) {
      rt::OutFile::flush_all();
      std::fprintf(stderr, "%s\n", error.what());
      status = rt::exit_fatal;
    }
    rt::OutFile::flush_all();
    std::fflush(nullptr);
    _exit(status);
  }
  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  const auto count_hints = [](const std::string& text) {
    int n = 0;
    for (std::size_t p = text.find("SIGTERM"); p != std::string::npos; p = text.find("SIGTERM", p + 7)) ++n;
    return n;
  };
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    const int seen = count_hints(read_file(out_tmpl));
    if (seen > r.pauses) {
      ++r.pauses;
      kill(pid, SIGTERM);
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout_seconds) {
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) r.exit_status = 128 + WTERMSIG(status);
  r.out = read_file(out_tmpl);
  r.err = read_file(err_tmpl);
  close(out_fd);
  close(err_fd);
  unlink(out_tmpl);
  unlink(err_tmpl);
  return r;
}

// A flat tank of nx cells (length l, depth h) with nz cells over the depth,
// allocated as the settings reader leaves it: still water, new run, "RK4",
// moving-node "LAN", no beach, regridding never.  The mesh arrays are
// allocated but not filled.
inline qv::FemGlobalModule& small_tank(int nx, int nz, double l = 4.0, double h = 1.0) {
  qv::reset_model_state();
  qv::FemGlobalModule& s = qv::fem_globalmodule();
  s.nx = nx;
  s.nz = nz;
  s.node = (nx + 1) * (nz + 1);
  s.element = 2 * nx * nz;
  s.l = l;
  s.h = h;
  s.h0 = h;
  s.alpha = 0.5;
  s.slopeab = s.slopebb = s.slopecb = s.slopedb = 10000.0;
  s.bedcase = qv::BedCase::down_slope;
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
  s.nfps = nx + 1;
  s.nfps1 = nx + 1;
  s.bcdof.allocate(s.nfps);
  for (int j = 1; j <= s.nfps; ++j) s.bcdof(j) = j * (nz + 1);
  for (qv::Array1<double>* a : {&s.x, &s.eta, &s.fps, &s.mu, &s.ptem, &s.x1, &s.y1, &s.v1, &s.v2, &s.etax}) {
    a->allocate(nx + 1);
  }
  s.coord.allocate(s.node, 2);
  s.elenod.allocate(s.element, 3);
  s.pp.allocate(s.node);
  for (qv::Array1<double>* a : {&s.inpeta, &s.inpvel, &s.inpacc}) a->allocate(2 * s.ncycle + 1);
  for (int j = 1; j <= nx + 1; ++j) s.x(j) = ((j - 1) * l) / nx;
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
