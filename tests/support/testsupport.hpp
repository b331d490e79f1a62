// Shared test fixtures: scratch folders, whole files, and running the
// program end to end with its operator pauses answered.
#pragma once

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

// Result of one run of the program.
struct RunResult {
  int exit_status = -1;  // 128+n when ended by signal n
  int pauses = 0;        // pauses answered
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs build/quorvantium in `folder` with standard input from /dev/null, so
// that every pause asks for SIGTERM; each pause is answered with SIGTERM
// (up to max_pauses; after that the run is killed).  Times out after
// timeout_seconds.
RunResult run_program(const std::string& folder, int max_pauses = 100, double timeout_seconds = 300.0);

// Path of the program under test.
std::string program_path();

}  // namespace qvtest
