// Text files: opening, buffering, appending, failures, line input, same_file.
#include "runtime/files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/fatal.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "runtime/pause.hpp"
#include "support/testsupport.hpp"

namespace {

using qvtest::fatal_message;

// Checks text files on real files in a scratch folder, which is also the working folder, so a bare
// name and dir.file(name) mean the same file. InFile hands out one line at a time without its line
// end and counts the records. OutFile collects text in a buffer, which reaches the disk once
// commit finds it large enough, or by flush, close, flush_all or the destructor. In
// replace_at_close mode the text goes to a .tmp file instead, which takes the final name only at
// close and is otherwise removed.
TEST(InFile, MissingFileIsFatalAndNotCreated) {
  qvtest::ScratchDir dir;
  const std::string msg = fatal_message([] { rt::InFile::open("FEMINPUT.dat"); });
  EXPECT_EQ(msg, "cannot open file 'FEMINPUT.dat' for reading: No such file or directory");
  EXPECT_FALSE(qvtest::file_exists(dir.file("FEMINPUT.dat")));
}

TEST(InFile, DirectoryIsFatal) {
  qvtest::ScratchDir dir;
  // On Linux a folder can be opened for reading and only the read itself fails, so a successful
  // open is not enough to accept the name.
  const std::string msg = fatal_message([] { rt::InFile::open("."); });
  EXPECT_EQ(msg, "cannot open file '.' for reading: Is a directory");
}

TEST(InFile, LinesWithAndWithoutLineEnds) {
  qvtest::ScratchDir dir;
  // A carriage return before the line end is dropped, an empty line is a line of its own, trailing
  // blanks stay, and the last line counts without a line end.
  qvtest::write_file(dir.file("in.dat"), "one\r\n\ntwo  \nlast");
  for (int pass = 0; pass < 2; ++pass) {
    rt::InFile in = pass == 0 ? rt::InFile::open("in.dat")
                              : rt::InFile::from_text("in.dat", qvtest::read_file(dir.file("in.dat")));
    std::string_view line;
    const char* expected[] = {"one", "", "two  ", "last"};
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(in.next_line(line));
      EXPECT_EQ(line, expected[k]);
      EXPECT_EQ(in.record(), k + 1);
    }
    // A read past the end does not count as a record, so the number stays at 4.
    EXPECT_FALSE(in.next_line(line));
    EXPECT_EQ(in.record(), 4);
  }
}

// at_end looks ahead without taking a line: true only once every line,
// the last one without its line end included, has been read.
TEST(InFile, AtEndOnlyAfterTheLastLine) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("two.txt"), "first\nlast");
  for (const bool in_memory : {false, true}) {
    SCOPED_TRACE(in_memory ? "in memory" : "file");
    rt::InFile in = in_memory ? rt::InFile::from_text("two.txt", "first\nlast") : rt::InFile::open(dir.file("two.txt"));
    std::string_view line;
    EXPECT_FALSE(in.at_end());
    ASSERT_TRUE(in.next_line(line));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(in.at_end());
    ASSERT_TRUE(in.next_line(line));
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(in.at_end());
    EXPECT_FALSE(in.next_line(line));
  }
}

