// The operator pause and the termination signals, SIGTERM and SIGINT.
//
// pause_for_operator() prints a pause notice and a prompt on standard output.
// On a terminal it reads one reply line: an empty line or any prefix of
// "CONTINUE" in any letter case resumes; anything else, or end of input, ends
// the run with exit status 0 (raises StopRun{0}).  Otherwise (a file, a pipe,
// /dev/null) it prints how to resume, naming the process id, and waits for
// SIGTERM, then resumes; a SIGINT there ends the run with exit status 130,
// the files as they stand.  Both signals are blocked before the notice is
// printed and taken with sigwait, so a signal sent as soon as the notice
// appears is never lost.
//
// Outside a pause either signal ends the run, with exit status 143 for
// SIGTERM and 130 for SIGINT (128 plus the signal's number), at the end of
// the current step or of start-up, where every result file is complete: the
// handler only records the signal, and check_termination(), called there,
// flushes every open file and exits.  A second signal of either kind before
// that ends the run at the next record boundary (OutFile::commit), every
// open file flushed as it stands, so records stay whole though a file may
// stop inside a block; the status is that of the second signal.
// A signal that arrived before a pause began (recorded, or pending) ends the
// run in the same way when the pause starts; it is never taken as the answer
// to that pause.  At a terminal, either signal during the wait for the reply
// also ends the run.  A SIGINT ignored when the program started stays
// ignored.
//
// set_pause_answer(PauseAnswer::resume) makes every later pause print its
// notice and " Resumed." and return at once, without looking at standard
// input or waiting for a signal; a signal from before the pause still ends
// the run.  It is for a harness that runs the program in process with no
// operator (the fuzz targets); the default, PauseAnswer::operator_reply, is
// the terminal or SIGTERM as above.
//
// read_console_byte() reads the console dialogue of a continuation run from
// standard input, one byte at a time so that nothing past a reply is taken.
// A prompt may wait for ever, so a termination signal that arrives while it
// waits, or that arrived before the read began, ends the run at once with
// its status (every open file flushed as it stands).  read_waiting() reads
// an input file that may keep its reader waiting (a FIFO, a device) in the
// same way.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt {

enum class PauseAnswer { operator_reply, resume };

void install_termination_handler();
void pause_for_operator();
// What every later pause answers: the operator's reply (the default), or
// resume at once (for the fuzz targets, which run with no operator).
void set_pause_answer(PauseAnswer answer);
// One byte of standard input into c; false at the end of input.  A read
// error is fatal.
bool read_console_byte(char& c);
// Up to n bytes of the input file `name` open on descriptor fd into buf,
// waiting for them as the console dialogue does; the count read, 0 at the
// end of input.  A read error is fatal, naming the file.
std::size_t read_waiting(int fd, char* buf, std::size_t n, std::string_view name);
// At the end of a step or of start-up: acts on a termination signal that
// arrived since the last check.  Every open file is flushed (one that cannot
// be written is fatal, as at the end of a run), then the process exits with
// status 143 (SIGTERM) or 130 (SIGINT).
void check_termination();
// The end of the run on a termination signal, at a record after a second
// one or during a wait: flushes every open file quietly and exits with the
// status of the last signal counted.
[[noreturn]] void end_run_on_signal() noexcept;

}  // namespace rt
