// Captures what a call writes to standard output: the console buffer is
// flushed, file descriptor 1 is sent to a temporary file around the call,
// and the file's text is returned.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "runtime/files.hpp"

namespace qvtest {

template <class F>
std::string capture_stdout(F&& call) {
  rt::console().flush();
  std::fflush(stdout);
  char name[] = "/tmp/qv_capture_XXXXXX";
  const int fd = ::mkstemp(name);
  const int saved = ::dup(1);
  ::dup2(fd, 1);
  try {
    call();
  } catch (...) {
    rt::console().flush();
    ::dup2(saved, 1);
    ::close(saved);
    ::close(fd);
    ::unlink(name);
    throw;
  }
  rt::console().flush();
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fd);
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ::unlink(name);
  return text.str();
}

}  // namespace qvtest
