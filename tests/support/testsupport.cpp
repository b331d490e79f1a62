/*
 * Gives tests temporary folders and files, text helpers, output capture and child processes whose
 * pauses are answered by signals. run_program and run_in_child both go through
 * run_answering_pauses, which forks, sends the child's output to temporary files and polls them
 * while the child runs. Values come back through another temporary file, whose path the child
 * keeps in g_values_path for send_values to write to. The working folder and descriptor 1 belong
 * to the whole process, so the code that redirects them saves the old one first and puts it back
 * afterwards.
 */
#include "support/testsupport.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/pause.hpp"

namespace qvtest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string tmpl = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
  // mkdtemp writes the final name over the X's in tmpl itself, so path_ may be taken only after
  // it.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = tmpl;
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The folder is left before it is removed. The error_code overloads keep a failure here from
  // throwing out of the destructor.
  fs::current_path(previous_, ec);
  if (std::getenv("QV_KEEP_SCRATCH") == nullptr) fs::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::string program_path() { return std::string(QV_TEST_BINARY_DIR) + "/quorvantium"; }

std::size_t count_of(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // The search resumes behind the whole match, so matches never overlap: "aaaa" holds "aa" twice.
  // An empty `what` would never advance, so callers must pass some text.
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final line end adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", ""
  // and "b".
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  // Each word gives one entry, even when it is no number: "x 2.5m" gives 0 and 2.5, so positions
  // still match the columns.
  for (std::string w; in >> w;) v.push_back(std::strtod(w.c_str(), nullptr));
  return v;
}

namespace {

// A temporary file, open for reading and writing, removed with the object.
class TempFile {
 public:
  explicit TempFile(const char* what) {
    path_ = (fs::temp_directory_path() / ("qvtest-" + std::string(what) + "-XXXXXX")).string();
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) throw std::runtime_error("cannot make a temporary file");
  }
  ~TempFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  // A copy would close the same descriptor and unlink the same path a second time.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const noexcept { return fd_; }
  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Counts the appearances of a hint in a growing file, reading only what is
// new; the tail kept is shorter than the hint, so no hint is counted twice.
class HintCounter {
 public:
  HintCounter(int fd, std::string hint) : fd_(fd), hint_(std::move(hint)) {}
  int count() {
    char buf[1 << 16];
    for (;;) {
      // pread keeps its own offset. The child writes through the same open file description, so a
      // plain read would move the place where its output lands.
      const ssize_t n = pread(fd_, buf, sizeof buf, offset_);
      if (n <= 0) break;
      offset_ += n;
      tail_.append(buf, static_cast<std::size_t>(n));
      seen_ += static_cast<int>(count_of(tail_, hint_));
      // With the 7-letter hint "SIGTERM" at most 6 characters stay. If one read ends in "SIGT" and
      // the next brings "ERM", the joined tail counts once and is then cut to "IGTERM", which
      // cannot match again.
      if (tail_.size() >= hint_.size()) tail_.erase(0, tail_.size() - (hint_.size() - 1));
    }
    return seen_;
  }

 private:
  int fd_;
  std::string hint_;
  off_t offset_ = 0;
  std::string tail_;
  int seen_ = 0;
};

std::string g_values_path;  // the values file of the child this process is

}  // namespace

std::string capture_stdout(const std::function<void()>& call) {
  rt::console().flush();
  std::fflush(stdout);
  const TempFile capture("stdout");
  const int saved = dup(1);
  if (saved < 0 || dup2(capture.fd(), 1) < 0) throw std::runtime_error("cannot capture standard output");
  // Both buffers are emptied while descriptor 1 still points at the file; text flushed after the
  // switch back would miss the capture.
  const auto restore = [saved] {
    rt::console().flush();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  };
  try {
    call();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return read_file(capture.path());
}

std::string fatal_message(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::Fatal& e) {
    // The message is copied into the returned string before the exception is destroyed. Other
    // exception types pass through to the caller.
    return e.what();
  }
  return {};
}

void send_values(const std::vector<double>& values) {
  if (g_values_path.empty()) throw std::logic_error("send_values outside a child of run_answering_pauses");
  // The file already exists, made by the parent, so there is no O_CREAT; O_TRUNC lets a later call
  // replace the earlier values.
  const int vf = open(g_values_path.c_str(), O_WRONLY | O_TRUNC);
  const auto bytes = static_cast<ssize_t>(values.size() * sizeof(double));
  const bool ok = vf >= 0 && write(vf, values.data(), static_cast<std::size_t>(bytes)) == bytes;
  if (vf >= 0) close(vf);
  if (!ok) throw std::runtime_error("cannot hand the values back");
}

