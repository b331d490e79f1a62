// Free-format records: the output layout (hand-computed records) and the
// input rules, errors included.
#include "runtime/listio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/fatal.hpp"
#include "support/testsupport.hpp"

namespace {

// Checks list-directed text records in both directions. Output tests collect what the writer
// produces in a string, and literal records pin the field layouts; the line-breaking tests then
// build their expectations from real_field and int_field, which run the writer themselves and so
// rest on those literal checks. Input tests turn a string or a scratch file into an InFile, read
// it through a ListReader into typed variables and compare the results. Several of them reuse one
// reader, so their reads must stay in the order of the records. Failing reads pass through
// read_error, which turns the fatal message into a string.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A double field as the writer lays it out, for building expected records.
std::string real_field(double x) {
  std::string s;
  rt::ListWriter(s).put(x).end();
  // Drops the leading blank and the closing newline: a one-value record of 26 characters leaves
  // the 24-column field. This works for a single item that stays on one line.
  return s.substr(1, s.size() - 2);
}

// Trims like real_field, so a 14-character record leaves 12 columns.
std::string int_field(int v) {
  std::string s;
  rt::ListWriter(s).put(v).end();
  return s.substr(1, s.size() - 2);
}

// The text follows the leading blank directly. The three blanks before the 1 belong to the
// 24-column number field, not to a separator between items.
TEST(ListOutput, TextThenFixedPointValue) {
  std::string s;
  rt::list_to(s, "WATER DEPTH", 1.0);
  EXPECT_EQ(s, " WATER DEPTH   1.00000000000000     \n");
}

TEST(ListOutput, IntegersInTwelveColumns) {
  EXPECT_EQ(int_field(42), blanks(10) + "42");
  EXPECT_EQ(int_field(0), blanks(11) + "0");
  // The smallest int needs 11 characters, so a single blank is left to keep it apart from a
  // preceding item.
  EXPECT_EQ(int_field(std::numeric_limits<int>::min()), " -2147483648");
  EXPECT_EQ(int_field(std::numeric_limits<int>::max()), "  2147483647");
}

// One value with its literal expected field, blanks included, since the padding is part of what is
// checked.
struct RealCase {
  double value;
  const char* field;  // 24 columns
};

// A fixed-point number ends at column 19 and leaves five blanks where an exponent such as E-002
// would stand. The decimal point moves to keep 15 significant digits: 12345.678 gets ten decimals,
// 0.1 gets fifteen. Zero is fixed point with 14 decimals and keeps its sign.
TEST(ListOutput, DoublesInTwentyFourColumns) {
  const double inf = std::numeric_limits<double>::infinity();
  const RealCase cases[] = {
      {1.0, "   1.00000000000000     "},
      {3.14159265358979, "   3.14159265358979     "},
      {2.0 / 3.0, "  0.666666666666667     "},
      {-0.123456789012345, " -0.123456789012345     "},
      {12345.678, "   12345.6780000000     "},
      {0.1, "  0.100000000000000     "},
      // Rounds up to 0.1 at 15 digits, so fixed point.
      {0.09999999999999999, "  0.100000000000000     "},
      {0.0999999999999, "   9.99999999999000E-002"},
      {123456789012345.0, "   123456789012345.     "},
      {-123456789012345.0, "  -123456789012345.     "},
      // Rounds up to 1e15 at 15 digits, so scientific.
      {999999999999999.9, "   1.00000000000000E+015"},
      {1e15, "   1.00000000000000E+015"},
      {1e-3, "   1.00000000000000E-003"},
      {-2.5e300, "  -2.50000000000000E+300"},
      {5e-324, "   4.94065645841247E-324"},
      {1.7976931348623157e308, "   1.79769313486232E+308"},
      {0.0, "   0.00000000000000     "},
      {-0.0, "  -0.00000000000000     "},
      {std::numeric_limits<double>::quiet_NaN(), "                     NaN"},
      {inf, "                Infinity"},
      {-inf, "               -Infinity"},
  };
  for (const RealCase& c : cases) EXPECT_EQ(real_field(c.value), c.field) << c.value;
}

// Against printf's independent rounding: each field is 24 columns, holds the
// value rounded to 15 significant digits, and is fixed point exactly when
// 0.1 <= |rounded| < 1e15.
TEST(ListOutput, RandomDoublesHoldTheValueRoundedToFifteenDigits) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 gen(12345);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  std::uniform_int_distribution<int> expo(-30, 30);
  for (int i = 0; i < 20000; ++i) {
    const double x = mant(gen) * std::pow(10.0, expo(gen));
    const std::string f = real_field(x);
    ASSERT_EQ(f.size(), 24U);
    char ref[64];
    // One digit before the point and 14 after it make the 15 significant digits of the field.
    std::snprintf(ref, sizeof ref, "%.14e", x);
    // The layout is judged on the rounded value, not on x: 0.09999999999999999 rounds to 0.1 and
    // is therefore expected in fixed point.
    const double rounded = std::strtod(ref, nullptr);
    const bool fixed = std::fabs(rounded) >= 0.1 && std::fabs(rounded) < 1e15;
    // For a scientific field the tail is compared with itself, so this line constrains fixed-point
    // fields alone; the next two cover both layouts.
    EXPECT_EQ(f.substr(19), fixed ? "     " : f.substr(19)) << x;
    EXPECT_EQ(f.find('E') == std::string::npos, fixed) << x << " " << f;
    EXPECT_EQ(std::strtod(f.c_str(), nullptr), rounded) << x << " " << f;
  }
}

