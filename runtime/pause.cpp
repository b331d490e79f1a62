// install_termination_handler, pause_for_operator, check_termination,
// read_console_byte, read_waiting: the operator pause, the termination
// signals (SIGTERM and SIGINT) and every wait for input.
//
// Outside a pause the handler only counts the signals, both in one count.
// The first is acted on by check_termination() at the end of the step (or of
// start-up), when every file is whole; a second makes the next record
// boundary (OutFile::commit) end the run, for an operator who will not wait.
// The exit status is 128 plus the number of the signal that ended the run.
//
// A pause blocks both signals before it prints anything.  A signal that was
// recorded or is pending at that moment was sent before the pause began, so
// it is a request to end the run, not an answer to this pause: the run ends
// there, with the files as they stand.  Only a SIGTERM that arrives after
// the notice resumes (taken with sigwait, so one sent as soon as the notice
// appears is held pending and never lost); a SIGINT there ends the run, so
// an unattended run can be stopped at a pause.  At a terminal the reply is
// awaited with both signals unblocked, so either ends the run there as
// anywhere else outside the non-terminal wait.  The console dialogue, and an
// input file that is a FIFO or a device, wait for their input in the same
// way.
//
// A SIGINT that was ignored when the program started (a background job of a
// non-interactive shell, nohup) stays ignored and is never blocked or
// waited for: blocked, an ignored signal would be held pending and taken.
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

// Termination signals received outside a pause, counted up to 2, and the
// number of the last one counted, which gives the exit status.  Both signals
// are held back while the handler runs, so neither is ever raced.
volatile sig_atomic_t termination_signals = 0;
volatile sig_atomic_t termination_signal = 0;

namespace {

PauseAnswer pause_answer = PauseAnswer::operator_reply;
// False while SIGINT keeps the action it was started with (ignored).
bool sigint_handled = false;

extern "C" void on_termination(const int sig) {
  if (termination_signals < 2) {
    termination_signals = termination_signals + 1;
    termination_signal = sig;
  }
}

// The signals that end the run: SIGTERM, and SIGINT unless it is ignored.
sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  if (sigint_handled) sigaddset(&set, SIGINT);
  return set;
}

// A termination signal held pending (blocked): its number, or 0.
int pending_termination_signal() {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return 0;
  if (sigismember(&pending, SIGTERM) == 1) return SIGTERM;
  if (sigint_handled && sigismember(&pending, SIGINT) == 1) return SIGINT;
  return 0;
}

[[noreturn]] void end_run_on(const int sig) noexcept {
  termination_signal = sig;
  end_run_on_signal();
}

int exit_status_of(const int sig) noexcept { return sig == SIGINT ? exit_sigint : exit_sigterm; }

bool is_continue_reply(std::string_view reply) {
  // Blanks around the reply are not part of it.
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\t' || reply.back() == '\r')) reply.remove_suffix(1);
  while (!reply.empty() && (reply.front() == ' ' || reply.front() == '\t')) reply.remove_prefix(1);
  constexpr std::string_view word = "CONTINUE";
  return reply.size() <= word.size() && equal_nocase(reply, word.substr(0, reply.size()));
}

// Reads up to n bytes of descriptor fd, waiting for them with the signal
// mask wait_mask (the termination signals unblocked there, blocked outside): a termination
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

// Reads one reply line from the terminal on descriptor 0, with the
// termination signals unblocked only while waiting.  Returns false at end of input.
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

// Blocks the termination signals for the life of the object and gives the
// mask to wait with, those signals unblocked; a signal recorded or pending
// when it is made ends the run at once.
class TerminationBlock {
 public:
  TerminationBlock() {
    const sigset_t term = termination_set();
    sigprocmask(SIG_BLOCK, &term, &old_);
    if (termination_signals != 0) end_run_on_signal();
    if (const int sig = pending_termination_signal(); sig != 0) end_run_on(sig);
    wait_ = old_;
    sigdelset(&wait_, SIGTERM);
    if (sigint_handled) sigdelset(&wait_, SIGINT);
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
  sa.sa_handler = on_termination;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGINT);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  // A SIGINT ignored from the start is meant to be: the run goes on.
  struct sigaction inherited;
  std::memset(&inherited, 0, sizeof inherited);
  sigint_handled =
      sigaction(SIGINT, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN && sigaction(SIGINT, &sa, nullptr) == 0;
  // An inherited mask must not hold the signals back outside a pause.
  const sigset_t term = termination_set();
  sigprocmask(SIG_UNBLOCK, &term, nullptr);
}

void check_termination() {
  if (termination_signals == 0) return;
  OutFile::flush_all_checked();
  _exit(exit_status_of(termination_signal));
}

void end_run_on_signal() noexcept {
  OutFile::flush_all();
  _exit(exit_status_of(termination_signal));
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
  const sigset_t term = termination_set();
  for (;;) {
    int sig = 0;
    const int r = sigwait(&term, &sig);
    if (r == 0 && sig == SIGTERM) break;
    if (r == 0 && sig == SIGINT) end_run_on(SIGINT);  // the files as they stand, no more of the run
    if (r != 0 && r != EINTR) fatal(std::string("cannot wait for the termination signal: ") + std::strerror(r));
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
