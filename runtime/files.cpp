// OutFile, console, InFile, same_file: sequential text files.
//
// OutFile keeps its own buffer and writes it with write(2); commit() flushes
// once the buffer passes flush_threshold (at every commit for a terminal) and
// ends the run after a second termination signal.  Every open OutFile is
// linked into one registry so that flush_all() can empty them all on the way
// out.
#include "runtime/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "runtime/fatal.hpp"
#include "runtime/pause.hpp"

namespace rt {

namespace {

constexpr std::size_t flush_threshold = 64 * 1024;

OutFile* registry_head = nullptr;
OutFile::CommitHook commit_hook = nullptr;

std::string quoted(std::string_view name) {
  std::string s;
  s.reserve(name.size() + 2);
  s += '\'';
  s += name;
  s += '\'';
  return s;
}

[[noreturn]] void fail(std::string_view what, std::string_view name, int err) {
  std::string msg(what);
  msg += " file ";
  msg += quoted(name);
  msg += ": ";
  msg += std::strerror(err);
  fatal(msg);
}

[[noreturn]] void fail_open(std::string_view name, std::string_view purpose, int err) {
  std::string msg = "cannot open file " + quoted(name) + " for ";
  msg += purpose;
  msg += ": ";
  msg += std::strerror(err);
  fatal(msg);
}

// Writes all of [p, p+n); returns 0 or the errno of the failure.
int write_all(int fd, const char* p, std::size_t n) noexcept {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

// Writes a buffer of whole records; the first write to a replaced file, which
// starts at its beginning, also cuts off the old content after it.  0 or the
// error number.
int write_records(int fd, const std::string& buf, bool& cut_pending) noexcept {
  if (!buf.empty()) {
    const int err = write_all(fd, buf.data(), buf.size());
    if (err != 0) return err;
  }
  if (cut_pending) {
    cut_pending = false;
    while (::ftruncate(fd, static_cast<off_t>(buf.size())) != 0) {
      if (errno != EINTR) return errno;
    }
  }
  return 0;
}

// Puts the finished temporary `from` in the place of `to`; a failure is
// fatal and leaves no temporary behind.  A plain rename over an existing file
// makes ext4 write the new data out at once (its guard for files replaced by
// rename), which costs many times the write of a file that is rewritten every
// step.  Swapping the two names atomically and then removing the old copy is
// no such replacement; where the swap is not available, or `to` is missing or
// a folder, rename does it.
void replace_by(const std::string& from, const std::string& to) {
#ifdef RENAME_EXCHANGE
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(from.c_str()) != 0) fail("cannot remove", from, errno);
    return;
  }
#endif
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    ::unlink(from.c_str());
    fatal("cannot replace file " + quoted(to) + " by " + quoted(from) + ": " + std::strerror(err));
  }
}

}  // namespace

// Counted by the termination handler (pause.cpp), SIGTERM and SIGINT alike;
// read here at record boundaries.
extern volatile sig_atomic_t termination_signals;

OutFile::OutFile() = default;

OutFile::~OutFile() {
  if (fd_ >= 0) {
    discard();  // an unclosed replace_at_close file never takes its name
    write_records(fd_, buf_, cut_pending_);
    buf_.clear();
    if (owns_fd_) ::close(fd_);
    fd_ = -1;
  }
  if (prev_ != nullptr || next_ != nullptr || registry_head == this) {
    if (prev_ != nullptr) prev_->next_ = next_; else registry_head = next_;
    if (next_ != nullptr) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
  }
}

void OutFile::open(std::string_view name, OpenMode mode) {
  if (is_open()) close();
  std::string path(name);
  final_name_.clear();
  if (mode == OpenMode::replace_at_close) {
    // A temporary left by a killed run, or a link of its name, is not ours to
    // write into.
    path += ".tmp";
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail_open(path, "writing", errno);
  }
  // A replaced regular file is not opened with O_TRUNC but cut to the length
  // of its new content at the first write (or at close): ext4 treats a file
  // truncated to zero and closed again as a replacement whose data it must
  // write out at once, which costs more than the whole write of a file that
  // is rewritten every step.  Other files (terminals, pipes) are not cut.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OpenMode::append ? O_APPEND : 0);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail_open(path, mode == OpenMode::append ? "appending" : "writing", errno);
  fd_ = fd;
  struct stat st;
  cut_pending_ = mode == OpenMode::replace && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  owns_fd_ = true;
  is_tty_ = ::isatty(fd) != 0;
  name_ = path;
  if (mode == OpenMode::replace_at_close) final_name_ = name;
  buf_.clear();
  buf_.reserve(flush_threshold + flush_threshold / 4);
  // Link into the registry.
  prev_ = nullptr;
  next_ = registry_head;
  if (registry_head != nullptr) registry_head->prev_ = this;
  registry_head = this;
}

