// free_disk_space: the room a run's result files have.
//
// The bytes that a process without special rights may still write on the
// file system that holds `folder` (statvfs: the blocks available to it, not
// those kept for the superuser), and the words a message names that space
// with: the folder as an absolute path.  A file system that reports nothing
// counts as unlimited (bytes = the largest 64-bit value).  The settings
// reader compares what the run will write with it before any result file is
// written; tests give a DiskSpace of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

struct DiskSpace {
  std::uint64_t bytes = UINT64_MAX;
  std::string source;  // which space it is, for messages
};

DiskSpace free_disk_space(std::string_view folder);

}  // namespace rt
