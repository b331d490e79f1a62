// The operator pause on a terminal and with standard input from a pipe, and
// the termination signal outside a pause.  Each case runs in a forked child.
#include "runtime/pause.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "support/testsupport.hpp"

namespace {

constexpr int resumed_status = 42;

// The body of a child that pauses once: exits resumed_status when the pause
// returns, the StopRun status when the operator ends the run.
[[noreturn]] void pausing_child() {
  alarm(30);  // a pause that never returns fails the test instead of hanging it
  try {
    rt::pause_for_operator();
    rt::console().write(" AFTER THE PAUSE\n");
    rt::console().flush();
    _exit(resumed_status);
  } catch (const rt::StopRun& s) {
    _exit(s.status);
  } catch (...) {
    _exit(99);
  }
}

// Reads from fd until `what` has appeared after position `from` (or the
// deadline passes / EOF).
bool read_until(int fd, std::string& seen, std::string_view what, double seconds = 20.0, std::size_t from = 0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (seen.find(what, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

void read_rest(int fd, std::string& seen) {
  char buf[512];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    seen.append(buf, static_cast<std::size_t>(n));
  }
}

int wait_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

using qvtest::count_of;

// Runs body in a forked child with the termination handler installed;
// returns the child's exit status (0 when body returns).
int status_of_child(const std::function<void()>& body) {
  rt::OutFile::flush_all();
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);
    rt::install_termination_handler();
    body();
    _exit(0);
  }
  return pid < 0 ? -1 : wait_status(pid);
}

struct TerminalCase {
  const char* reply;  // nullptr: end of input
  int status;
};

TEST(Pause, OnATerminalTheReplyDecides) {
  const TerminalCase cases[] = {
      {"\n", resumed_status},   {"cont\n", resumed_status}, {"CONTINUE\n", resumed_status},
      {"Co\n", resumed_status}, {"x\n", 0},                 {"continues\n", 0},
      {"stop\n", 0},            {nullptr, 0},
  };
  for (const TerminalCase& c : cases) {
    rt::OutFile::flush_all();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rt::install_termination_handler();
      pausing_child();
    }
    std::string seen;
    ASSERT_TRUE(read_until(master, seen, "PAUSE")) << seen;
    // The prompt is out; the child waits for its reply.
    ASSERT_TRUE(read_until(master, seen, "resume")) << seen;
    const std::string reply = c.reply != nullptr ? c.reply : "\x04";  // ^D: end of input
    ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    const int status = wait_status(pid);
    read_rest(master, seen);
    close(master);
    EXPECT_EQ(status, c.status) << (c.reply ? c.reply : "EOF") << "\n" << seen;
    EXPECT_EQ(count_of(seen, "SIGTERM"), 0U) << seen;
    EXPECT_EQ(seen.find("AFTER THE PAUSE") != std::string::npos, c.status == resumed_status) << seen;
  }
}

TEST(Pause, OnATerminalSigtermEndsTheRunWithFilesFlushed) {
  qvtest::ScratchDir dir;
  rt::OutFile::flush_all();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rt::install_termination_handler();
    rt::OutFile f;
    f.open("result.dat", rt::OpenMode::replace);
    f.write("buffered record\n");
    f.commit();
    pausing_child();
  }
  std::string seen;
  ASSERT_TRUE(read_until(master, seen, "resume")) << seen;
  kill(pid, SIGTERM);
  const int status = wait_status(pid);
  close(master);
  EXPECT_EQ(status, rt::exit_sigterm) << seen;
  EXPECT_EQ(qvtest::read_file(dir.file("result.dat")), "buffered record\n");
}

// Runs a pausing child with standard input from `stdin_source` (a pipe when
// empty) and standard output to a pipe; sends SIGTERM once the notice says so.
void pause_resumed_by_sigterm(const char* stdin_source) {
  rt::OutFile::flush_all();
  int out[2], in[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(in), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (stdin_source != nullptr) {
      const int fd = open(stdin_source, O_RDONLY);
      dup2(fd, 0);
    } else {
      dup2(in[0], 0);
    }
    dup2(out[1], 1);
    close(out[0]);
    close(in[1]);
    rt::install_termination_handler();
    pausing_child();
  }
  close(out[1]);
  close(in[0]);
  std::string seen;
  ASSERT_TRUE(read_until(out[0], seen, "SIGTERM")) << seen;
  ASSERT_TRUE(read_until(out[0], seen, "\n", 1.0, seen.find("SIGTERM"))) << seen;
  kill(pid, SIGTERM);
  read_rest(out[0], seen);
  const int status = wait_status(pid);
  close(out[0]);
  close(in[1]);
  EXPECT_EQ(status, resumed_status) << seen;
  EXPECT_EQ(count_of(seen, "SIGTERM"), 1U) << seen;
  EXPECT_NE(seen.find(std::to_string(pid)), std::string::npos) << seen;
  EXPECT_NE(seen.find("AFTER THE PAUSE"), std::string::npos) << seen;
}