// A record is read up to max_record_length characters (a CR before the line
// end not counted); a longer one is fatal as soon as the limit is passed,
// naming the file, the record and the limit, so that a file without line
// ends is never taken into memory whole.
TEST(InFile, RecordLongerThanTheLimitIsFatal) {
  constexpr std::size_t limit = rt::max_record_length;
  ASSERT_EQ(limit, 65536U);
  struct Case {
    const char* what;
    std::string second;  // the text after a first record "first\n"
    std::size_t read;    // length of the second record when accepted
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"at the limit", std::string(limit, 'x') + "\nlast\n", limit, true},
      {"at the limit, CR LF", std::string(limit, 'x') + "\r\nlast\n", limit, true},
      {"at the limit, last line without a line end", std::string(limit, 'x'), limit, true},
      {"one more", std::string(limit + 1, 'x') + "\nlast\n", 0, false},
      {"one more, CR LF", std::string(limit + 1, 'x') + "\r\n", 0, false},
      {"at the limit and a CR without LF at the end", std::string(limit, 'x') + "\r", limit, true},
      {"4 MB without a line end", std::string(4U << 20, '1'), 0, false},
  };
  qvtest::ScratchDir dir;
  for (const Case& c : cases) {
    for (const bool in_memory : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (in_memory ? ", in memory" : ", file"));
      const std::string text = "first\n" + c.second;
      qvtest::write_file(dir.file("long.CON"), text);
      rt::InFile in = in_memory ? rt::InFile::from_text("long.CON", text) : rt::InFile::open("long.CON");
      std::string_view line;
      ASSERT_TRUE(in.next_line(line));
      if (c.accepted) {
        ASSERT_TRUE(in.next_line(line));
        EXPECT_EQ(line.size(), c.read);
        EXPECT_EQ(line.find_first_not_of('x'), std::string_view::npos);
        continue;
      }
      EXPECT_EQ(fatal_message([&] { in.next_line(line); }),
                "input file 'long.CON', record 2: longer than 65536 characters, more than any record this program "
                "reads");
    }
  }
}

// The free-format and the fixed-column readers meet the limit through the
// line input, with the same message.
TEST(InFile, BothReadersStopAtTheRecordLimit) {
  const std::string text = "  1.0\n" + std::string(rt::max_record_length + 1, ' ') + "2.0\n";
  const std::string want = "input file 'in.dat', record 2: longer than 65536 characters";
  {
    rt::InFile in = rt::InFile::from_text("in.dat", text);
    double a = 0.0, b = 0.0;
    const std::string msg = fatal_message([&] { rt::ListReader(in).read(a, b); });
    EXPECT_EQ(msg.substr(0, want.size()), want);
  }
  {
    rt::InFile in = rt::InFile::from_text("in.dat", text);
    double a = 0.0, b = 0.0;
    const std::string msg = fatal_message([&] { rt::read(in, "(F5.1/F5.1)", a, b); });
    EXPECT_EQ(msg.substr(0, want.size()), want);
  }
}

TEST(InFile, MovedFileKeepsItsPosition) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("in.dat"), "a\nb\n");
  rt::InFile in = rt::InFile::open("in.dat");
  std::string_view line;
  ASSERT_TRUE(in.next_line(line));
  // The line count moves along with the position: the next line is record 2, not record 1 again.
  rt::InFile other = std::move(in);
  ASSERT_TRUE(other.next_line(line));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(other.record(), 2);
  EXPECT_EQ(other.name(), "in.dat");
}

// A child that opens the FIFO "in.fifo" as an input file and reads it to
// its end; it exits 0 when it has read `lines` lines of "line <k>", 1
// otherwise.  The termination handler is installed as in the program.
pid_t fifo_reader(const int lines, const bool signal_first) {
  rt::OutFile::flush_all();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(30);
  rt::install_termination_handler();
  if (signal_first) raise(SIGTERM);
  int status = 1;
  try {
    rt::InFile in = rt::InFile::open("in.fifo");
    std::string_view line;
    int k = 0;
    while (in.next_line(line)) {
      if (line != "line " + std::to_string(++k)) _exit(1);
    }
    status = k == lines && in.at_end() ? 0 : 1;
  } catch (...) {
  }
  _exit(status);
}

