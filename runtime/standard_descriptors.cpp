// open_closed_standard_descriptors: /dev/null in place of a closed standard
// descriptor.
#include "runtime/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt {

bool open_closed_standard_descriptors() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() gives fd itself.
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got < 0 || (got != fd && ::dup2(got, fd) != fd)) {
      char msg[160];
      const int n = std::snprintf(msg, sizeof msg, "cannot open '/dev/null' for the closed standard descriptor %d: %s\n",
                                  fd, std::strerror(errno));
      if (n > 0) [[maybe_unused]] const ssize_t w = ::write(STDERR_FILENO, msg, std::min<std::size_t>(n, sizeof msg - 1));
      return false;
    }
    if (got != fd) ::close(got);
  }
  return true;
}

}  // namespace rt
