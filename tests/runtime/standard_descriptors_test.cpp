// open_closed_standard_descriptors: each closed one of descriptors 0, 1, 2
// gets /dev/null, an open one is left as it is, and the next file opened
// takes none of them.  Each case runs in a forked child, which reports what
// it found in its exit status.
#include "runtime/standard_descriptors.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// In the child: closes the descriptors of `closed`, calls the routine, and
// returns 0 when every standard descriptor is as wanted, else the number of
// the first check that failed.
int check_in_child(const std::vector<int>& closed, const std::string& scratch_file) {
  struct stat null_st{}, before[3]{};
  if (::stat("/dev/null", &null_st) != 0) return 10;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fstat(fd, &before[fd]) != 0) return 11;
  }
  for (const int fd : closed) ::close(fd);
  if (!rt::open_closed_standard_descriptors()) return 12;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return 20 + fd;
    bool was_closed = false;
    for (const int c : closed) was_closed = was_closed || c == fd;
    if (was_closed) {
      if (!S_ISCHR(st.st_mode) || st.st_rdev != null_st.st_rdev) return 30 + fd;
      const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
      if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) return 40 + fd;
    } else if (!same_inode(st, before[fd])) {
      return 50 + fd;
    }
  }
  const int next = ::open(scratch_file.c_str(), O_WRONLY | O_CREAT, 0666);
  if (next <= 2) return 60;
  return 0;
}

TEST(StandardDescriptors, ClosedOnesGetDevNullAndNoFileTakesThem) {
  qvtest::ScratchDir dir;
  const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    std::string what = "closed:";
    for (const int fd : closed) {
      what += ' ';
      what += std::to_string(fd);
    }
    SCOPED_TRACE(what);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(check_in_child(closed, dir.file("next.dat")));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