// An input file that is a FIFO can keep the run waiting for ever, in open()
// (no writer) or in read() (a writer that says nothing more): a termination
// signal during the wait, or from before it, ends the run at once with
// status 143, as at the console prompts.
TEST(InFile, ATerminationSignalEndsTheWaitOfAFifo) {
  struct Case {
    const char* what;
    const char* written;  // held open by a writer; nullptr: no writer
    bool signal_first;
  };
  const Case cases[] = {
      {"no writer", nullptr, false},
      {"a silent writer, in the middle of a line", "line 1\nline", false},
      {"a silent writer, between lines", "line 1\n", false},
      {"no writer, signal from before the wait", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    ASSERT_EQ(mkfifo("in.fifo", 0600), 0);
    int writer = -1;
    if (c.written != nullptr) {
      // Read and write: opening never waits, and the FIFO keeps a writer.
      writer = open("in.fifo", O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(writer, 0);
      const std::string text(c.written);
      ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    const pid_t pid = fifo_reader(1000, c.signal_first);
    ASSERT_GT(pid, 0);
    if (!c.signal_first) {
      // Sent while the child waits.
      EXPECT_TRUE(qvtest::wait_until_asleep(pid, 5.0));
      kill(pid, SIGTERM);
    }
    EXPECT_EQ(qvtest::exit_status_within(pid, 5.0), rt::exit_sigterm);
    if (writer >= 0) close(writer);
  }
}

// A FIFO that is written whole and closed reads as a file does, across the
// blocks in which it arrives, whether the writer comes before or after the
// reader opens it.
TEST(InFile, AFifoWrittenWholeReadsAsAFile) {
  for (const bool writer_first : {false, true}) {
    SCOPED_TRACE(writer_first ? "writer first" : "reader first");
    qvtest::ScratchDir dir;
    ASSERT_EQ(mkfifo("in.fifo", 0600), 0);
    std::string text;
    for (int k = 1; k <= 3000; ++k) text += "line " + std::to_string(k) + "\n";
    ASSERT_GT(text.size(), 4 * 4096U);
    pid_t pid = writer_first ? -1 : fifo_reader(3000, false);
    bool written = false;
    std::thread writer([&] {
      const int fd = open(dir.file("in.fifo").c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
      if (fd < 0) return;
      written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      close(fd);
    });
    if (writer_first) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pid = fifo_reader(3000, false);
    }
    const int status = qvtest::exit_status_within(pid, 10.0);
    const int release = open("in.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a writer still waiting for a reader
    writer.join();
    if (release >= 0) close(release);
    EXPECT_TRUE(written);
    EXPECT_EQ(status, 0);
  }
}

TEST(OutFile, ReplaceOverwritesAndAppendAppends) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("out.dat"), "old content\n");
  {
    rt::OutFile f;
    f.open("out.dat", rt::OpenMode::replace);
    f.write("first\n");
    f.commit();
  }
  EXPECT_EQ(qvtest::read_file(dir.file("out.dat")), "first\n");
  {
    rt::OutFile f;
    f.open("out.dat", rt::OpenMode::append);
    f.buffer() += "second\n";
    f.commit();
    f.close();
    EXPECT_FALSE(f.is_open());
    f.open("out.dat", rt::OpenMode::append);  // a closed file may be opened again
    // Neither committed nor closed: the destructor at the end of the block writes it.
    f.write("third\n");
  }
  EXPECT_EQ(qvtest::read_file(dir.file("out.dat")), "first\nsecond\nthird\n");
  rt::OutFile g;
  g.open("new.dat", rt::OpenMode::append);  // append creates a missing file
  g.close();
  EXPECT_TRUE(qvtest::file_exists(dir.file("new.dat")));
}

// A replaced file holds exactly its new content, however long the old one
// was and whichever way the file is left: close, flush_all, destructor, or
// closed with nothing written.
TEST(OutFile, ReplacedFileLosesAllOfALongerOldContent) {
  qvtest::ScratchDir dir;
  // The old file is longer than any new content, so a tail left over from it would show in the
  // comparison.
  const std::string old_content(300000, 'o');
  std::string long_new;
  for (int i = 0; i < 2000; ++i) long_new += std::string(59, static_cast<char>('a' + i % 26)) + "\n";  // 120000 bytes
  enum class End { close, flush_all, destructor };
  for (const std::string& content : {std::string("short\n"), long_new, std::string()}) {
    for (const End end : {End::close, End::flush_all, End::destructor}) {
      qvtest::write_file(dir.file("r.dat"), old_content);
      {
        rt::OutFile f;
        f.open("r.dat", rt::OpenMode::replace);
        // 60 bytes are one line of the long content, so each turn commits one record and the
        // 120000 bytes reach the disk in more than one part; the empty content never enters the
        // loop.
        for (std::size_t p = 0; p < content.size(); p += 60) {
          f.write(content.substr(p, 60));
          f.commit();
        }
        if (end == End::close) f.close();
        if (end == End::flush_all) {
          // The file is read here while the stream still exists and once more after its
          // destructor, which must not write the same text a second time.
          rt::OutFile::flush_all();
          EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), content) << content.size();
        }
      }
      EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), content) << content.size() << " " << static_cast<int>(end);
    }
  }
}

