// method_code: the velocity-recovery method codes of the settings file.
//
// method_name(code) is the four-character name of code 1 ... 7 ("LAN", "FEM",
// "SIGL", "LSQ", "EUL", "SIG", "ELSQ"), empty for any other code.
// method_code(meth) is the code whose name meth equals (compared with the
// shorter text filled with blanks, case-sensitive), 0 when it matches none;
// an unset meth (four zero bytes) matches none.
#pragma once

#include <string_view>

#include "runtime/fixedtext.hpp"

namespace qv {

std::string_view method_name(int code);
int method_code(const rt::FixedText<4>& meth);

// The smallest nx with which the method can recover velocities (the spline
// windows need five surface points, the sigma method four, the least-squares
// method three); 1 for "FEM" and for no method.
int method_min_nx(int code);

// True for the methods whose surface nodes move with the fluid.
bool moving_node_method(const rt::FixedText<4>& meth);

}  // namespace qv
