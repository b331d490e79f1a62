// free_disk_space: statvfs of the folder.
#include "runtime/free_disk_space.hpp"

#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

namespace rt {

DiskSpace free_disk_space(const std::string_view folder) {
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(std::filesystem::path(folder), ec);
  // Without an absolute path, the folder as given still serves both the query and the message.
  if (ec) where = std::filesystem::path(folder);
  where = where.lexically_normal();
  if (!where.has_filename() && where != where.root_path()) where = where.parent_path();  // "/a/b/." gives "/a/b/"
  DiskSpace space{UINT64_MAX, "the free space of the file system of the folder '" + where.string() + "'"};
  struct statvfs fs{};
  if (::statvfs(where.c_str(), &fs) != 0) return space;
  // f_bavail counts units of f_frsize; f_bsize stands in when that is zero. 1000 blocks of 4096
  // give 4096000 bytes.
  const std::uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  std::uint64_t bytes = 0;
  // A product beyond 64 bits leaves the initial UINT64_MAX, so it reads as unlimited, not wrapped
  // small.
  if (!__builtin_mul_overflow(static_cast<std::uint64_t>(fs.f_bavail), block, &bytes)) space.bytes = bytes;
  return space;
}

}  // namespace rt