RunResult run_answering_pauses(const std::function<int()>& child, const double timeout_seconds, const int max_pauses,
                               const ChildConsole& console) {
  const TempFile out("out"), err("err"), vals("values"), input("input");
  // Standard input: /dev/null, a file of the replies, or a pipe that stays
  // open past them.
  int pipe_ends[2] = {-1, -1};
  if (console.held_open) {
    // The replies fit the pipe's buffer; the write end stays open until the
    // child has ended.
    const auto n = static_cast<ssize_t>(console.input.size());
    if (pipe(pipe_ends) != 0 || write(pipe_ends[1], console.input.data(), console.input.size()) != n) {
      throw std::runtime_error("cannot give the child its input");
    }
  } else if (!console.input.empty()) {
    write_file(input.path(), console.input);
  }
  // Unflushed stdio text would be copied by fork and written by both processes.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The replies are opened anew by path, so reading starts at their beginning.
    const int in = console.held_open ? pipe_ends[0]
                   : open(console.input.empty() ? "/dev/null" : input.path().c_str(), O_RDONLY);
    if (console.held_open) close(pipe_ends[1]);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out.fd(), 1) < 0 || dup2(err.fd(), 2) < 0) _exit(126);
    // Set only after the fork: the parent's copy stays empty, which is how send_values tells the
    // two apart.
    g_values_path = vals.path();
    // Stays 125 when child() throws instead of returning.
    int status = 125;
    try {
      status = child();
    } catch (...) {
    }
    std::fflush(nullptr);
    // _exit runs no destructors, so the child's copies of the TempFile objects do not unlink files
    // the parent has yet to read.
    _exit(status);
  }
  if (console.held_open) close(pipe_ends[0]);
  RunResult r;
  HintCounter hints(out.fd(), console.answer_on);
  // Without an interrupt text the counter gets a one-character placeholder, and `interrupted`
  // starts true, so it is never asked to count.
  HintCounter interrupt(out.fd(), console.interrupt_on.empty() ? std::string(1, '\0') : console.interrupt_on);
  bool interrupted = console.interrupt_on.empty();
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    // Until this call reaps the child its pid stays taken, so the kills below cannot reach another
    // process. They do not leave the loop; only the reaping does.
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (!interrupted && interrupt.count() > 0) {
      interrupted = true;
      kill(pid, SIGINT);
    }
    // At most one pause is answered per round, as pending signals of one kind merge. With
    // max_pauses 2, the third appearance finds r.pauses at 2 and brings SIGKILL.
    if (hints.count() > r.pauses) {
      if (max_pauses >= 0 && r.pauses >= max_pauses) {
        kill(pid, SIGKILL);
      } else {
        ++r.pauses;
        kill(pid, SIGTERM);
      }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > timeout_seconds) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (console.held_open) close(pipe_ends[1]);
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) r.exit_status = 128 + (r.killed_by = WTERMSIG(status));
  r.out = read_file(out.path());
  r.err = read_file(err.path());
  const std::string bytes = read_file(vals.path());
  // Only whole doubles count, and a child that never called send_values leaves an empty vector.
  r.values.resize(bytes.size() / sizeof(double));
  if (!r.values.empty()) std::memcpy(r.values.data(), bytes.data(), r.values.size() * sizeof(double));
  return r;
}

RunResult run_program(const std::string& folder, const int max_pauses, const double timeout_seconds,
                      const ChildConsole& console) {
  return run_answering_pauses(
      [&folder] {
        if (chdir(folder.c_str()) != 0) return 126;
        const std::string prog = program_path();
        // On success execl does not return, so 127 means the program could not be started and 126
        // that the folder could not be entered.
        execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      timeout_seconds, max_pauses, console);
}

RunResult run_in_child(const std::function<void()>& body, const double timeout_seconds) {
  // What the parent still holds in its buffers must not be written twice.
  rt::OutFile::flush_all();
  return run_answering_pauses(
      [&body] {
        // Comes before the body, because the default action of SIGTERM would end the child at its
        // first answered pause.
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
        } catch (const std::exception& error) {
          std::fprintf(stderr, "%s\n", error.what());
          status = 124;
        }
        // Needed on every handled path, since the runner leaves through _exit, which flushes
        // nothing by itself.
        rt::OutFile::flush_all();
        return status;
      },
      timeout_seconds);
}

bool wait_until_asleep(const int pid, const double seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Asks for 20 sleeping readings in a row, 5 ms apart, so about 0.1 s; a single other state
  // starts the count again.
  for (int asleep = 0; asleep < 20;) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    // The state letter follows the command name in parentheses.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The last parenthesis is sought because the command name may contain one: in "12 (a) b) S 1"
    // the state is two places after the second ")". An unreadable file gives an empty line and
    // counts as not asleep.
    const std::size_t p = stat.rfind(')');
    asleep = p != std::string::npos && p + 2 < stat.size() && stat[p + 2] == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int exit_status_within(const int pid, const double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // This wait blocks, so the killed child is reaped and status holds its real end, giving 137.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qvtest
