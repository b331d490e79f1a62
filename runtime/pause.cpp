// install_termination_handler, pause_for_operator, check_termination,
// read_console_byte, read_waiting: the operator pause, the termination
// signal and every wait for input.
//
// Outside a pause the SIGTERM handler only counts the signal.  The first is
// acted on by check_termination() at the end of the step (or of start-up),
// when every file is whole; a second makes the next record boundary
// (OutFile::commit) end the run, for an operator who will not wait.
//
// A pause blocks SIGTERM before it prints anything.  A signal that was
// recorded or is pending at that moment was sent before the pause began, so
// it is a request to end the run, not an answer to this pause: the run ends
// with status 143 there, with the files as they stand.  Only a signal that
// arrives after the notice resumes (taken with sigwait, so one sent as soon
// as the notice appears is held pending and never lost).  At a terminal the
// reply is awaited with SIGTERM unblocked, so a SIGTERM there ends the run
// with status 143 as anywhere else outside the non-terminal wait.  The
// console dialogue, and an input file that is a FIFO or a device, wait for
// their input in the same way.
#include "runtime/pause.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/equal_nocase.hpp"
#include "runtime/fatal.hpp"
#include "runtime/files.hpp"

namespace rt {

// Termination signals received outside a pause, counted up to 2.  SIGTERM is
// held back while its handler runs, so the count is never raced.
volatile sig_atomic_t termination_signals = 0;

namespace {

PauseAnswer pause_answer = PauseAnswer::operator_reply;

extern "C" void on_sigterm(int) {
  if (termination_signals < 2) termination_signals = termination_signals + 1;
}

bool sigterm_pending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1;
}

bool is_continue_reply(std::string_view reply) {
  // Blanks around the reply are not part of it.
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\t' || reply.back() == '\r')) reply.remove_suffix(1);
  while (!reply.empty() && (reply.front() == ' ' || reply.front() == '\t')) reply.remove_prefix(1);
  constexpr std::string_view word = "CONTINUE";
  return reply.size() <= word.size() && equal_nocase(reply, word.substr(0, reply.size()));
}

// Reads up to n bytes of descriptor fd, waiting for them with the signal
// mask wait_mask (SIGTERM unblocked there, blocked outside): a termination
// signal during the wait ends the run at once.  The bytes read; 0 at end of
// input, -1 when the terminal hung up.  A failure is fatal, the message
// starting with `failure`.
ssize_t read_input(const int fd, char* const buf, const std::size_t n, const sigset_t& wait_mask,
                   const std::string_view failure) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int r = ppoll(&p, 1, nullptr, &wait_mask);
    if (termination_signals != 0) end_run_on_signal();
    if (r < 0) {
      if (errno == EINTR) continue;
      fatal(std::string(failure) + ": " + std::strerror(errno));
    }
    const ssize_t got = ::read(fd, buf, n);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == EIO) return -1;  // terminal hung up
      fatal(std::string(failure) + ": " + std::strerror(errno));
    }
    return got;
  }
}

// Reads one reply line from the terminal on descriptor 0, with SIGTERM
// unblocked only while waiting.  Returns false at end of input.
bool read_reply(std::string& reply, const sigset_t& wait_mask) {
  reply.clear();
  for (;;) {
    char buf[256];
    const ssize_t n =
        read_input(STDIN_FILENO, buf, sizeof buf, wait_mask, "cannot read the operator's reply from standard input");
    if (n < 0) return false;
    if (n == 0) return !reply.empty();
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') return true;
      reply.push_back(buf[i]);
    }
  }
}

// Blocks SIGTERM for the life of the object and gives the mask to wait
// with, SIGTERM unblocked; a signal recorded or pending when it is made ends
// the run at once.
class TerminationBlock {
 public:
  TerminationBlock() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &old_);
    if (termination_signals != 0 || sigterm_pending()) end_run_on_signal();
    wait_ = old_;
    sigdelset(&wait_, SIGTERM);
  }
  ~TerminationBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TerminationBlock(const TerminationBlock&) = delete;
  TerminationBlock& operator=(const TerminationBlock&) = delete;
  const sigset_t& wait_mask() const noexcept { return wait_; }

 private:
  sigset_t old_;
  sigset_t wait_;
};

}  // namespace

void install_termination_handler() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_sigterm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  // An inherited mask must not hold the signal back outside a pause.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &term, nullptr);
}

void check_termination() {
  if (termination_signals == 0) return;
  OutFile::flush_all_checked();
  _exit(exit_sigterm);
}

void end_run_on_signal() noexcept {
  OutFile::flush_all();
  _exit(exit_sigterm);
}

void set_pause_answer(const PauseAnswer answer) { pause_answer = answer; }

void pause_for_operator() {
  // A signal from before the pause ends the run; it does not answer the pause.
  const TerminationBlock block;

  OutFile& out = console();
  if (pause_answer == PauseAnswer::resume) {
    out.write(" PAUSE: the run is waiting for the operator.\n");
    out.write(" Resumed.\n");
    out.flush();
    return;
  }
  if (::isatty(STDIN_FILENO)) {
    out.write(" PAUSE: the run is waiting for the operator.\n");
    out.write(" Press Enter or type CONTINUE to resume; any other reply ends the run: ");
    out.flush();
    std::string reply;
    const bool got = read_reply(reply, block.wait_mask());
    if (!got || !is_continue_reply(reply)) {
      if (!got) out.write("\n");
      out.write(" The run was ended by the operator.\n");
      out.flush();
      throw StopRun{0};
    }
    return;
  }
  out.write(" PAUSE: the run is waiting for the operator.\n");
  out.write(" To resume, send SIGTERM to process " + std::to_string(::getpid()) + " (kill -TERM " +
            std::to_string(::getpid()) + ").\n");
  out.flush();
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  for (;;) {
    int sig = 0;
    const int r = sigwait(&term, &sig);
    if (r == 0 && sig == SIGTERM) break;
    if (r != EINTR) fatal(std::string("cannot wait for the termination signal: ") + std::strerror(r));
  }
  out.write(" Resumed.\n");
  out.flush();
}

bool read_console_byte(char& c) {
  const TerminationBlock block;
  return read_input(STDIN_FILENO, &c, 1, block.wait_mask(), "cannot read the console dialogue from standard input") ==
         1;
}

std::size_t read_waiting(const int fd, char* const buf, const std::size_t n, const std::string_view name) {
  const TerminationBlock block;
  const ssize_t got = read_input(fd, buf, n, block.wait_mask(), "cannot read file '" + std::string(name) + "'");
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace rt
