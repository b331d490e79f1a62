// method_code: names of the velocity-recovery methods.
#include "simulation/method_code.hpp"

namespace qv {

namespace {
// Entry 0 is a filler so that a code indexes its own name; the order must match the case numbers
// in method_min_nx.
constexpr std::string_view names[8] = {"", "LAN", "FEM", "SIGL", "LSQ", "EUL", "SIG", "ELSQ"};
}

std::string_view method_name(const int code) { return code >= 1 && code <= 7 ? names[code] : std::string_view(); }

int method_code(const rt::FixedText<4>& meth) {
  for (int code = 1; code <= 7; ++code)
    if (meth == names[code]) return code;
  return 0;
}

int method_min_nx(const int code) {
  switch (code) {
    // nx counts intervals, so 4 gives nx + 1 = 5 surface points.
    case 1: case 5: case 6: case 7: return 4;  // LAN, EUL, SIG, ELSQ
    case 3: return 3;                          // SIGL
    case 4: return 2;                          // LSQ
    // Code 0, method_code's no-match result, also lands here.
    default: return 1;
  }
}

bool moving_node_method(const rt::FixedText<4>& meth) {
  // EUL, SIG, ELSQ and an unset meth give false.
  return meth == "LAN" || meth == "FEM" || meth == "LSQ" || meth == "SIGL";
}

}  // namespace qv