// Values whose digits beyond the 15th lie at or near one half, values next
// to the powers of ten where the layout changes, and subnormals.
TEST(ListOutput, HardRoundingCasesMatchPrintf) {
  std::vector<double> values;
  // The exponents run from the subnormals up to the last power of ten a double can hold. Near the
  // top some products overflow to infinity, such as 9.999999999999995 times 1e308, and are skipped
  // in the checking loop.
  for (int e = -320; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), 0.1 * p, 1.000000000000005 * p,
                     1.000000000000015 * p, 9.999999999999995 * p, 9.9999999999999949 * p, 2.5000000000000005 * p,
                     1.23456789012345e0 * p})
      values.push_back(v);
  }
  // Exact ties at the 15th digit go to the even digit, as printf does.
  for (double v : {100000000000000.5, 123456789012344.5, 123456789012345.5, 99999999999999.25, 0.5, 2.5e-8})
    values.push_back(v);
  for (long k = 1; k < 20000; ++k) {
    values.push_back(static_cast<double>(k) * 0.1);
    values.push_back(static_cast<double>(k) / 3.0);
    // Steps of 0.05 above 1e14 move through the fraction after the 15th digit, so they pass close
    // to one half again and again.
    values.push_back(1e14 + static_cast<double>(k) * 0.05);
    // The multiplier stays far below 2 to the 52nd, so each product is an exact subnormal.
    values.push_back(std::numeric_limits<double>::denorm_min() * static_cast<double>(k * 7919));
  }
  for (double x : values) {
    for (double v : {x, -x}) {
      // Zero has to be left out because the writer shows it in fixed point, while the range test
      // below would call it scientific.
      if (!std::isfinite(v) || v == 0.0) continue;
      const std::string f = real_field(v);
      char ref[64];
      std::snprintf(ref, sizeof ref, "%.14e", v);
      const double rounded = std::strtod(ref, nullptr);
      const bool fixed = std::fabs(rounded) >= 0.1 && std::fabs(rounded) < 1e15;
      ASSERT_EQ(f.find('E') == std::string::npos, fixed) << ref << " " << f;
      ASSERT_EQ(std::strtod(f.c_str(), nullptr), rounded) << ref << " " << f;
      if (!fixed) {
        // Same digits and exponent as printf, in three-digit exponent form.
        std::string mant(ref, std::strchr(ref, 'e'));
        // Parsing starts after the 'e' and takes the sign along: "e-05" gives -5, which is rebuilt
        // below as E-005.
        const int e = std::atoi(std::strchr(ref, 'e') + 1);
        char expect[64];
        // Right-aligning in 24 columns leaves three blanks before a positive number and two before
        // a negative one.
        std::snprintf(expect, sizeof expect, "%24s", (mant + (e < 0 ? "E-" : "E+") +
                                                      (std::abs(e) < 100 ? "0" : "") + (std::abs(e) < 10 ? "0" : "") +
                                                      std::to_string(std::abs(e))).c_str());
        ASSERT_EQ(f, expect);
      }
    }
  }
}

