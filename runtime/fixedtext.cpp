// blank_padded_equal: compares two texts as if the shorter one were filled
// with blanks to the length of the longer.  Zero bytes are ordinary
// characters, so an unset text (all zero bytes) equals no blank-filled value.
#include "runtime/fixedtext.hpp"

namespace rt {

bool blank_padded_equal(std::string_view a, std::string_view b) noexcept {
  if (a.size() < b.size()) std::swap(a, b);
  // a is now the longer operand.
  if (a.compare(0, b.size(), b) != 0) return false;
  for (std::size_t i = b.size(); i < a.size(); ++i)
    if (a[i] != ' ') return false;
  return true;
}

}  // namespace rt