TEST(Pause, FromAPipeSigtermResumes) { pause_resumed_by_sigterm(nullptr); }
TEST(Pause, FromDevNullSigtermResumes) { pause_resumed_by_sigterm("/dev/null"); }

// The shared runner of the tests answers each request for SIGTERM as soon
// as it appears.
TEST(Pause, TwoPausesEachTakeTheirOwnSignal) {
  const qvtest::RunResult r = qvtest::run_answering_pauses(
      [] {
        rt::install_termination_handler();
        rt::pause_for_operator();
        pausing_child();
        return 99;
      },
      30.0);
  EXPECT_EQ(r.exit_status, resumed_status) << r.out;
  EXPECT_EQ(r.pauses, 2) << r.out;
  EXPECT_EQ(count_of(r.out, "SIGTERM"), 2U) << r.out;
  EXPECT_NE(r.out.find("AFTER THE PAUSE"), std::string::npos) << r.out;
}

// With the answer set to resume, a pause neither reads standard input (a
// pipe that never delivers) nor waits for a signal; a signal from before the
// pause still ends the run.
TEST(Pause, SetToResumeReturnsAtOnce) {
  struct Case {
    bool signal_first;
    int status;
    std::size_t resumed;
  };
  for (const Case c : {Case{false, resumed_status, 2}, Case{true, rt::exit_sigterm, 0}}) {
    rt::OutFile::flush_all();
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(out[0]);
      rt::install_termination_handler();
      rt::set_pause_answer(rt::PauseAnswer::resume);
      alarm(30);  // a pause that waits fails the case instead of hanging it
      if (c.signal_first) raise(SIGTERM);
      rt::pause_for_operator();
      pausing_child();
    }
    close(out[1]);
    close(in[0]);
    std::string seen;
    read_rest(out[0], seen);
    close(out[0]);
    close(in[1]);
    EXPECT_EQ(wait_status(pid), c.status) << seen;
    EXPECT_EQ(count_of(seen, " Resumed.\n"), c.resumed) << seen;
    EXPECT_EQ(count_of(seen, "SIGTERM"), 0U) << seen;
    EXPECT_EQ(seen.find("AFTER THE PAUSE") != std::string::npos, !c.signal_first) << seen;
  }
}

// A signal that came before the pause asks to end the run; it must not be
// taken as the answer to the pause.
TEST(Pause, SignalFromBeforeThePauseEndsTheRun) {
  qvtest::ScratchDir dir;
  const qvtest::RunResult r = qvtest::run_answering_pauses(
      [] {
        alarm(30);
        rt::install_termination_handler();
        rt::OutFile f;
        f.open("result.dat", rt::OpenMode::replace);
        f.write("buffered record\n");
        raise(SIGTERM);
        rt::pause_for_operator();
        return resumed_status;
      },
      30.0);
  EXPECT_EQ(r.exit_status, rt::exit_sigterm);
  EXPECT_EQ(r.pauses, 0) << r.out;
  EXPECT_EQ(count_of(r.out, "SIGTERM"), 0U) << r.out;
  EXPECT_EQ(qvtest::read_file(dir.file("result.dat")), "buffered record\n");
}

// The console dialogue reads standard input a byte at a time: the replies
// it reads leave the rest of the input where it was, and a byte read ahead
// to see whether input is left is not lost.
TEST(ConsoleInput, TakesNothingPastTheReplies) {
  const qvtest::RunResult r = qvtest::run_answering_pauses(
      [] {
        alarm(30);
        rt::install_termination_handler();
        rt::InFile in = rt::InFile::standard_input();
        std::string_view line;
        if (!in.next_line(line) || line != "run") return 1;
        if (in.at_end()) return 2;
        if (!in.next_line(line) || line != "5") return 3;
        char rest[16] = {};
        if (read(0, rest, sizeof rest - 1) != 5 || std::string(rest) != "rest\n") return 4;
        if (!in.at_end() || in.next_line(line)) return 5;
        return resumed_status;
      },
      30.0, -1, {"run\n5\nrest\n"});
  EXPECT_EQ(r.exit_status, resumed_status) << r.err;
}

