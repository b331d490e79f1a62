// free_disk_space against the standard library's view of the same file
// system, and the folder it names.
#include "runtime/free_disk_space.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/testsupport.hpp"

namespace {

namespace fs = std::filesystem;

// The space free to this process, as std::filesystem reports it; others
// write to the same disk meanwhile, so the two may differ by a little.
TEST(FreeDiskSpace, TheSpaceAvailableToTheProcess) {
  qvtest::ScratchDir dir;
  const std::string folder = fs::current_path().string();
  for (const std::string& name : {std::string("."), folder, folder + "/", folder + "/."}) {
    SCOPED_TRACE(name);
    const std::uintmax_t before = fs::space(folder).available;
    const rt::DiskSpace space = rt::free_disk_space(name);
    const std::uintmax_t after = fs::space(folder).available;
    constexpr std::uint64_t slack = 64U << 20;
    EXPECT_LE(space.bytes, std::max(before, after) + slack);
    EXPECT_GE(space.bytes + slack, std::min(before, after));
    EXPECT_EQ(space.source, "the free space of the file system of the folder '" + folder + "'");
  }
}

TEST(FreeDiskSpace, AFolderThatCannotBeAskedSetsNoLimit) {
  qvtest::ScratchDir dir;
  const rt::DiskSpace space = rt::free_disk_space(dir.file("missing"));
  EXPECT_EQ(space.bytes, UINT64_MAX);
  EXPECT_NE(space.source.find("missing"), std::string::npos);
}

}  // namespace