TEST(OutFile, BufferIsWrittenAtTheThresholdAndByFlushAll) {
  qvtest::ScratchDir dir;
  rt::OutFile a, b;
  a.open("a.dat", rt::OpenMode::replace);
  b.open("b.dat", rt::OpenMode::replace);
  a.write("small record\n");
  a.commit();
  EXPECT_EQ(qvtest::read_file(dir.file("a.dat")), "");  // still buffered
  // With the line end each record has 100 bytes, so 1000 of them make 100000, more than 64 KiB,
  // and the commits alone have to bring part of them to disk.
  const std::string record(99, 'x');
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    b.write(record + "\n");
    expected += record + "\n";
    b.commit();
  }
  const std::string on_disk = qvtest::read_file(dir.file("b.dat"));
  EXPECT_GE(on_disk.size(), 64U * 1024U);
  EXPECT_EQ(on_disk, expected.substr(0, on_disk.size()));
  // The part on disk ends with a whole record, so a reader of the file during a run does not meet
  // a broken line.
  EXPECT_EQ(on_disk.back(), '\n');
  rt::OutFile::flush_all();
  EXPECT_EQ(qvtest::read_file(dir.file("a.dat")), "small record\n");
  EXPECT_EQ(qvtest::read_file(dir.file("b.dat")), expected);
}

TEST(OutFile, OpenFailureNamesTheErrorAndTheFile) {
  qvtest::ScratchDir dir;
  rt::OutFile f;
  EXPECT_EQ(fatal_message([&] { f.open("nodir/x.dat", rt::OpenMode::replace); }),
            "cannot open file 'nodir/x.dat' for writing: No such file or directory");
  EXPECT_EQ(fatal_message([&] { f.open("nodir/x.dat", rt::OpenMode::append); }),
            "cannot open file 'nodir/x.dat' for appending: No such file or directory");
  EXPECT_FALSE(f.is_open());
}

TEST(OutFile, WriteFailureNamesTheErrorAndTheFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  rt::OutFile f;
  // /dev/full can be opened but refuses what is written to it, so the error appears only when the
  // buffer is flushed.
  f.open("/dev/full", rt::OpenMode::append);
  f.write("record\n");
  EXPECT_EQ(fatal_message([&] { f.flush(); }), "cannot write file '/dev/full': No space left on device");
}

// lstat looks at the name itself; stat would follow a symbolic link and report its regular target.
bool is_regular_file(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file replaced at close keeps its old content, whatever stands at its
// name, until the new one is complete, and then takes it whole; a link of
// its name is replaced, and what it linked to keeps its content.
TEST(OutFile, ReplaceAtCloseSwapsInTheCompleteFile) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += std::string(59, static_cast<char>('a' + i % 26)) + "\n";  // 120000 bytes
  enum class Before { nothing, longer_file, symlink, hard_link, stale_temporary_link };
  for (const Before before :
       {Before::nothing, Before::longer_file, Before::symlink, Before::hard_link, Before::stale_temporary_link}) {
    SCOPED_TRACE(static_cast<int>(before));
    qvtest::ScratchDir dir;
    const std::string old_content(300000, 'o');
    qvtest::write_file(dir.file("other.dat"), "other\n");
    if (before == Before::longer_file || before == Before::stale_temporary_link) {
      qvtest::write_file(dir.file("r.dat"), old_content);
    }
    int made = 0;
    if (before == Before::symlink) made = ::symlink("other.dat", "r.dat");
    if (before == Before::hard_link) made = ::link("other.dat", "r.dat");
    if (before == Before::stale_temporary_link) made = ::symlink("other.dat", "r.dat.tmp");
    ASSERT_EQ(made, 0);
    const bool existed = before != Before::nothing;
    // Through either kind of link r.dat shows the text of other.dat.
    const std::string old_seen = before == Before::symlink || before == Before::hard_link ? "other\n" : old_content;
    rt::OutFile f;
    f.open("r.dat", rt::OpenMode::replace_at_close);
    EXPECT_EQ(f.name(), "r.dat.tmp");
    for (std::size_t p = 0; p < content.size(); p += 60) {
      f.write(content.substr(p, 60));
      f.commit();
    }
    // Past the flush threshold: part of it is on disk, none of it under r.dat.
    EXPECT_GT(qvtest::read_file(dir.file("r.dat.tmp")).size(), 0U);
    if (existed) {
      EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), old_seen);
    } else {
      EXPECT_FALSE(qvtest::file_exists(dir.file("r.dat")));
    }
    f.close();
    EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), content);
    EXPECT_TRUE(is_regular_file(dir.file("r.dat")));
    EXPECT_FALSE(qvtest::file_exists(dir.file("r.dat.tmp")));
    // other.dat would change if the new text were written through a link, be it r.dat itself or a
    // stale r.dat.tmp pointing at it.
    EXPECT_EQ(qvtest::read_file(dir.file("other.dat")), "other\n");
  }
}