// A reply may never come: a termination signal while the console waits for
// one, or one that arrived before, ends the run at once with status 143, the
// open files flushed.
TEST(ConsoleInput, SigtermEndsTheWaitForAReplyAtOnce) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "signal before the read" : "signal during the wait");
    qvtest::ScratchDir dir;
    const qvtest::RunResult r = qvtest::run_answering_pauses(
        [before] {
          alarm(30);
          rt::install_termination_handler();
          rt::OutFile f;
          f.open("result.dat", rt::OpenMode::replace);
          f.write("buffered record\n");
          if (before) raise(SIGTERM);
          rt::console().write(" WAITING FOR A REPLY\n");
          rt::InFile in = rt::InFile::standard_input();
          std::string_view line;
          in.next_line(line);
          return resumed_status;
        },
        30.0, -1, {"", true, before ? "never printed" : "WAITING FOR A REPLY"});
    EXPECT_EQ(r.exit_status, rt::exit_sigterm);
    EXPECT_EQ(r.pauses, before ? 0 : 1);
    EXPECT_EQ(qvtest::read_file(dir.file("result.dat")), "buffered record\n");
  }
}

// SIGTERM while records are being written in steps of 1000 records: the run
// ends at the end of the step with exit status 143 and every record on disk
// whole.
TEST(Termination, OutsideAPauseFlushesWholeRecordsThenExits143) {
  qvtest::ScratchDir dir;
  rt::OutFile::flush_all();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    alarm(30);
    rt::install_termination_handler();
    rt::OutFile f;
    f.open("series.dat", rt::OpenMode::replace);
    for (long n = 1;; ++n) {
      std::string& b = f.buffer();
      b += "record ";
      b += std::to_string(n);
      b += " of a result series that is long enough to cross buffer boundaries\n";
      f.commit();
      if (n % 1000 == 0) rt::check_termination();  // the end of a step
      if (n == 20000) {
        const char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(98);
      }
    }
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_status(pid), rt::exit_sigterm);
  const std::string content = qvtest::read_file(dir.file("series.dat"));
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(content.back(), '\n');
  // Every line whole and in sequence.
  long expected = 1;
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::size_t end = content.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    const std::string line = content.substr(pos, end - pos);
    ASSERT_EQ(line, "record " + std::to_string(expected) +
                        " of a result series that is long enough to cross buffer boundaries");
    ++expected;
    pos = end + 1;
  }
  EXPECT_GT(expected, 20000);
  EXPECT_EQ((expected - 1) % 1000, 0) << expected - 1;
}

// Signals raised by the writer itself at chosen records of steps of 100
// records: the first ends the run at the end of its step, a second at the
// record it came during.  SIGINT shares the count of SIGTERM, and the exit
// status is 128 plus the number of the signal that ended the run.
TEST(Termination, FirstSignalAtTheStepEndSecondAtTheNextRecord) {
  struct Case {
    const char* what;
    long first, second;           // records during which a signal comes (0: none)
    int first_signal, second_signal;
    long records;                 // on disk when the run has ended
    int status;
  };
  const Case cases[] = {
      {"one signal", 250, 0, SIGTERM, 0, 300, rt::exit_sigterm},
      {"one signal in the last record of a step", 300, 0, SIGTERM, 0, 300, rt::exit_sigterm},
      {"a second signal later in the step", 250, 270, SIGTERM, SIGTERM, 270, rt::exit_sigterm},
      {"two signals in one record", 250, 250, SIGTERM, SIGTERM, 250, rt::exit_sigterm},
      {"one SIGINT", 250, 0, SIGINT, 0, 300, rt::exit_sigint},
      {"SIGTERM, then SIGINT", 250, 270, SIGTERM, SIGINT, 270, rt::exit_sigint},
      {"SIGINT, then SIGTERM", 250, 270, SIGINT, SIGTERM, 270, rt::exit_sigterm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    const int status = status_of_child([&c] {
      rt::OutFile f;
      f.open("series.dat", rt::OpenMode::replace);
      for (long n = 1; n <= 1000; ++n) {
        f.buffer() += "record " + std::to_string(n) + "\n";
        if (n == c.first) raise(c.first_signal);
        if (n == c.second) raise(c.second_signal);
        f.commit();
        if (n % 100 == 0) rt::check_termination();
      }
    });
    EXPECT_EQ(status, c.status);
    std::string want;
    for (long n = 1; n <= c.records; ++n) want += "record " + std::to_string(n) + "\n";
    EXPECT_EQ(qvtest::read_file(dir.file("series.dat")), want);
  }
}

// At the end of a step the files are flushed as at the end of a run: one
// that cannot take its records is a fatal error, not a quiet status 143.
TEST(Termination, AFileThatCannotBeWrittenAtTheStepEndIsFatal) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const int status = status_of_child([] {
    rt::OutFile f;
    f.open("/dev/full", rt::OpenMode::append);
    f.write("record\n");
    f.commit();
    raise(SIGTERM);
    try {
      rt::check_termination();
    } catch (const rt::Fatal& e) {
      _exit(std::string(e.what()) == "cannot write file '/dev/full': No space left on device" ? rt::exit_fatal : 97);
    }
  });
  EXPECT_EQ(status, rt::exit_fatal);
}

