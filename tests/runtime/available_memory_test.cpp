// available_memory: the control-group limit on a folder tree of its own, and
// the limits of the process itself.
#include "runtime/available_memory.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// Checks how the memory a run may use is found: the least control-group limit along the process's
// own group path, and the limits on the process itself. Each GroupCase describes a small folder
// tree and the text that names the process's groups; the loop builds the tree in a scratch folder
// and passes both on, so the machine's real groups play no part. The address-space test lowers the
// limit in a forked child, which sends its figure back through a pipe.
struct GroupCase {
  const char* what;
  std::map<std::string, std::string> files;  // path below the root, contents
  const char* self_cgroup;
  std::optional<std::uint64_t> limit;
};

TEST(CgroupMemoryLimit, LeastLimitOfTheGroupAndItsAncestors) {
  // In the v1 case the group /pa/x has 9223372036854771712 but its parent pa has 2000000000, so
  // the parent's value wins.
  const std::vector<GroupCase> cases = {
      {"v2, the group's own limit",
       {{"a/memory.max", "max\n"}, {"a/b/memory.max", "1073741824\n"}},
       "0::/a/b\n",
       1073741824ULL},
      {"v2, a parent's limit binds",
       {{"a/memory.max", "5000\n"}, {"a/b/memory.max", "max\n"}},
       "0::/a/b\n",
       5000ULL},
      {"v2, no limit anywhere", {{"a/memory.max", "max\n"}, {"a/b/memory.max", "max\n"}}, "0::/a/b\n", std::nullopt},
      {"v1 memory controller beside a v2 entry",
       {{"memory/pa/memory.limit_in_bytes", "2000000000\n"},
        {"memory/pa/x/memory.limit_in_bytes", "9223372036854771712\n"},
        {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       "4:memory:/pa/x\n1:cpu:/\n0::/\n",
       2000000000ULL},
      {"v1 controller in a list", {{"memory/g/memory.limit_in_bytes", "777\n"}}, "3:cpu,memory,pids:/g\n", 777ULL},
      {"no entries: the root groups", {{"memory.max", "123\n"}}, "", 123ULL},
      {"the least of v1 and v2",
       {{"s/memory.max", "900\n"}, {"memory/s/memory.limit_in_bytes", "800\n"}},
       "2:memory:/s\n0::/s\n",
       800ULL},
      {"a file that holds no number", {{"a/memory.max", "12ab\n"}, {"a/b/memory.max", ""}}, "0::/a/b\n",
       std::nullopt},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    for (const auto& [path, text] : c.files) {
      fs::create_directories(fs::path(dir.file(path)).parent_path());
      qvtest::write_file(dir.file(path), text);
    }
    EXPECT_EQ(rt::cgroup_memory_limit(dir.path(), c.self_cgroup), c.limit);
  }
}

TEST(MeminfoAvailable, TheFigureOfItsLineInKilobytes) {
  const std::string head = "MemTotal:       24680632 kB\nMemFree:         1234567 kB\n";
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint64_t> bytes;
  };
  const std::vector<Case> cases = {
      {"a Linux text", head + "MemAvailable:   22900000 kB\nBuffers:          100 kB\n", 22900000ULL * 1024},
      {"the last line, no line end", head + "MemAvailable: 7 kB", 7168ULL},
      {"zero", "MemAvailable:        0 kB\n", 0ULL},
      {"no such line (kernels before 3.14)", head + "Buffers:          100 kB\n", std::nullopt},
      {"only inside another name", "XMemAvailable:   5 kB\n", std::nullopt},
      {"no figure", "MemAvailable:      kB\n", std::nullopt},
      {"another unit", "MemAvailable:   5 MB\n", std::nullopt},
      {"beyond 64 bits once in bytes", "MemAvailable: 18446744073709551615 kB\n", UINT64_MAX},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::meminfo_available(c.text), c.bytes);
  }
}

// The figure of a meminfo line, read independently of the code under test.
std::optional<std::uint64_t> meminfo_figure(const char* key) {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return std::nullopt;
  char name[64];
  unsigned long long kb = 0;
  std::optional<std::uint64_t> found;
  while (std::fscanf(f, "%63s %llu kB", name, &kb) == 2) {
    if (std::string(name) == key) found = kb * 1024ULL;
  }
  std::fclose(f);
  return found;
}

// The machine can give less than it has: the limit follows what is
// available at the call, not the physical memory (a run needing 24.0 GB
// passed on a machine of 25.3 GB with 22.9 GB available).  The figure moves
// between reads, so it is compared with readings on both sides of the call,
// with a margin of 1 % of the total.
TEST(AvailableMemory, NoMoreThanTheMachineCanGiveNow) {
  const std::optional<std::uint64_t> total = meminfo_figure("MemTotal:");
  const std::optional<std::uint64_t> before = meminfo_figure("MemAvailable:");
  if (!total || !before) GTEST_SKIP() << "no MemAvailable in /proc/meminfo";
  const rt::MemoryLimit m = rt::available_memory();
  const std::optional<std::uint64_t> after = meminfo_figure("MemAvailable:");
  ASSERT_TRUE(after);
  EXPECT_LE(m.bytes, std::max(*before, *after) + *total / 100) << m.source;
  if (m.source.find("MemAvailable") == std::string_view::npos) {
    // Another limit binds: one of the other two, never the physical memory.
    EXPECT_TRUE(m.source.find("RLIMIT_AS") != std::string_view::npos ||
                m.source.find("control group") != std::string_view::npos)
        << m.source;
  }
}

TEST(AvailableMemory, NoMoreThanThePhysicalMemory) {
  const rt::MemoryLimit m = rt::available_memory();
  const std::uint64_t physical =
      static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
  EXPECT_GT(m.bytes, 0U);
  EXPECT_LE(m.bytes, physical);
  EXPECT_FALSE(m.source.empty());
}

TEST(AvailableMemory, AddressSpaceLimitBinds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit below the physical memory";
#else
  const std::uint64_t physical =
      static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
  const std::uint64_t limit = rt::available_memory().bytes / 2;
  ASSERT_LT(limit, physical);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Only the soft limit is lowered: a hard limit (the suite run under
    // "ulimit -v") may not be raised, and stays as it is.
    rlimit as{};
    if (getrlimit(RLIMIT_AS, &as) != 0) _exit(2);
    as.rlim_cur = limit;
    if (setrlimit(RLIMIT_AS, &as) != 0) _exit(2);
    const rt::MemoryLimit m = rt::available_memory();
    const bool named = m.source.find("RLIMIT_AS") != std::string_view::npos;
    const bool ok = write(out[1], &m.bytes, sizeof m.bytes) == sizeof m.bytes;
    _exit(ok && named ? 0 : 1);
  }
  close(out[1]);
  std::uint64_t seen = 0;
  EXPECT_EQ(read(out[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(seen, limit);
#endif
}

}  // namespace
