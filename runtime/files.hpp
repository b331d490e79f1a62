// Sequential text files and the console.
//
// Every failure to open, read or write ends the run through rt::fatal with a
// message that names the error and the file.  An input file that does not
// exist is never created.
//
// Output goes through our own buffer and plain write(2) calls.  Writers append
// whole records (each ending in '\n') to buffer() and then call commit(),
// which flushes when the buffer is large.  A termination signal is acted on
// at the end of a step (rt::check_termination), not here; only a second one
// makes commit() end the run (every open file is flushed, then the process
// exits with status 143, or 130 for SIGINT), so that no record is ever left
// half-written.
// Standard output is the OutFile returned by console(); all console text, the
// solver package's included, goes through it so that lines stay in order.
//
// A file opened with OpenMode::replace_at_close is written to "<name>.tmp"
// and renamed over <name> when it is closed, so that neither a reader nor the
// end of the run ever meets it half-written: until then <name> keeps its old
// content.  Left unclosed (a fatal error on the way, the end of the run by a
// signal), the temporary is removed and <name> is left as it was.  As <name>
// is replaced, a link of that name is replaced by the new file, not written
// through.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

enum class OpenMode { replace, append, replace_at_close };

class OutFile {
 public:
  OutFile();
  ~OutFile();  // flushes and closes quietly
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Creates or overwrites (replace), opens for appending (append), or
  // writes "<name>.tmp" for close() to rename over name (replace_at_close).
  void open(std::string_view name, OpenMode mode);
  // Flushes and closes (for replace_at_close: renames); a closed file may be
  // opened again.
  void close();
  bool is_open() const noexcept { return fd_ >= 0; }
  // The name of the file written (for replace_at_close the temporary).
  const std::string& name() const noexcept { return name_; }

  std::string& buffer() noexcept { return buf_; }
  void write(std::string_view text) { buf_.append(text); }
  // Marks the end of one or more complete records.
  void commit();
  void flush();

  // Flushes every open file (console included); used on the way out.  An
  // unclosed replace_at_close file is discarded instead: its temporary is
  // removed and its name keeps the old content.
  static void flush_all() noexcept;
  // The same at the normal end of a run (or of a step that ends it), where a
  // file that cannot be written must still end the run with a fatal message
  // naming it.
  static void flush_all_checked();

  // For tests: a function called at the start of every commit() with the
  // file that commits, to act at a chosen record; nullptr (the default)
  // calls nothing.
  using CommitHook = void (*)(const OutFile&);
  static void set_commit_hook(CommitHook hook) noexcept;

 private:
  friend OutFile& console();
  void attach_fd(int fd, std::string name);  // for standard output
  void discard() noexcept;                   // replace_at_close: drop the temporary
  int fd_ = -1;
  bool cut_pending_ = false;  // replace: the old content is cut off at the first write
  bool owns_fd_ = false;
  bool is_tty_ = false;
  std::string name_;
  std::string final_name_;  // replace_at_close: the name the file takes at close
  std::string buf_;
  OutFile* prev_ = nullptr;  // registry of open files, for flush_all
  OutFile* next_ = nullptr;
};

// Standard output.
OutFile& console();

// The longest record (line, without its line end) that an input file may
// hold.  Nothing this program reads comes near it (its own files are at most
// 180 columns wide; a settings record holds a few values), and a line that
// passes it is fatal as soon as its first max_record_length + 1 characters
// are in, so that a file without line ends cannot fill the memory.
inline constexpr std::size_t max_record_length = 65536;

// A sequential text file read line by line (standard input too).
class InFile {
 public:
  InFile() = default;
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  InFile(InFile&& other) noexcept;
  InFile& operator=(InFile&& other) noexcept;

  // Opens an existing file; a missing or unreadable file is fatal.  Opening
  // never waits: a file that is not a regular file (a FIFO, a device) is
  // read as standard input is, waiting for its input with a termination
  // signal ending the run at once (rt::read_waiting), so a FIFO that no one
  // writes cannot hold the run for ever.
  static InFile open(std::string_view name);
  // Standard input (the console dialogue of a continuation run), read
  // unbuffered so that nothing past a reply is taken; a termination signal
  // while it waits ends the run at once (rt::read_console_byte).
  static InFile standard_input();
  // In-memory text, for tests.
  static InFile from_text(std::string name, std::string text);

  // Next line without its line end ('\n' or "\r\n"); false at end of file.
  // A read error, or a line longer than max_record_length, is fatal.
  bool next_line(std::string_view& line);
  // True when no line is left; a read error is fatal.
  bool at_end();
  // Number of the line last returned (0 before the first).
  int record() const noexcept { return record_; }
  const std::string& name() const noexcept { return name_; }
  void close();

 private:
  std::FILE* fp_ = nullptr;
  bool owns_fp_ = false;
  std::string name_;
  std::string line_;
  std::string text_;        // in-memory source
  std::size_t text_pos_ = 0;
  bool in_memory_ = false;
  bool console_ = false;  // read through next_byte(): standard input, or a file that may wait (FIFO, device)
  int fd_ = 0;            // console_: the descriptor, 0 for standard input
  std::string chunk_;     // console_ file: bytes read and not yet taken
  std::size_t chunk_pos_ = 0;
  int ahead_ = -1;        // console: a byte read ahead by at_end(), or -1
  int record_ = 0;
  int next_byte();        // console: the next byte, or -1 at the end
  [[noreturn]] void record_too_long() const;
};

// True when both names refer to the same existing file (same device and
// inode), or, when either does not exist, when the names are equal.
bool same_file(std::string_view a, std::string_view b);

}  // namespace rt