// Left unclosed, by the destructor (a fatal error on the way) or by
// flush_all (the end of the run by a signal), the temporary goes and the old
// content stays.  A folder in the file's place is a fatal error that names
// it, and the temporary goes too.
TEST(OutFile, ReplaceAtCloseLeftUnfinishedKeepsTheOldFile) {
  for (const bool by_flush_all : {false, true}) {
    qvtest::ScratchDir dir;
    qvtest::write_file(dir.file("r.dat"), "old\n");
    {
      rt::OutFile f;
      f.open("r.dat", rt::OpenMode::replace_at_close);
      // 70001 bytes are more than 64 KiB, so the file is abandoned after its buffer has grown past
      // that size, not while it holds a few bytes.
      f.write(std::string(70000, 'n') + "\n");
      f.commit();
      ASSERT_TRUE(qvtest::file_exists(dir.file("r.dat.tmp")));
      if (by_flush_all) {
        rt::OutFile::flush_all();
        EXPECT_FALSE(qvtest::file_exists(dir.file("r.dat.tmp")));
      }
    }
    EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), "old\n") << by_flush_all;
    EXPECT_FALSE(qvtest::file_exists(dir.file("r.dat.tmp")));
  }
  qvtest::ScratchDir dir;
  // A file cannot be renamed over a folder, so close fails at its last step, when the new text is
  // already written.
  ASSERT_EQ(::mkdir(dir.file("r.dat").c_str(), 0755), 0);
  rt::OutFile f;
  f.open("r.dat", rt::OpenMode::replace_at_close);
  f.write("new\n");
  EXPECT_EQ(fatal_message([&] { f.close(); }), "cannot replace file 'r.dat' by 'r.dat.tmp': Is a directory");
  // The failed close still ends the stream and removes the temporary, so the caller has nothing
  // left to undo.
  EXPECT_FALSE(f.is_open());
  EXPECT_FALSE(qvtest::file_exists(dir.file("r.dat.tmp")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("r.dat")));
}

TEST(SameFile, DeviceAndInodeOrEqualNames) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("a.dat"), "x");
  qvtest::write_file(dir.file("b.dat"), "x");
  ASSERT_EQ(link("a.dat", "hard.dat"), 0);
  EXPECT_TRUE(rt::same_file("a.dat", "./a.dat"));
  EXPECT_TRUE(rt::same_file("a.dat", dir.file("a.dat")));
  EXPECT_TRUE(rt::same_file("a.dat", "hard.dat"));
  EXPECT_FALSE(rt::same_file("a.dat", "b.dat"));
  EXPECT_FALSE(rt::same_file("a.dat", "missing.dat"));
  // Neither name can be looked up on disk, so only the spelling is left to compare; with ./ in
  // front of one of them it no longer matches.
  EXPECT_TRUE(rt::same_file("missing.dat", "missing.dat"));
  EXPECT_FALSE(rt::same_file("missing.dat", "./missing.dat"));
}

}  // namespace
