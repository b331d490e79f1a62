// fatal: ends the run with a message (raised as rt::Fatal, caught by main).
#include "runtime/fatal.hpp"

namespace rt {

void fatal(std::string_view message) { throw Fatal(std::string(message)); }

}  // namespace rt