TEST(ListOutput, NewLineWhenTheNextItemWouldPassColumnEighty) {
  const std::string a = real_field(1.0), b = real_field(2.0), c = real_field(3.0), d = real_field(4.0);
  std::string s;
  rt::list_to(s, 1.0, 2.0, 3.0, 4.0);
  // Four fields would need 1 + 4*24 = 97 columns, so the fourth moves to a new line, which starts
  // with its own blank.
  EXPECT_EQ(s, " " + a + b + c + "\n " + d + "\n");

  // 1 + 3*24 = 73 columns: seven more characters end exactly at column 80.
  s.clear();
  rt::list_to(s, 1.0, 2.0, 3.0, "1234567");
  EXPECT_EQ(s, " " + a + b + c + "1234567\n");
  s.clear();
  // One character more than above would reach column 81, so the whole text moves on instead of
  // being split.
  rt::list_to(s, 1.0, 2.0, 3.0, "12345678");
  EXPECT_EQ(s, " " + a + b + c + "\n 12345678\n");

  // Six integers fit (73 columns), the seventh goes on.
  s.clear();
  rt::list_to(s, 1, 2, 3, 4, 5, 6, 7);
  // A seventh field would end at column 85.
  EXPECT_EQ(s, " " + int_field(1) + int_field(2) + int_field(3) + int_field(4) + int_field(5) + int_field(6) +
                   "\n " + int_field(7) + "\n");
}

// A text of 100 characters fits on no line, yet as the first item it causes no break, which would
// leave an empty line ahead of it. After the 7 it does start a new line, and the 8 behind it
// starts another.
TEST(ListOutput, ItemLongerThanALineIsWrittenWhole) {
  const std::string longtext(100, 'x');
  std::string s;
  rt::list_to(s, longtext);
  EXPECT_EQ(s, " " + longtext + "\n");
  s.clear();
  rt::list_to(s, 7, longtext, 8);
  EXPECT_EQ(s, " " + int_field(7) + "\n " + longtext + "\n " + int_field(8) + "\n");
}

// The text keeps its padding to six characters, so the bar lands in column 8.
TEST(ListOutput, FixedTextsStandAsTheyAre) {
  rt::FixedText<6> t("AB");
  std::string s;
  rt::list_to(s, t, "|", 5);
  EXPECT_EQ(s, " AB    |" + int_field(5) + "\n");
}

TEST(ListOutput, ListWriteCommitsToTheFile) {
  qvtest::ScratchDir dir;
  {
    rt::OutFile f;
    f.open("out.dat", rt::OpenMode::replace);
    rt::list_write(f, "N=", 3);
    rt::list_write(f, 0.5);
  }
  EXPECT_EQ(qvtest::read_file(dir.file("out.dat")),
            " N=" + int_field(3) + "\n " + real_field(0.5) + "\n");
}

// ------------------------------------------------------------------- input

rt::InFile text(std::string s) { return rt::InFile::from_text("settings.dat", std::move(s)); }

// A comma, blanks and a tab all separate values here, and quotes keep the blank inside 'ab c'.
// Four characters in a FixedText<6> are filled up with two blanks.
TEST(ListInput, ValuesOfEachKind) {
  rt::InFile in = text("  12, -3.5e2 'ab c'  LAN\tlast\n");
  rt::ListReader r(in);
  int i = 0;
  double x = 0;
  rt::FixedText<6> t;
  rt::FixedText<3> m;
  std::string s;
  r.read(i, x, t, m, s);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(x, -350.0);
  EXPECT_EQ(t.view(), "ab c  ");
  EXPECT_EQ(m.view(), "LAN");
  EXPECT_EQ(s, "last");
}

