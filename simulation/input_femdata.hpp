// input_femdata: builds the model state of a run.
//
// Reads the settings file "FEMINPUT.dat" in the working folder (the macOS
// build: "FEMINPUT.DAT") record by record, echoing its fixed console lines;
// rejects settings the run cannot work with (fatal, naming the setting, its
// record and its value, before any result file is written): among them
// counts whose sums do not fit 32 bits, non-finite reals, and counts whose
// arrays need more memory than the run can have; derives the
// dependent constants and the output names; writes the run summary
// (prefix + "INFO.dat"); allocates the model state; tabulates the wave-maker
// signal into "INPUTSIGNAL.DAT"; and sets the still initial surface with
// ti = inti and t = 1.  A start mode other than 1 asks for a continuation
// run, which this build cannot do yet: that is fatal.
#pragma once

#include <string_view>

#include "runtime/available_memory.hpp"

namespace qv {

// Name of the settings file on this platform.
std::string_view settings_file_name();

// Checks the arrays against the memory this process can have.
void input_femdata();
// The same against a given limit (tests).
void input_femdata(const rt::MemoryLimit& memory);

}  // namespace qv
