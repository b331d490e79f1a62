// Blank-padded fixed-length texts.
//
// A FixedText<N> holds exactly N characters.  Before anything is assigned it
// consists of N zero bytes, which equals no blank-filled literal.  Assigning a
// shorter value fills it with blanks, a longer one keeps its leftmost N
// characters.  Comparison fills the shorter operand with blanks and is
// case-sensitive.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Compares two texts with the shorter one filled with blanks.
bool blank_padded_equal(std::string_view a, std::string_view b) noexcept;

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t length = N;

  FixedText() noexcept { chars_.fill('\0'); }
  FixedText(std::string_view value) noexcept { assign(value); }  // NOLINT: implicit like the language it mirrors

  FixedText& operator=(std::string_view value) noexcept {
    assign(value);
    return *this;
  }

  void assign(std::string_view value) noexcept {
    std::size_t i = 0;
    for (; i < N && i < value.size(); ++i) chars_[i] = value[i];
    for (; i < N; ++i) chars_[i] = ' ';
  }

  // Back to the unset state of zero bytes.
  void clear() noexcept { chars_.fill('\0'); }

  // All N characters, trailing blanks and zero bytes included.
  std::string_view view() const noexcept { return {chars_.data(), N}; }
  // The text without its trailing blanks (zero bytes are kept).
  std::string_view trimmed() const noexcept {
    std::size_t n = N;
    while (n > 0 && chars_[n - 1] == ' ') --n;
    return {chars_.data(), n};
  }
  std::string str() const { return std::string(view()); }

  char& operator[](std::size_t i) noexcept { return chars_[i]; }
  char operator[](std::size_t i) const noexcept { return chars_[i]; }
  char* data() noexcept { return chars_.data(); }
  const char* data() const noexcept { return chars_.data(); }

  friend bool operator==(const FixedText& a, std::string_view b) noexcept {
    return blank_padded_equal(a.view(), b);
  }
  template <std::size_t M>
  friend bool operator==(const FixedText& a, const FixedText<M>& b) noexcept {
    return blank_padded_equal(a.view(), b.view());
  }

 private:
  std::array<char, N> chars_;
};

}  // namespace rt