// The first read needs three values, so it takes 1, passes the empty record and takes 2 and 3 from
// the third. The empty record still counts, hence record() is 3, and the unused 4 and 5 are
// dropped.
TEST(ListInput, ShortRecordContinuesAndSurplusIsIgnored) {
  rt::InFile in = text("1\n\n 2 3 4 5\n6\n");
  rt::ListReader r(in);
  int a = 0, b = 0, c = 0, d = 0;
  r.read(a, b, c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(in.record(), 3);
  r.read(d);  // the next read starts on a new record
  EXPECT_EQ(d, 6);
}

// The slash needs no blank before it, as 9/ shows, and it also ends an unquoted text: ab/cd gives
// "ab". Values behind it on the record are ignored, and the next read begins on the following
// record.
TEST(ListInput, SlashEndsTheReadAndLeavesTheRest) {
  rt::InFile in = text("5 /  8\n9/\nab/cd 1\n");
  rt::ListReader r(in);
  // The starting values 77 and 78 do not occur in the input, so an untouched variable can be told
  // from an assigned one.
  int a = 0, b = 77, c = 78;
  r.read(a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 77);
  r.read(b, c);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(c, 78);
  rt::FixedText<4> t;
  r.read(t, c);
  EXPECT_EQ(t.view(), "ab  ");
  EXPECT_EQ(c, 78);
}

// Two commas with nothing or just blanks between them make a null, as does a comma at the start of
// a record. Presetting to -1 makes the skipped variables visible.
TEST(ListInput, NullValuesLeaveVariablesUnchanged) {
  rt::InFile in = text("1,,3\n,2\n1, ,3 ,\n,4\n");
  rt::ListReader r(in);
  int a = -1, b = -1, c = -1;
  r.read(a, b, c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, 3);
  a = b = -1;
  r.read(a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 2);
  // A comma at the end of a record separates; one at the start of the next is a null.
  a = b = c = -1;
  int d = -1, e = -1;
  r.read(a, b, c, d, e);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(e, 4);
}

TEST(ListInput, NullValueIntoATextLeavesItUnset) {
  rt::InFile in = text(",x\n");
  rt::ListReader r(in);
  rt::FixedText<2> t, u;
  r.read(t, u);
  // A default FixedText holds zero bytes, not blanks, and a null value leaves them in place. The
  // explicit length is needed because a view built from the literal alone would stop at the first
  // zero byte.
  EXPECT_EQ(t.view(), std::string_view("\0\0", 2));
  EXPECT_EQ(u.view(), "x ");
}

// A count with nothing after the star stands for that many nulls: "2*,5" and "2* 4" both skip two
// variables and set the third. Counts also apply to quoted texts with blanks inside.
TEST(ListInput, RepeatCounts) {
  rt::InFile in = text("3*7 2*1.5 2*'a b' 9\n2*,5\n2* 4\n");
  rt::ListReader r(in);
  int a = 0, b = 0, c = 0;
  double x = 0, y = 0;
  rt::FixedText<4> s, t;
  int d = 0;
  r.read(a, b, c, x, y, s, t, d);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 1.5);
  EXPECT_EQ(s.view(), "a b ");
  EXPECT_EQ(t.view(), "a b ");
  EXPECT_EQ(d, 9);
  a = b = c = -1;
  r.read(a, b, c);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, 5);
  a = b = c = -1;
  r.read(a, b, c);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, 4);
}

