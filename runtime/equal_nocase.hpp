// equal_nocase: whether the text a equals the upper-case word b when the
// letters a-z of a are read as upper case (the replies and the special
// values NaN and Inf are taken in any letter case).
#pragma once

#include <string_view>

namespace rt {

constexpr char upper_ascii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equal_nocase(std::string_view a, std::string_view upper_b) noexcept {
  if (a.size() != upper_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper_ascii(a[i]) != upper_b[i]) return false;
  return true;
}

}  // namespace rt
