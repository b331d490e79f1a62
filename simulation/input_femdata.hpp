// input_femdata: builds the model state of a run.
//
// Reads the settings file "FEMINPUT.dat" in the working folder (the macOS
// build: "FEMINPUT.DAT") record by record, echoing its fixed console lines;
// rejects settings the run cannot work with (fatal, naming the setting, its
// record and its value, before any result file is written): among them
// counts whose sums do not fit 32 bits, non-finite reals, counts whose
// arrays need more memory than the run can have, and counts whose result
// files need more than the free space of the working folder's file system
// (output_need: every file at its size after ncycle steps); derives the
// dependent constants and the output names; writes the run summary
// (prefix + "INFO.dat"); allocates the model state; tabulates the wave-maker
// signal into "INPUTSIGNAL.DAT"; and sets the still initial surface with
// ti = inti and t = 1.
//
// A start mode other than 1 is a continuation run.  It asks on the console
// for the previous run's name ("ENTER THE FILENAME OF THE PREVIOUS RUN") and
// the number of steps ("NUMBER OF CYCLE"), reads the header of that run's
// continuation file (prefix + ".CON": h, l, def, omg, dt, the end time as
// inti, smiter, nx, nz, the six gauges; startdata, enddata, lbeach, initdx;
// meth and timeseries), then silently reads records 7 on of the settings file
// for what the continuation file does not carry (h0, alpha, tmeth, itervec,
// amp, ifile, the bed, the sections, the pressure gauges and the probes);
// the continuation file's values win over the settings file's copies, and a
// signal mode that disagrees with its timeseries is fatal.  Every check of a
// new run applies to the merged values, naming the file and record each came
// from.  The result files take the names with an "N" after the prefix
// ("NINFO.dat", "Nbvout.dat", ..., "Nout.dat", "NPRESS.dat", "NWPRES.dat").
// After the signal table (which starts at inti) the surface comes from the
// node records, in the layout of the run's integrator (five values, or twelve
// with the history for "ABM", whose predictor-corrector then runs from step
// 1: selfstarter = 1).  Fatal: an initdx other than l/nx; a blank node
// record, one of the other layout, a field that is not a number in the
// writer's ES15.5 form, a non-finite value, an elevation that leaves its
// water column dry over the bed of the settings file; a wall node away from
// l, or a paddle node farther from 0 than twice the paddle's reach (the
// stroke, or the span of the time series); and anything but blank lines
// after the nx+1 node records.  Abscissae out of order are taken as they
// stand (the step loop's node-order check meets them).  A missing or short
// continuation file is fatal and never created.
#pragma once

#include <string_view>

#include "runtime/available_memory.hpp"
#include "runtime/files.hpp"
#include "runtime/free_disk_space.hpp"

namespace qv {

// Name of the settings file on this platform.
std::string_view settings_file_name();

// Checks the arrays against the memory this process can have and the files
// against the free space of the working folder; a continuation run reads
// its console replies from standard input.
void input_femdata();
// The same against a given limit (tests).
void input_femdata(const rt::MemoryLimit& memory);
// The same with the console replies of a continuation run read from
// replies (tests).
void input_femdata(const rt::MemoryLimit& memory, rt::InFile& replies);
// The same against a given free space (tests).
void input_femdata(const rt::MemoryLimit& memory, const rt::DiskSpace& disk, rt::InFile& replies);

}  // namespace qv