// One of the four copies is used; the other three are not carried into the next read, which takes
// 3 from the second record.
TEST(ListInput, RepeatedValueReachingPastTheListIsDropped) {
  rt::InFile in = text("4*2\n3\n");
  rt::ListReader r(in);
  int a = 0, b = 0;
  r.read(a);
  r.read(b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
}

// A doubled quote stands for one quote character, and separators or slashes inside quotes are
// plain text. An empty pair of quotes is a real empty value, unlike a null.
TEST(ListInput, QuotedTexts) {
  rt::InFile in = text("'it''s' \"say \"\"hi\"\"\" 'a, b /c' '' 'abc\ndef'\n");
  rt::ListReader r(in);
  std::string a, b, c, d, e;
  r.read(a, b, c, d, e);
  EXPECT_EQ(a, "it's");
  EXPECT_EQ(b, "say \"hi\"");
  EXPECT_EQ(c, "a, b /c");
  EXPECT_EQ(d, "");
  EXPECT_EQ(e, "abcdef");  // the record end is not part of the text
}

TEST(ListInput, FixedTextsAreCutOrBlankFilled) {
  rt::InFile in = text("ABCDEF 'x'\n");
  rt::ListReader r(in);
  rt::FixedText<3> a;
  rt::FixedText<5> b;
  r.read(a, b);
  EXPECT_EQ(a.view(), "ABC");
  EXPECT_EQ(b.view(), "x    ");
}

// D works like E, and a signed exponent may follow the digits without a letter: 2.5+2 is 250 and
// 2.5-1 is 0.25. A value too small for a double, such as 1e-999, becomes zero without an error.
TEST(ListInput, RealSpellings) {
  rt::InFile in = text("1.5E3 1.5d3 1.5e-3 1.5D+3 2.5+2 2.5-1 .5 5. 7 -0 1e-999\n");
  rt::ListReader r(in);
  double v[11];
  r.read(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  const double expected[11] = {1500.0, 1500.0, 0.0015, 1500.0, 250.0, 0.25, 0.5, 5.0, 7.0, -0.0, 0.0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(v[i], expected[i]) << i;
  // The comparison above treats -0.0 and 0.0 as equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(v[9]));
}

// Neither leading zeros in an exponent nor a long mantissa may upset the result. The 150 digits
// stand for 1e149, which e-149 brings back to 1. A huge negative exponent gives zero, whereas a
// huge positive one is fatal.
TEST(ListInput, LongMantissasAndExponents) {
  const std::string digits150 = "1" + std::string(149, '0');
  rt::InFile in = text("1e0000001 1.5D+00000000000002 2.5e-0000000000400 " + digits150 + ".e-149 1e-1234567\n");
  rt::ListReader r(in);
  double v[5];
  r.read(v[0], v[1], v[2], v[3], v[4]);
  EXPECT_EQ(v[0], 10.0);
  EXPECT_EQ(v[1], 150.0);
  EXPECT_EQ(v[2], 0.0);
  EXPECT_EQ(v[3], 1.0);
  EXPECT_EQ(v[4], 0.0);
  double big = 0;
  EXPECT_THROW(
      {
        rt::InFile in2 = text("1e+1234567\n");
        rt::ListReader(in2).read(big);
      },
      rt::Fatal);
}

TEST(ListInput, NotANumberAndInfinityInAnyCase) {
  rt::InFile in = text("nan NaN INF -inf Infinity +infinity -NAN\n");
  rt::ListReader r(in);
  double v[7];
  r.read(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  // NaN compares unequal even to itself, so it has to be tested with isnan.
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_TRUE(std::isnan(v[1]));
  EXPECT_EQ(v[2], std::numeric_limits<double>::infinity());
  EXPECT_EQ(v[3], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(v[4], std::numeric_limits<double>::infinity());
  EXPECT_EQ(v[5], std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(v[6]));
}

// A carriage return kept as data would show up as the fourth character of t. The third record
// holds nothing but its line end, so the read of q passes over it and finishes on record 4.
TEST(ListInput, CrLfLineEndsFromAFile) {
  qvtest::ScratchDir dir;
  qvtest::write_file(dir.file("crlf.dat"), "1 2\r\nLAN\r\n\r\n'q'\r\n");
  rt::InFile in = rt::InFile::open("crlf.dat");
  rt::ListReader r(in);
  int a = 0, b = 0;
  rt::FixedText<4> t;
  std::string q;
  r.read(a, b);
  r.read(t);
  r.read(q);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(t.view(), "LAN ");
  EXPECT_EQ(q, "q");
  EXPECT_EQ(in.record(), 4);
}

// Skipping before the first read drops record 1, so two skips leave the third record for the read.
TEST(ListInput, SkipPassesOneRecord) {
  rt::InFile in = text("header 1\nheader 2\n42\n");
  rt::ListReader r(in);
  r.skip();
  r.skip();
  int a = 0;
  r.read(a);
  EXPECT_EQ(a, 42);
}

// The fatal message of a read, or "" when the read succeeds.
template <class... T>
std::string read_error(const std::string& content, T&... targets) {
  // The targets are captured by reference, so values stored before the failure stay visible to the
  // caller.
  return qvtest::fatal_message([&] {
    rt::InFile in = text(content);
    rt::ListReader r(in);
    r.read(targets...);
  });
}

// One failing input: content is the whole text of the file, and kind picks the variable type it is
// read into.
struct ErrorCase {
  const char* content;
  char kind;  // 'i' integer target, 'r' real target
  const char* fragments[3];  // each must appear in the message
};

TEST(ListInput, ErrorsNameTheFileTheRecordAndTheText) {
  // Digits in quotes are a text and so no valid number. The reported record is the last one
  // reached: 3 for x1 after two empty records, and 0 when the file holds none. Integer overflow is
  // tried one step beyond each limit and far beyond the range.
  const ErrorCase cases[] = {
      {"1.5\n", 'i', {"settings.dat", "record 1", "'1.5'"}},
      {"abc\n", 'i', {"settings.dat", "record 1", "'abc'"}},
      {"'7'\n", 'i', {"settings.dat", "record 1", "'7'"}},
      {"1e3\n", 'i', {"settings.dat", "record 1", "'1e3'"}},
      {"2147483648\n", 'i', {"overflow", "record 1", "'2147483648'"}},
      {"-2147483649\n", 'i', {"overflow", "record 1", "'-2147483649'"}},
      {"99999999999999999999999\n", 'i', {"overflow", "record 1", "'99999999999999999999999'"}},
      {"1.2.3\n", 'r', {"settings.dat", "record 1", "'1.2.3'"}},
      {"abc\n", 'r', {"settings.dat", "record 1", "'abc'"}},
      {"1e\n", 'r', {"settings.dat", "record 1", "'1e'"}},
      {"e5\n", 'r', {"settings.dat", "record 1", "'e5'"}},
      {"'1.0'\n", 'r', {"settings.dat", "record 1", "'1.0'"}},
      {"1e999\n", 'r', {"out of range", "record 1", "'1e999'"}},
      {"\n\n  x1\n", 'r', {"settings.dat", "record 3", "'x1'"}},
      {"0*5\n", 'i', {"repeat", "record 1", "'0*'"}},
      {"\n", 'i', {"settings.dat", "end of file", "record 1"}},
      {"", 'i', {"settings.dat", "end of file", "record 0"}},
      {"'abc\n", 'r', {"end of file", "record 1", "abc"}},
  };
  for (const ErrorCase& c : cases) {
    std::string msg;
    // The target type is fixed at compile time, so each kind needs its own variable and its own
    // call.
    if (c.kind == 'i') {
      int v = 0;
      msg = read_error(c.content, v);
    } else {
      double v = 0;
      msg = read_error(c.content, v);
    }
    // An empty message means that the read succeeded, so the case stops here before its fragments
    // are searched.
    ASSERT_FALSE(msg.empty()) << c.content;
    for (const char* f : c.fragments) EXPECT_NE(msg.find(f), std::string::npos) << msg;
  }
}

// The exact int limits lie one step inside the overflow cases above; an explicit plus sign is
// accepted too.
TEST(ListInput, IntegerLimitsAreAccepted) {
  int a = 0, b = 0;
  EXPECT_EQ(read_error("-2147483648 +2147483647\n", a, b), "");
  EXPECT_EQ(a, std::numeric_limits<int>::min());
  EXPECT_EQ(b, std::numeric_limits<int>::max());
}

// The read wants a second value after record 1 has run out. The first value has already been
// stored by then and remains.
TEST(ListInput, EndOfFileInAContinuedReadNamesTheLastRecord) {
  int a = 0, b = 0;
  const std::string msg = read_error("1\n", a, b);
  EXPECT_NE(msg.find("end of file"), std::string::npos) << msg;
  EXPECT_NE(msg.find("record 1"), std::string::npos) << msg;
  EXPECT_EQ(a, 1);
}

TEST(ListInput, SkipAtEndOfFileIsFatal) {
  rt::InFile in = text("");
  rt::ListReader r(in);
  EXPECT_THROW(r.skip(), rt::Fatal);
}

}  // namespace
