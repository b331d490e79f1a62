// Shared test fixtures: scratch folders, whole files, and running the
// program, or part of it, in a child process with its operator pauses
// answered.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

// A new empty folder under the system's temporary folder; the process works
// in it while the object lives and goes back afterwards.  The folder is
// removed unless QV_KEEP_SCRATCH is set.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const noexcept { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  std::string previous_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view text);
bool file_exists(const std::string& path);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);
// The blank-separated numbers of a line.
std::vector<double> numbers(const std::string& line);
// How often `what` occurs in `text`.
std::size_t count_of(const std::string& text, std::string_view what);

// What call writes to standard output, in this process: the console is
// flushed and descriptor 1 sent to a temporary file around the call.
std::string capture_stdout(const std::function<void()>& call);

// The message of the Fatal that action raises; empty when it raises none.
std::string fatal_message(const std::function<void()>& action);

// Result of one child process.
struct RunResult {
  int exit_status = -1;        // 128+n when ended by signal n
  int killed_by = 0;           // that signal n; 0 when the child exited
  int pauses = 0;              // pauses answered
  std::string out;             // standard output
  std::string err;             // standard error
  std::vector<double> values;  // what the child handed to send_values()
};

// The console of a child: what its standard input holds, and the text on
// its standard output that the runner answers with SIGTERM.
struct ChildConsole {
  std::string input;         // the replies, as lines; none: /dev/null
  bool held_open = false;    // a pipe left open after the input, so that a read past it waits
  std::string answer_on = "SIGTERM";  // the pause's request for the signal
  std::string interrupt_on = {};  // at its first appearance, one SIGINT before any answer (empty: none)
};

// The one runner of child processes.  Runs child() in a forked process whose
// standard input is the console's input (never a terminal, so that every
// operator pause prints its request for SIGTERM), and whose standard output
// and error are captured.  Each appearance of console.answer_on (each pause)
// is answered with SIGTERM; one beyond max_pauses (negative: no limit) and a
// child still running after timeout_seconds are killed.  child's return
// value is the child's exit status.
RunResult run_answering_pauses(const std::function<int()>& child, double timeout_seconds, int max_pauses = -1,
                               const ChildConsole& console = {});

// Inside a child of run_answering_pauses: hands values back to the parent
// (RunResult::values; a later call replaces them).
void send_values(const std::vector<double>& values);

// Runs build/quorvantium in `folder` with the given console, answering up to
// max_pauses pauses.
RunResult run_program(const std::string& folder, int max_pauses = 100, double timeout_seconds = 50.0,
                      const ChildConsole& console = {});

// Runs body in a child as the program runs its main routine: with the
// termination handler installed, every result file flushed at the end, and
// exit_status 0 on return, StopRun's status, or 1 after a Fatal (whose
// message goes to err); any other exception gives 124.
RunResult run_in_child(const std::function<void()>& body, double timeout_seconds = 50.0);

// Path of the program under test.
std::string program_path();

// Waits until process pid has gone to sleep and stayed asleep for a while
// (as in a wait for input), for at most `seconds`; false if it never did.
bool wait_until_asleep(int pid, double seconds);
// Waits for child pid to end, for at most `seconds`, killing it then; its
// exit status, 128 + n when signal n ended it.
int exit_status_within(int pid, double seconds);

}  // namespace qvtest