void OutFile::attach_fd(int fd, std::string name) {
  fd_ = fd;
  cut_pending_ = false;
  owns_fd_ = false;
  is_tty_ = ::isatty(fd) != 0;
  name_ = std::move(name);
  prev_ = nullptr;
  next_ = registry_head;
  if (registry_head != nullptr) registry_head->prev_ = this;
  registry_head = this;
}

void OutFile::close() {
  if (!is_open()) return;
  flush();
  if (cut_pending_) {
    const int err = write_records(fd_, buf_, cut_pending_);  // nothing was written: empty
    if (err != 0) fail("cannot write", name_, err);
  }
  const int fd = fd_;
  const bool owns = owns_fd_;
  fd_ = -1;
  if (prev_ != nullptr) prev_->next_ = next_; else if (registry_head == this) registry_head = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
  if (owns && ::close(fd) != 0 && errno != EINTR) {
    const int err = errno;
    if (!final_name_.empty()) ::unlink(name_.c_str());
    final_name_.clear();
    fail("cannot close", name_, err);
  }
  if (!final_name_.empty()) replace_by(name_, std::exchange(final_name_, std::string()));
}

void OutFile::discard() noexcept {
  if (final_name_.empty()) return;
  ::unlink(name_.c_str());
  final_name_.clear();
  buf_.clear();
  cut_pending_ = false;
}

void OutFile::flush() {
  if (fd_ < 0) {
    if (!buf_.empty()) {
      buf_.clear();
      fatal("cannot write file " + quoted(name_) + ": the file is not open");
    }
    return;
  }
  if (buf_.empty()) return;
  const int err = write_records(fd_, buf_, cut_pending_);
  buf_.clear();
  if (err != 0) fail("cannot write", name_, err);
}

void OutFile::commit() {
  if (commit_hook != nullptr) commit_hook(*this);
  if (termination_signals > 1) end_run_on_signal();
  if (fd_ < 0) flush();  // fatal: records for a file that is not open
  if (is_tty_ || buf_.size() >= flush_threshold) flush();
}

void OutFile::flush_all() noexcept {
  for (OutFile* f = registry_head; f != nullptr; f = f->next_) {
    f->discard();
    if (f->fd_ >= 0 && (!f->buf_.empty() || f->cut_pending_)) write_records(f->fd_, f->buf_, f->cut_pending_);
    f->buf_.clear();
  }
}

void OutFile::flush_all_checked() {
  for (OutFile* f = registry_head; f != nullptr; f = f->next_) {
    f->discard();
    if (f->fd_ >= 0) f->flush();
  }
}

void OutFile::set_commit_hook(const CommitHook hook) noexcept { commit_hook = hook; }

OutFile& console() {
  static OutFile* out = [] {
    static OutFile f;
    f.attach_fd(STDOUT_FILENO, "standard output");
    return &f;
  }();
  return *out;
}

// ---------------------------------------------------------------- InFile

InFile::~InFile() { close(); }

InFile::InFile(InFile&& other) noexcept { *this = std::move(other); }

InFile& InFile::operator=(InFile&& other) noexcept {
  if (this != &other) {
    close();
    fp_ = std::exchange(other.fp_, nullptr);
    owns_fp_ = std::exchange(other.owns_fp_, false);
    name_ = std::move(other.name_);
    line_ = std::move(other.line_);
    text_ = std::move(other.text_);
    text_pos_ = std::exchange(other.text_pos_, 0);
    in_memory_ = std::exchange(other.in_memory_, false);
    console_ = std::exchange(other.console_, false);
    fd_ = std::exchange(other.fd_, 0);
    chunk_ = std::move(other.chunk_);
    chunk_pos_ = std::exchange(other.chunk_pos_, 0);
    ahead_ = std::exchange(other.ahead_, -1);
    record_ = std::exchange(other.record_, 0);
  }
  return *this;
}

