// Fixed-length texts: blank filling, blank-padded comparison, the unset state.
#include "runtime/fixedtext.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

// Checks texts of fixed length that compare as if the shorter one were filled with blanks, so LAN
// equals LAN with any number of blanks after it. A FixedText<N> holds exactly N characters:
// assignment fills with blanks or cuts, while the default and cleared states hold zero bytes.
// Since a zero byte is not a blank, an unset text equals no blank-filled one, not even an empty
// literal.
TEST(BlankPaddedEqual, ShorterOperandIsFilledWithBlanks) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"LAN", "LAN", true},
      {"LAN", "LAN   ", true},
      {"LAN   ", "LAN", true},
      {"", "    ", true},
      {"", "", true},
      {"LAN", "LANX", false},
      {"LAN", "LA", false},
      {"lan", "LAN", false},         // case-sensitive
      {" LAN", "LAN", false},        // leading blanks count
      {"SIG", "SIGL", false},
      {"AB\0"sv, "AB", false},       // a zero byte is not a blank
      {"\0\0\0"sv, "", false},
      {"\0\0\0"sv, "   ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::blank_padded_equal(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(rt::blank_padded_equal(c.b, c.a), c.equal) << "swapped";
  }
}

TEST(FixedText, UnsetTextEqualsNoBlankFilledLiteral) {
  rt::FixedText<4> t;
  EXPECT_EQ(t.view(), "\0\0\0\0"sv);
  EXPECT_FALSE(t == "");
  EXPECT_FALSE(t == "    ");
  EXPECT_FALSE(t == "Y");
  t = "Y";
  EXPECT_TRUE(t == "Y");
  t.clear();
  EXPECT_FALSE(t == "Y");
  EXPECT_FALSE(t == "");
}

TEST(FixedText, AssignmentFillsOrCuts) {
  rt::FixedText<4> t("AB");
  EXPECT_EQ(t.view(), "AB  ");
  EXPECT_EQ(t.trimmed(), "AB");
  EXPECT_TRUE(t == "AB");
  EXPECT_TRUE(t == "AB      ");
  t = "ABCDEF";
  EXPECT_EQ(t.view(), "ABCD");
  // ABCD is compared against all six characters, so the cut text no longer equals what was
  // assigned.
  EXPECT_FALSE(t == "ABCDEF");
}

TEST(FixedText, TextsOfDifferentLengthsCompare) {
  const rt::FixedText<3> a("FEM");
  const rt::FixedText<8> b("FEM");
  const rt::FixedText<8> c("fem");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(b == a);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == rt::FixedText<8>());
}

}  // namespace
