// What a call writes to standard output (the shared capture of the tests).
#pragma once

#include "support/testsupport.hpp"

namespace zodtest {

using qvtest::capture_stdout;

}  // namespace zodtest