InFile InFile::open(std::string_view name) {
  InFile f;
  f.name_ = std::string(name);
  // Opening for reading never creates the file.  Without O_NONBLOCK a FIFO
  // with no writer would hold open() for ever, restarted after each signal.
  int fd;
  do {
    fd = ::open(f.name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail_open(name, "reading", errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    fail_open(name, "reading", err);
  }
  if (!S_ISREG(st.st_mode)) {
    // Waited for as the console is (next_byte).
    f.console_ = true;
    f.fd_ = fd;
    return f;
  }
  std::FILE* fp = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "r") : nullptr;
  if (fp == nullptr) {
    const int err = errno;
    ::close(fd);
    fail_open(name, "reading", err);
  }
  f.fp_ = fp;
  f.owns_fp_ = true;
  return f;
}

InFile InFile::standard_input() {
  InFile f;
  f.console_ = true;
  f.name_ = "standard input";
  return f;
}

int InFile::next_byte() {
  if (ahead_ >= 0) return std::exchange(ahead_, -1);
  if (fd_ != STDIN_FILENO) {
    // A FIFO or a device: a block at a time, as much as is there.
    if (chunk_pos_ >= chunk_.size()) {
      console().flush();  // what the run has said so far is out while it waits
      chunk_.resize(4096);
      chunk_.resize(read_waiting(fd_, chunk_.data(), chunk_.size(), name_));
      chunk_pos_ = 0;
      if (chunk_.empty()) return -1;
    }
    return static_cast<unsigned char>(chunk_[chunk_pos_++]);
  }
  // A prompt of the console dialogue must be out before its reply is read.
  console().flush();
  char c = 0;
  return read_console_byte(c) ? static_cast<unsigned char>(c) : -1;
}

bool InFile::at_end() {
  if (in_memory_) return text_pos_ >= text_.size();
  if (console_) {
    if (ahead_ < 0) ahead_ = next_byte();
    return ahead_ < 0;
  }
  if (fp_ == nullptr) return true;
  const int c = getc_unlocked(fp_);
  if (c == EOF) {
    if (std::ferror(fp_)) fail("cannot read", name_, errno != 0 ? errno : EIO);
    return true;
  }
  ungetc(c, fp_);
  return false;
}

InFile InFile::from_text(std::string name, std::string text) {
  InFile f;
  f.name_ = std::move(name);
  f.text_ = std::move(text);
  f.in_memory_ = true;
  return f;
}

[[noreturn]] void InFile::record_too_long() const {
  fatal("input file " + quoted(name_) + ", record " + std::to_string(record_ + 1LL) + ": longer than " +
        std::to_string(max_record_length) + " characters, more than any record this program reads");
}

bool InFile::next_line(std::string_view& line) {
  if (in_memory_) {
    if (text_pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', text_pos_);
    std::size_t next = end == std::string::npos ? text_.size() : end + 1;
    if (end == std::string::npos) end = text_.size();
    std::size_t stop = end;
    if (stop > text_pos_ && text_[stop - 1] == '\r') --stop;
    if (stop - text_pos_ > max_record_length) record_too_long();
    line = std::string_view(text_).substr(text_pos_, stop - text_pos_);
    text_pos_ = next;
    ++record_;
    return true;
  }
  if (!console_ && fp_ == nullptr) return false;
  line_.clear();
  bool got = false;
  for (;;) {
    const int c = console_ ? next_byte() : getc_unlocked(fp_);
    if (console_ && c < 0) break;
    if (c == EOF) {
      if (std::ferror(fp_)) {
        const int err = errno;
        fail("cannot read", name_, err != 0 ? err : EIO);
      }
      break;
    }
    got = true;
    if (c == '\n') break;
    // One character beyond the limit may still be the '\r' of "\r\n".
    if (line_.size() > max_record_length) record_too_long();
    line_.push_back(static_cast<char>(c));
  }
  if (!got) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > max_record_length) record_too_long();
  line = line_;
  ++record_;
  return true;
}

void InFile::close() {
  if (fp_ != nullptr && owns_fp_) std::fclose(fp_);
  fp_ = nullptr;
  owns_fp_ = false;
  if (console_ && fd_ != STDIN_FILENO) ::close(fd_);
  fd_ = 0;
  chunk_.clear();
  chunk_pos_ = 0;
  console_ = false;
  ahead_ = -1;
}

bool same_file(std::string_view a, std::string_view b) {
  const std::string pa(a), pb(b);
  struct stat sa{}, sb{};
  if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

}  // namespace rt