TEST(Termination, CheckTerminationActsOnARecordedSignal) {
  qvtest::ScratchDir dir;
  const int status = status_of_child([] {
    rt::OutFile f;
    f.open("r.dat", rt::OpenMode::replace);
    f.write("one\n");
    rt::check_termination();  // nothing recorded yet
    raise(SIGTERM);
    f.write("two\n");
    rt::check_termination();
  });
  EXPECT_EQ(status, rt::exit_sigterm);
  EXPECT_EQ(qvtest::read_file(dir.file("r.dat")), "one\ntwo\n");
}

// At a pause SIGINT ends the run at once, the files flushed as they stand:
// Ctrl-C while a terminal reply is awaited, and kill -INT while a pause
// without a terminal waits for SIGTERM, whose notice is as it always was.
// A SIGINT ignored from the start stays ignored: the pause still waits for
// SIGTERM and resumes.
TEST(Pause, SigintEndsThePauseUnlessIgnoredFromTheStart) {
  struct Case {
    const char* what;
    bool terminal, ignored;
    int status;
  };
  const Case cases[] = {
      {"Ctrl-C at a terminal", true, false, rt::exit_sigint},
      {"kill -INT, standard input a pipe", false, false, rt::exit_sigint},
      {"kill -INT, ignored from the start", false, true, resumed_status},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    rt::OutFile::flush_all();
    int master = -1, out[2] = {-1, -1};
    pid_t pid = -1;
    if (c.terminal) {
      pid = forkpty(&master, nullptr, nullptr, nullptr);
    } else {
      ASSERT_EQ(pipe(out), 0);
      pid = fork();
    }
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!c.terminal) {
        // Standard input a pipe that never delivers (its write end is held here).
        dup2(out[1], 1);
        close(out[0]);
        int in[2];
        if (pipe(in) != 0 || dup2(in[0], 0) != 0) _exit(98);
      }
      if (c.ignored) signal(SIGINT, SIG_IGN);
      rt::install_termination_handler();
      rt::OutFile f;
      f.open("result.dat", rt::OpenMode::replace);
      f.write("buffered record\n");
      f.commit();
      pausing_child();
    }
    const int from = c.terminal ? master : out[0];
    if (!c.terminal) close(out[1]);
    std::string seen;
    ASSERT_TRUE(read_until(from, seen, c.terminal ? "resume; " : ").\n")) << seen;
    if (c.terminal) {
      ASSERT_EQ(write(master, "\x03", 1), 1);  // the terminal's interrupt character
    } else {
      kill(pid, SIGINT);
      if (c.ignored) {
        ASSERT_TRUE(qvtest::wait_until_asleep(pid, 5.0));
        kill(pid, SIGTERM);
      }
    }
    const int status = qvtest::exit_status_within(pid, 10.0);
    if (!c.terminal) read_rest(from, seen);
    close(from);
    EXPECT_EQ(status, c.status) << seen;
    // A resumed child leaves by _exit, its buffer unwritten.
    if (c.status != resumed_status) {
      EXPECT_EQ(qvtest::read_file(dir.file("result.dat")), "buffered record\n");
    }
    EXPECT_EQ(seen.find("ended by the operator"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("AFTER THE PAUSE") != std::string::npos, c.status == resumed_status) << seen;
    if (!c.terminal) {
      const std::string p = std::to_string(pid);
      EXPECT_NE(seen.find(" PAUSE: the run is waiting for the operator.\n To resume, send SIGTERM to process " + p +
                          " (kill -TERM " + p + ").\n"),
                std::string::npos)
          << seen;
    }
  }
}

}  // namespace
