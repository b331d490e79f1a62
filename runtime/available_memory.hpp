// available_memory: the memory this process can have.
//
// The least of three limits: the memory the machine can give now
// ("MemAvailable" of /proc/meminfo: free memory and what the kernel can
// reclaim without swapping; where the system has no such figure, the
// physical memory), the process's address-space limit (RLIMIT_AS, soft
// limit) and the memory limit of its control group (cgroup v2 "memory.max",
// or v1 "memory.limit_in_bytes"; the group of the process and every group
// above it, since a limit on a parent group binds its children too).  A
// limit that is not set counts as none.  The settings reader compares the
// run's array needs with it before anything is allocated.
//
// meminfo_available is the first part on its own, for tests: the bytes of
// the "MemAvailable:" line of a /proc/meminfo text (its figure in kB), or
// nothing when the text holds no such line.
//
// cgroup_memory_limit is the control-group part on its own, for tests:
//   root         the mount point of the control-group file system
//                (normally "/sys/fs/cgroup"; v1 controllers lie in
//                subfolders named after them, so the memory one in
//                root + "/memory")
//   self_cgroup  the text of /proc/self/cgroup: lines
//                "hierarchy:controllers:path", "0::path" for v2
// It gives the least limit found, or nothing when no group sets one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct MemoryLimit {
  std::uint64_t bytes = 0;
  std::string_view source;  // which limit it is, for messages
};

MemoryLimit available_memory();

std::optional<std::uint64_t> meminfo_available(std::string_view meminfo);

std::optional<std::uint64_t> cgroup_memory_limit(const std::string& root, std::string_view self_cgroup);

}  // namespace rt
