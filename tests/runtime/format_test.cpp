// Tests of the record formatter: output against gfortran's own records for
// the same layouts and values, formatted input, and the fatal errors.
#include "runtime/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "runtime/fatal.hpp"
#include "runtime/files.hpp"
#include "runtime/fixedtext.hpp"
#include "support/testsupport.hpp"

namespace {

// An infinity shows how the field width picks the text: F8.3 has room for "Infinity", F4.3 gets "
// Inf", and F2.3, too narrow for either form, is filled with stars. A minus sign needs one more
// column each time.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so the read test has to check it with std::isnan. The
// written form is always three letters in the rows below, whatever room the field has.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Value = std::variant<int, double, std::string>;
// The overload chosen by the argument fixes which alternative the Value holds, and with it the put
// or get overload used later. V(0) and V(0.0) are therefore not interchangeable: an int given to
// an F field is a fatal error, so a real that happens to be whole must be spelled with its point.
Value V(int v) { return v; }
Value V(double v) { return v; }
Value V(std::string v) { return v; }

// Runs one layout over a list of values, handing them over one at a time as a caller with a loop
// would. The result holds every record produced, line ends included, so a layout with '/' or one
// that starts over gives several lines in one string.
std::string write_values(std::string_view layout, const std::vector<Value>& values) {
  std::string out;
  // The writer puts its records into the caller's string, so out has to outlive w, and its text is
  // complete only after finish().
  rt::RecordWriter w(out, layout);
  // The generic lambda is compiled once for each alternative, so put receives a plain int, double
  // or std::string and picks its own overload.
  for (const Value& v : values) std::visit([&](const auto& x) { w.put(x); }, v);
  // Needed even when no value was put: the layout (//) with an empty list must still yield its
  // three line ends, and (I5) an empty record.
  w.finish();
  return out;
}

using qvtest::fatal_message;

// The text in double quotes, as the messages quote layouts and fields.
std::string quoted(std::string_view s) {
  // Parentheses matter here: they ask for one copy of the quote character. With braces the 1 would
  // be taken as a character of its own, and the string would start with two characters.
  std::string q(1, '"');
  q.append(s);
  q.push_back('"');
  return q;
}

// One row of the output table. The number of values need not match the number of data fields. With
// fewer, the record stops before the first field left without a value; with more, the layout
// starts again at its last group on a new line. In revert_ints the layout is (2X,10(2X,I8)): the
// first line opens with the outer 2X, so -50 ends in column 12, while later lines repeat only the
// inner group, so 50 ends in column 10.
struct WriteCase {
  const char* name;
  const char* layout;
  std::vector<Value> values;
  // Compared byte for byte, so blanks at the end of a line count. Blanks from a literal stay, as
  // in "  1 A ", while those from an X field with nothing after it are dropped: (I5,5X) with 3
  // gives "    3" and the line end.
  const char* expected;  // what gfortran writes
};

// Records written by gfortran 12 for the same layouts and values.
const std::vector<WriteCase> write_cases = {
    {"fixed_ties", "(F5.2,F5.2,F5.2,F5.2)",
     {V(0.125), V(0.375), V(0.625), V(0.005)},
     " 0.12 0.38 0.62 0.01\n"},
    {"fixed_negzero", "(F5.2,F5.2,F5.2,F4.2)",
     {V(-0.0), V(-0.001), V(-0.004), V(-0.001)},
     "-0.00-0.00-0.00-.00\n"},
    {"fixed_leading_zero", "(F4.2,'|',F3.2,'|',F4.2,'|',F3.2,'|',F5.2)",
     {V(0.5), V(0.5), V(-0.5), V(-0.5), V(0.0)},
     "0.50|.50|-.50|***| 0.00\n"},
    {"fixed_no_decimals", "(F3.0,'|',F2.0,'|',F1.0,'|',F3.0,'|',F4.0,'|',F6.0,F6.0,F6.0)",
     {V(2.5), V(0.0), V(0.0), V(-0.4), V(-0.5), V(0.5), V(1.5), V(3.5)},
     " 2.|0.|*|-0.| -0.|    0.    2.    4.\n"},
    {"fixed_too_wide", "(F8.4,'|',F8.4,'|',F8.4,'|',F15.5,'|',F22.5,'|',F15.5)",
     {V(999.99995), V(-99.99995), V(1234.5), V(1000000000000000.0), V(1000000000000000.0), V(-1e+300)},
     "********|-99.9999|********|***************|1000000000000000.00000|***************\n"},
    {"fixed_rounding", "(4F16.8)",
     {V(3.141592653589793), V(-3.141592653589793), V(1e-09), V(-1e-09)},
     "      3.14159265     -3.14159265      0.00000000     -0.00000000\n"},
    {"fixed_decimal_ties", "(F6.1,F6.1,F6.1,F6.1,F15.5,F15.5)",
     {V(0.05), V(0.25), V(0.35), V(0.45), V(2.5e-06), V(7.5e-06)},
     "   0.1   0.2   0.3   0.5        0.00000        0.00001\n"},
    {"e_basic", "(E15.5,E15.5,E15.5,E15.5)",
     {V(1.2345), V(-1.2345), V(0.0), V(-0.0)},
     "    0.12345E+01   -0.12345E+01    0.00000E+00   -0.00000E+00\n"},
    {"e_exponents", "(E15.5,E15.5,E15.5,E15.5,E15.5,E15.5)",
     {V(1e+100), V(1e-100), V(1.7976931348623157e+308), V(2.2250738585072014e-308), V(5e-324), V(1e-99)},
     "    0.10000+101    0.10000E-99    0.17977+309    0.22251-307    0.49407-323    0.10000E-98\n"},
    {"e_rounding", "(E15.5,E15.5,E10.1,E10.2,E10.2)",
     {V(0.999995), V(999999.5), V(0.25), V(0.125), V(0.375)},
     "    0.99999E+00    0.10000E+07   0.2E+00  0.12E+00  0.38E+00\n"},
    {"e_narrow", "(E10.5,'|',E11.5,'|',E12.5,'|',E11.5,'|',E9.5)",
     {V(1.2345), V(1.2345), V(-1.2345), V(-1.2345), V(1.2345)},
     ".12345E+01|0.12345E+01|-0.12345E+01|-.12345E+01|*********\n"},
    {"es_basic", "(ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5)",
     {V(1.5e-05), V(-9.99999e-100), V(9.999995), V(0.0), V(-0.0), V(1e+100)},
     "    1.50000E-05   -9.99999-100    1.00000E+01    0.00000E+00   -0.00000E+00    1.00000+100\n"},
    {"es_narrow", "(ES10.0,'|',ES7.2,'|',ES8.2,'|',ES9.2,'|',ES10.2)",
     {V(2.5), V(1.0), V(1.0), V(-1.0), V(1e-100)},
     "    2.E+00|*******|1.00E+00|-1.00E+00|  1.00-100\n"},
    {"d_fields", "(D20.13,D15.7,D10.3,D10.3,D15.8,D15.8)",
     {V(3.141592653589793), V(-1e-05), V(4.999999873689376e-06), V(2.220446049250313e-16), V(1e+200), V(-1e-200)},
     " 0.3141592653590D+01 -0.1000000D-04 0.500D-05 0.222D-15 0.10000000+201-0.10000000-199\n"},
    {"nan_inf_fixed", "(F9.3,'|',F8.3,'|',F4.3,'|',F3.3,'|',F2.3)",
     {V(kInf), V(kInf), V(kInf), V(kInf), V(kInf)},
     " Infinity|Infinity| Inf|Inf|**\n"},
    {"neg_inf_fixed", "(F10.3,'|',F9.3,'|',F5.3,'|',F4.3,'|',F3.3)",
     {V(-kInf), V(-kInf), V(-kInf), V(-kInf), V(-kInf)},
     " -Infinity|-Infinity| -Inf|-Inf|***\n"},
    {"nan_fixed", "(F9.3,'|',F4.3,'|',F3.3,'|',F2.3)",
     {V(kNaN), V(kNaN), V(kNaN), V(kNaN)},
     "      NaN| NaN|NaN|**\n"},
    {"nan_inf_scientific", "(E12.3,'|',ES12.3,'|',D12.3,'|',E4.3,'|',ES15.5)",
     {V(kNaN), V(-kInf), V(kInf), V(kInf), V(kNaN)},
     "         NaN|   -Infinity|    Infinity| Inf|            NaN\n"},
    {"integers", "(I5,'|',I5,'|',I5,'|',I5,'|',I2,'|',I1,'|',I1,'|',I11,'|',I5)",
     {V(-12), V(0), V(12345), V(123456), V(123), V(-1), V(7), V(-2147483647 - 1), V(-2147483647 - 1)},
     "  -12|    0|12345|*****|**|*|7|-2147483648|*****\n"},
    {"texts", "(A5,'|',A2,'|',A,'|',A3,I1,A2)",
     {V(std::string("abc")), V(std::string("abc")), V(std::string("abc")), V(std::string("ab")), V(5), V(std::string("xyz"))},
     "  abc|ab|abc| ab5xy\n"},
    {"gauge_header", "(9A12)",
     {V(std::string(" TIME   ")), V(std::string(" WP1(paddle) ")), V(std::string(" WP2 ")), V(std::string(" WP3  ")), V(std::string(" WP4  ")), V(std::string(" WP5  ")), V(std::string(" WP6  ")), V(std::string(" WP7  ")), V(std::string(" WP8(end) "))},
     "     TIME    WP1(paddle)        WP2        WP3         WP4         WP5         WP6         WP7     WP8(end) \n"},
    {"gauge_record", "(F8.4,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5,F15.5)",
     {V(12.5), V(0.0123456), V(-0.02), V(1e-07), V(-1e-07), V(0.1), V(-0.1), V(3.0), V(1000.5)},
     " 12.5000        0.01235       -0.02000        0.00000       -0.00000        0.10000       -0.10000        3.00000     1000.50000\n"},
    {"early_stop_literal", "(I3,' A ',I3,' B')",
     {V(1)},
     "  1 A \n"},
    {"no_early_stop", "(I3,' A ',I3,' B')",
     {V(1), V(2)},
     "  1 A   2 B\n"},
    {"trailing_blanks_dropped", "(I5,5X)",
     {V(3)},
     "    3\n"},
    {"blanks_before_slash_dropped", "(I3,5X/I3)",
     {V(7), V(8)},
     "  7\n  8\n"},
    {"x_then_slash", "(5X/I3)",
     {V(7)},
     "\n  7\n"},
    {"early_stop_with_x", "(4X,I5,3X,D15.7,30X,2D15.7)",
     {V(3), V(1.5)},
     "        3     0.1500000D+01\n"},
    {"early_stop_d_run", "(4X,I5,'+  ',8D15.5)",
     {V(9), V(1.0), V(2.0), V(-3.0)},
     "        9+      0.10000D+01    0.20000D+01   -0.30000D+01\n"},
    {"converged", "(/1X,'SSORSI  HAS CONVERGED IN ',I5,' ITERATIONS')",
     {V(12)},
     "\n SSORSI  HAS CONVERGED IN    12 ITERATIONS\n"},
    {"module_banner", "('0'///1X,'BEGINNING OF ZODUDE SOLUTION MODULE  JCG')",
     {},
     "0\n\n\n BEGINNING OF ZODUDE SOLUTION MODULE  JCG\n"},
    {"only_slashes", "(//)",
     {},
     "\n\n\n"},
    {"rule", "(10X,120('-')/)",
     {},
     "          ------------------------------------------------------------------------------------------------------------------------\n\n"},
    {"counted_slash", "(I2,3/I2)",
     {V(1), V(2)},
     " 1\n\n\n 2\n"},
    {"no_values", "(I5)",
     {},
     "\n"},
    {"report_header", "(////15X,'INTERMEDIATE OUTPUT AFTER EACH ITERATION'//' NUMBER OF',4X,'CONVERGENCE',3X,' SPECTRAL',6X,'S-PRIME',9X,'RHO',10X,'GAMMA'/' ITERATIONS',3X,'TEST ',10X,'RADIUS'//)",
     {},
     "\n\n\n\n               INTERMEDIATE OUTPUT AFTER EACH ITERATION\n\n NUMBER OF    CONVERGENCE    SPECTRAL      S-PRIME         RHO          GAMMA\n ITERATIONS   TEST           RADIUS\n\n\n"},
    {"fatal_block", "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    NOT ENOUGH WORKSPACE AT ',I10/' ','    SET IPARM(8) =',I10,' (NW)')",
     {V(120), V(345)},
     "0*** F A T A L     E R R O R ************\n0    CALLED FROM ZODUDE ROUTINE SSORSI \n     NOT ENOUGH WORKSPACE AT        120\n     SET IPARM(8) =       345 (NW)\n"},
    {"fatal_block_one_value", "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    NOT ENOUGH WORKSPACE AT ',I10/' ','    SET IPARM(8) =',I10,' (NW)')",
     {V(120)},
     "0*** F A T A L     E R R O R ************\n0    CALLED FROM ZODUDE ROUTINE SSORSI \n     NOT ENOUGH WORKSPACE AT        120\n     SET IPARM(8) =\n"},
    {"tol_block", "('0','*** F A T A L     E R R O R ************'/'0','    CALLED FROM ZODUDE ROUTINE SSORSI '/' ','    ERROR DETECTED IN SUBROUTINE  SBELM '/' ','    WHICH REMOVES ROWS AND COLUMNS OF SYSTEM '/' ','    WHEN DIAGONAL ENTRY TOO LARGE  '/' ','    IER = ',I5,5X,' RPARM(8) = ',D10.3,' (TOL)')",
     {V(505), V(1e-08)},
     "0*** F A T A L     E R R O R ************\n0    CALLED FROM ZODUDE ROUTINE SSORSI \n     ERROR DETECTED IN SUBROUTINE  SBELM \n     WHICH REMOVES ROWS AND COLUMNS OF SYSTEM \n     WHEN DIAGONAL ENTRY TOO LARGE  \n     IER =   505      RPARM(8) =  0.100D-07 (TOL)\n"},
    {"digits", "(/6X,'APPROX. NO. OF DIGITS (EST. REL. ERROR) =',F5.1,2X,'(DIGIT1)'/3X,'APPROX. NO. OF DIGITS (EST. REL. RESIDUAL) =',F5.1,2X,'(DIGIT2)')",
     {V(14.25), V(-0.05)},
     "\n      APPROX. NO. OF DIGITS (EST. REL. ERROR) = 14.2  (DIGIT1)\n   APPROX. NO. OF DIGITS (EST. REL. RESIDUAL) = -0.1  (DIGIT2)\n"},
    {"rparm_echo", "(35X,'RPARM(1)  =',D15.8,4X,'(ZETA)  '/35X,'RPARM(2)  =',D15.8,4X,'(CME)   '/35X,'RPARM(3)  =',D15.8,4X,'(SME)   '/35X,'RPARM(4)  =',D15.8,4X,'(FF)    '/35X,'RPARM(5)  =',D15.8,4X,'(OMEGA) '/35X,'RPARM(6)  =',D15.8,4X,'(SPECR) ')",
     {V(4.999999873689376e-06), V(0.0), V(0.0), V(0.75), V(1.0), V(0.0)},
     "                                   RPARM(1)  = 0.49999999D-05    (ZETA)  \n                                   RPARM(2)  = 0.00000000D+00    (CME)   \n                                   RPARM(3)  = 0.00000000D+00    (SME)   \n                                   RPARM(4)  = 0.75000000D+00    (FF)    \n                                   RPARM(5)  = 0.10000000D+01    (OMEGA) \n                                   RPARM(6)  = 0.00000000D+00    (SPECR) \n"},
    {"revert_ints", "(2X,10(2X,I8))",
     {V(-50), V(-49), V(-46), V(-41), V(-34), V(-25), V(-14), V(-1), V(14), V(31), V(50), V(71), V(94), V(119), V(146), V(175), V(206), V(239), V(274), V(311), V(350), V(391), V(434)},
     "         -50       -49       -46       -41       -34       -25       -14        -1        14        31\n        50        71        94       119       146       175       206       239       274       311\n       350       391       434\n"},
    {"revert_ints_exact", "(2X,10(2X,I8))",
     {V(0), V(1), V(2), V(3), V(4), V(5), V(6), V(7), V(8), V(9), V(10), V(11), V(12), V(13), V(14), V(15), V(16), V(17), V(18), V(19)},
     "           0         1         2         3         4         5         6         7         8         9\n        10        11        12        13        14        15        16        17        18        19\n"},
    {"revert_reals", "(2X,5(2X,D20.13))",
     {V(0.7), V(0.2), V(0.033333333333333326), V(-0.04999999999999999), V(-0.09999999999999998), V(-0.13333333333333333), V(-0.15714285714285714), V(-0.175), V(-0.18888888888888888), V(-0.19999999999999998), V(-0.20909090909090908), V(-0.21666666666666667)},
     "     0.7000000000000D+00   0.2000000000000D+00   0.3333333333333D-01  -0.5000000000000D-01  -0.1000000000000D+00\n  -0.1333333333333D+00  -0.1571428571429D+00  -0.1750000000000D+00  -0.1888888888889D+00  -0.2000000000000D+00\n  -0.2090909090909D+00  -0.2166666666667D+00\n"},
    {"revert_whole", "(30F15.5)",
     {V(-3.0), V(-2.5), V(-2.0), V(-1.5), V(-1.0), V(-0.5), V(0.0), V(0.5), V(1.0), V(1.5), V(2.0), V(2.5), V(3.0), V(3.5), V(4.0), V(4.5), V(5.0), V(5.5), V(6.0), V(6.5), V(7.0), V(7.5), V(8.0), V(8.5), V(9.0), V(9.5), V(10.0), V(10.5), V(11.0), V(11.5), V(12.0), V(12.5), V(13.0), V(13.5), V(14.0), V(14.5), V(15.0), V(15.5), V(16.0), V(16.5), V(17.0), V(17.5), V(18.0), V(18.5), V(19.0), V(19.5), V(20.0), V(20.5), V(21.0), V(21.5), V(22.0), V(22.5), V(23.0), V(23.5), V(24.0), V(24.5), V(25.0), V(25.5), V(26.0), V(26.5), V(27.0), V(27.5), V(28.0), V(28.5), V(29.0)},
     "       -3.00000       -2.50000       -2.00000       -1.50000       -1.00000       -0.50000        0.00000        0.50000        1.00000        1.50000        2.00000        2.50000        3.00000        3.50000        4.00000        4.50000        5.00000        5.50000        6.00000        6.50000        7.00000        7.50000        8.00000        8.50000        9.00000        9.50000       10.00000       10.50000       11.00000       11.50000\n       12.00000       12.50000       13.00000       13.50000       14.00000       14.50000       15.00000       15.50000       16.00000       16.50000       17.00000       17.50000       18.00000       18.50000       19.00000       19.50000       20.00000       20.50000       21.00000       21.50000       22.00000       22.50000       23.00000       23.50000       24.00000       24.50000       25.00000       25.50000       26.00000       26.50000\n       27.00000       27.50000       28.00000       28.50000       29.00000\n"},
    {"nested_groups", "(2(I2,3(1X,I1)))",
     {V(1), V(2), V(3), V(4), V(5), V(6), V(7), V(8), V(9), V(0), V(1), V(2), V(3)},
     " 1 2 3 4 5 6 7 8\n 9 0 1 2 3\n"},
    {"revert_last_group", "(I2,2(1X,I1),(1X,I3))",
     {V(1), V(2), V(3), V(4), V(5), V(6)},
     " 1 2 3   4\n   5\n   6\n"},
    {"adjacency", "(1X,7I4)",
     {V(12), V(3), V(0), V(-45), V(1000), V(10000), V(7), V(1), V(2)},
     "   12   3   0 -451000****   7\n    1   2\n"},
    {"probe_layout", "( 5F15.5) ",
     {V(0.0), V(1.5), V(-2.25), V(3.125), V(100000.0)},
     "        0.00000        1.50000       -2.25000        3.12500   100000.00000\n"},
    {"count_digits", "(I2)",
     {V(5)},
     " 5\n"},
    {"quotes", "('it''s',\" say \"\"hi\"\"\",'\"',\"'\")",
     {},
     "it's say \"hi\"\"'\n"},
    {"literal_after_group", "(I3,2('-',I2),'end')",
     {V(1), V(2), V(3)},
     "  1- 2- 3end\n"},
};

// The rows pin down details that are easy to break. Rounding follows the stored binary value, and
// exact halves go to the even digit: in F5.2, 0.125 gives 0.12 and 0.375 gives 0.38, but 0.005,
// stored slightly above the half, gives 0.01. A zero before the point is given up when the field
// is tight: 0.5 in F3.2 is .50, while -0.5 does not fit and becomes stars. An exponent of three
// digits takes the place of the letter, so 1e+100 in E15.5 ends in 0.10000+101.
TEST(Format, WritesWhatGfortranWrites) {
  for (const WriteCase& c : write_cases) {
    SCOPED_TRACE(c.name);
    // The left side is a std::string, so the two are compared by content and not by pointer. A
    // mismatch does not stop the loop, and the trace above tells which row it belongs to.
    EXPECT_EQ(write_values(c.layout, c.values), c.expected);
  }
}

TEST(Format, FormatToAppendsAndWriterTakesSpansAndFixedTexts) {
  std::string out = "x\n";
  // The text already in the string must survive: I3 adds "  4" and F6.2 adds "  2.50" after the
  // "x" line.
  rt::format_to(out, "(I3,F6.2)", 4, 2.5);
  EXPECT_EQ(out, "x\n  4  2.50\n");

  // Six values meet six data fields, but the spans need not line up with the records. The first
  // two reals fill 2F4.1, the '/' ends that record, and the third real shares the next one with
  // the text and both integers.
  const std::vector<double> v = {1.0, 2.0, 3.0};
  const std::vector<int> k = {7, 8};
  // Three letters in a text of four characters: the field A takes its width from the value, and
  // the expected "LAN |" shows that the padding blank is written too.
  const rt::FixedText<4> meth("LAN");
  // The writer adds to whatever the string holds, so the earlier record has to go before the
  // comparison below.
  out.clear();
  rt::RecordWriter w(out, "(2F4.1/F4.1,A,'|',2I2)");
  w.put(std::span<const double>(v)).put(meth).put(std::span<const int>(k));
  w.finish();
  w.finish();  // a second finish adds nothing
  EXPECT_EQ(out, " 1.0 2.0\n 3.0LAN | 7 8\n");
  // A float is accepted by an F field like a double; 1.5 is exact in both, so the conversion
  // cannot disturb the digits.
  EXPECT_EQ(rt::format("(F8.3)", 1.5f), "   1.500\n");
  // This number is beyond the range of a 32-bit int, so it comes out right only if the value is
  // carried in a wider type all the way. Its 12 digits fill the field exactly.
  EXPECT_EQ(rt::format("(I12)", 123456789012LL), "123456789012\n");
}

// The cache is keyed by the characters of the layout. The second lookup passes a string with its
// own storage, so comparing addresses of the text would miss the entry.
TEST(Format, LayoutIsParsedOnceAndCached) {
  const rt::Layout& a = rt::Layout::get("(1X,7I4)");
  const std::string same = "(1X,7I4)";
  // Equal addresses prove that both calls returned a reference to one stored object, not two equal
  // parses.
  EXPECT_EQ(&a, &rt::Layout::get(same));
  EXPECT_EQ(a.text(), "(1X,7I4)");
  // A layout that failed is not cached: it fails again.
  EXPECT_THROW(rt::Layout::get("(I5,)"), rt::Fatal);
  EXPECT_THROW(rt::Layout::get("(I5,)"), rt::Fatal);
}

TEST(Format, MalformedLayoutIsFatalAndNamesIt) {
  // The rows cover unbalanced parentheses, missing widths or decimals, zero counts, stray or
  // missing commas, an unclosed literal, unknown or lower-case letters and text after the end.
  // Some lie close to accepted forms: a count may stand before a group, as in 120('-'), but not
  // directly before a literal, as in (3'ab'); blanks after the closing parenthesis are accepted,
  // as in probe_layout, but other text is not.
  const char* bad[] = {
      "I5",          "(I5",      "(I5))",   "(F10)",     "(E10.0)",   "(D8.0)", "(I0)",
      "(Q5)",        "(I5 I5)",  "(,I5)",   "(I5,)",     "(I5,,I5)",  "('abc)", "(**F15.5)",
      "(0I5)",       "(3'ab')",  "(F15.)",  "(i5)",      "(2(I5)",    "",       "(I5) x",
      "(F1000.2)",   "(I5,)X",
  };
  for (const char* layout : bad) {
    SCOPED_TRACE(layout);
    const std::string msg = fatal_message([&] { rt::format(layout, 1); });
    // Searching with the quotes included ties the match to the whole layout. A bare I5 would also
    // be found inside a message about (I5).
    EXPECT_NE(msg.find(quoted(layout)), std::string::npos) << msg;
  }
}

// The parser recurses once per parenthesis: nesting is bounded at 16
// levels, the outer pair included, and a deeper layout (thousands of
// parentheses in a row, as a fuzzer found) is a fatal error naming the
// bound, not a stack overflow.
TEST(Format, NestingDepthIsBounded) {
  // Wraps the inner text in depth pairs of parentheses: nested(2, "I3") is ((I3)).
  const auto nested = [](const int depth, const std::string& inner) {
    return std::string(static_cast<std::size_t>(depth), '(') + inner + std::string(static_cast<std::size_t>(depth), ')');
  };
  // A row either gives the record written for the value 7 or, with a null pointer, the place where
  // parsing must stop. Accepted rows leave column at 0, which is not looked at.
  struct Case {
    std::string layout;
    const char* written;  // nullptr: rejected
    // Counted from 1 over the whole layout. In "(1X," followed by 16 parentheses, the outer one is
    // at column 1 and the inner ones at 5 to 20; the last of them is level 17, hence 20.
    int column;           // of the parenthesis one level too deep
  };
  // The limit is tested from both sides: 16 levels pass, 17 fail. The long rows without any
  // closing parenthesis must give the same message at column 17, which shows that the parser stops
  // at the first parenthesis too deep and does not go on to find the missing ends.
  const std::vector<Case> cases = {
      {nested(2, "I3"), "  7\n", 0},
      {nested(16, "I3"), "  7\n", 0},
      {"(" + nested(15, "2X,I3") + ")", "    7\n", 0},
      {nested(17, "I3"), nullptr, 17},
      {"(1X," + nested(16, "I3") + ")", nullptr, 20},
      {std::string(3456, '('), nullptr, 17},
      {std::string(3456, '(') + "I3" + std::string(3456, ')'), nullptr, 17},
      {std::string(200000, '('), nullptr, 17},
  };
  for (const Case& c : cases) {
    // Layouts here reach 200000 characters, so the trace shows only the first 40.
    SCOPED_TRACE(c.layout.substr(0, 40));
    if (c.written != nullptr) {
      EXPECT_EQ(rt::format(c.layout, 7), c.written);
      continue;
    }
    // Builds the layout directly, without the cache and without a value, so the error can come
    // only from parsing.
    const std::string msg = fatal_message([&] { rt::Layout parsed(c.layout); });
    EXPECT_NE(msg.find("malformed record layout"), std::string::npos) << msg.substr(0, 200);
    // On failure only the last 200 characters of the message are printed. The size test guards the
    // subtraction: sizes are unsigned, so for a message of 150 characters 150 - 200 would wrap to
    // a huge position and substr would throw.
    EXPECT_NE(msg.find("parentheses nested more than 16 deep at column " + std::to_string(c.column)), std::string::npos)
        << msg.substr(msg.size() > 200 ? msg.size() - 200 : 0);
  }
}

TEST(Format, WrongValueTypeIsFatal) {
  EXPECT_NE(fatal_message([] { rt::format("(F8.3)", 1); }).find("(F8.3)"), std::string::npos);
  EXPECT_NE(fatal_message([] { rt::format("(I5)", 1.0); }).find("(I5)"), std::string::npos);
  EXPECT_NE(fatal_message([] { rt::format("(I5)", "text"); }).find("(I5)"), std::string::npos);
  EXPECT_NE(fatal_message([] { rt::format("(A)", 3); }).find("(A)"), std::string::npos);
}

TEST(Format, ValuesForALayoutWithNothingToRepeatAreFatal) {
  // No data field at all, and a last group without one: no endless loop.
  EXPECT_NE(fatal_message([] { rt::format("(//)", 1); }).find("(//)"), std::string::npos);
  // The 1 uses up I2. For the 2 the layout goes back to its last group, 2('-'), which can never
  // take a value, so going on would only write dashes for ever.
  EXPECT_NE(fatal_message([] { rt::format("(I2,2('-'))", 1, 2); }).find("(I2,2('-'))"), std::string::npos);
  // The same layout is valid as long as no value is left over, so the error depends on the values
  // and cannot be raised when the layout is parsed.
  EXPECT_EQ(rt::format("(I2,2('-'))", 1), " 1--\n");
  std::string out;
  rt::RecordWriter w(out, "(I2)");
  w.put(1);
  w.finish();
  // Once finished, a writer takes no more values, although (I2) could start over for a second one.
  // A repeated finish(), by contrast, does no harm.
  EXPECT_THROW(w.put(2), rt::Fatal);
}

// One row of the input table, where text may hold several records. With no point in the field, the
// layout supplies it: 12345 in F10.2 is 123.45, and 12345E2 is 123.45 times 100. A point in the
// field overrides the layout, so 1.5E2 is 150. A sign alone can start the exponent: -12345-1 in
// F10.3 is -12.345 times 0.1, or -1.2345.
struct ReadCase {
  const char* name;
  const char* layout;
  const char* text;
  std::vector<Value> expected;  // what gfortran reads; the type selects the field
};

// Values read by gfortran 12 from the same records with the same layouts.
const std::vector<ReadCase> read_cases = {
    {"implied_decimals_and_exponents", "(F10.2,F10.2,F10.2,F10.2)",
     "    12345    1.5E2   -3.25D-1\n",
     {V(123.45), V(150.0), V(-0.325), V(0.0)}},
    {"node_record", "(ES15.5,ES15.5,ES15.5,ES15.5,ES15.5)",
     "    1.23456E+00   -2.50000E-03    0.00000E+00   -9.99999-100    1.00000+100\n",
     {V(1.23456), V(-0.0025), V(0.0), V(-9.99999e-100), V(1e+100)}},
    {"short_line", "(ES15.5,ES15.5,ES15.5)",
     "    1.00000E+00   2.0\n",
     {V(1.0), V(2.0), V(0.0)}},
    {"blank_field", "(F10.2,I5)",
     "\n",
     {V(0.0), V(0)}},
    {"integers_blanks_ignored", "(I5,I5,2X,I5)",
     "   12 1 2  +42\n",
     {V(12), V(12), V(42)}},
    {"negative_integers", "(I5,I5)",
     "   -3-2147\n",
     {V(-3), V(-2147)}},
    {"lower_case_exponents", "(E10.3,E10.3,D10.3)",
     "  1.5e1   2.5d1     3.0D0\n",
     {V(15.0), V(25.0), V(3.0)}},
    {"sign_exponent", "(F10.3,F10.3)",
     "    1.5+2   -12345-1\n",
     {V(150.0), V(-1.2345)}},
    {"implied_with_exponent", "(F10.2)",
     "  12345E2\n",
     {V(12345.0)}},
    {"no_point_short", "(2F5.1)",
     "1.5  2\n",
     {V(1.5), V(0.2)}},
    {"lone_sign_or_point", "(F5.2,F5.2,F5.2)",
     "  -    .    +\n",
     {V(0.0), V(0.0), V(0.0)}},
    {"inf_nan", "(F10.2,F10.2,F10.2)",
     "  Infinity      -inf       NaN\n",
     {V(kInf), V(-kInf), V(kNaN)}},
    {"beyond_range", "(4F10.2)",
     "  1.5E9999-1.5E-9999    -1e400  4.9e-324\n",
     {V(kInf), V(-0.0), V(-kInf), V(4.9406564584124654e-324)}},
    {"slash_and_x", "(I3/3X,I3)",
     "  1 99\n  7  8\n",
     {V(1), V(8)}},
    {"reversion", "(ES15.5,ES15.5)",
     "    1.00000E+00    2.00000E+00\n    3.00000E+00\n",
     {V(1.0), V(2.0), V(3.0)}},
    {"many_digits", "(F30.5)",
     "  0.100000000000000005551115123\n",
     {V(0.1)}},
    {"leading_zeros", "(F12.3,F12.3)",
     "  0000012345  000.000125\n",
     {V(12.345), V(0.000125)}},
};

// Besides the number forms, the rows fix what happens at the edges. Fields past the end of a short
// line read as zero, blanks inside an integer are skipped so that "1 2" is 12, and a real too
// large for a double becomes an infinity, not an error. In no_point_short the second field is cut
// off after the 2, and the implied decimal still makes it 0.2.
TEST(Format, ReadsWhatGfortranReads) {
  for (const ReadCase& c : read_cases) {
    SCOPED_TRACE(c.name);
    // A new in-memory file for each row, so that every row starts at its own first record.
    rt::InFile in = rt::InFile::from_text("case.dat", c.text);
    rt::RecordReader r(in, c.layout);
    for (const Value& want : c.expected) {
      // A null pointer means the row holds a real. The rows use only int and double; a text would
      // make the std::get below throw.
      if (const int* k = std::get_if<int>(&want)) {
        // The odd starting value exposes a get that leaves its argument untouched. With 0 this
        // would go unnoticed, as several rows expect zero.
        int got = -999;
        r.get(got);
        EXPECT_EQ(got, *k);
      } else {
        double got = -999;
        r.get(got);
        const double x = std::get<double>(want);
        if (std::isnan(x))
          EXPECT_TRUE(std::isnan(got));
        else
          EXPECT_EQ(got, x);
      }
    }
    r.finish();
  }
}

// Each read takes a fresh record and drops what it left of the last one: after the first read the
// 2 is skipped, and the next read gets 3 and 4 from record 2. The third read takes the empty
// record 3 and, through the '/', record 4, so the 5 is never stored. The last read passes over
// record 5.
TEST(Format, EachReadStartsAtTheNextRecord) {
  rt::InFile in = rt::InFile::from_text("node.dat", "    1    2\n    3    4\n\n    5\n    6\n");
  int a = 0, b = 0, c = 0;
  rt::read(in, "(I5)", a);
  rt::read(in, "(I5,I5)", b, c);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 4);
  rt::read(in, "(I5/)", a);  // the '/' after the last value still moves on a record
  // The empty record gives zero and replaces the 1 stored by the first read.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(in.record(), 4);
  rt::read(in, "(I5)");  // no values: the record is skipped
  EXPECT_EQ(in.record(), 5);
}

// Written numbers lose all but six digits, so reading back returns the rounded number and not the
// original. The value 3.0e150 also takes the form without an exponent letter, 3.00000+150, which
// the reader has to understand.
TEST(Format, WrittenNodeRecordsReadBack) {
  const std::string layout = "(ES15.5,ES15.5,ES15.5,ES15.5,ES15.5)";
  const double v[5] = {0.123456789, -7.25e-12, 0.0, 3.0e150, -1.0 / 3.0};
  // The second record gets three values for five fields and ends after 45 columns, which sets up
  // the short read below.
  const std::string text = rt::format(layout, v[0], v[1], v[2], v[3], v[4]) + rt::format(layout, 1.0, 2.0, 3.0);
  rt::InFile in = rt::InFile::from_text("run .CON", text);
  double r[5];
  rt::read(in, layout, r[0], r[1], r[2], r[3], r[4]);
  // Each literal is the decimal number that stands in the record. Text and literal are both
  // converted to the nearest double, so exact comparison is right here.
  const double want[5] = {1.23457e-1, -7.25e-12, 0.0, 3.0e150, -3.33333e-1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r[k], want[k]) << k;
  rt::read(in, layout, r[0], r[1], r[2], r[3], r[4]);  // the short record: missing fields are zero
  EXPECT_EQ(r[2], 3.0);
  // The first read left 3.0e150 and -0.333333 in the last two elements, so the zeros prove that
  // missing fields are stored as zero and not skipped.
  EXPECT_EQ(r[3], 0.0);
  EXPECT_EQ(r[4], 0.0);
}

TEST(Format, BadInputIsFatalAndNamesFileRecordAndText) {
  struct Bad {
    const char* layout;
    const char* line;
    // The field as cut out by its width, blanks included, not the whole line. In the (I5,I5) row
    // the first field is a good 1, and only "   1x" may be quoted.
    const char* text;
  } bad[] = {
      {"(F10.2)", "    1.2.3 ", "    1.2.3 "}, {"(I5,I5)", "    1   1x", "   1x"},
      {"(E10.3)", "      1.5E", "      1.5E"}, {"(E10.3)", "     1.5E+", "     1.5E+"},
      {"(I10)", "2147483648", "2147483648"}, {"(F10.2)", "  1.5E+3x", "  1.5E+3x"},
      {"(F10.2)", "  --1.5", "  --1.5"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    // A harmless record comes first, so that the bad one is number 2 and a message with a fixed or
    // uncounted record number would fail.
    rt::InFile in = rt::InFile::from_text("cont.CON", std::string("first\n") + b.line + "\n");
    std::string_view skip;
    // Lines taken directly and records taken by a reader advance the same position, so the reader
    // below starts at the bad line.
    in.next_line(skip);
    const std::string msg = fatal_message([&] {
      int i = 0;
      double x = 0;
      rt::RecordReader r(in, b.layout);
      // The letter after the parenthesis selects an integer or a real variable, since the wrong
      // one would be fatal for another reason. Two gets are needed to reach the second field of
      // (I5,I5). For (I10) the first already fails: 2147483648 is one more than a 32-bit int can
      // hold.
      if (b.layout[1] == 'I') r.get(i).get(i); else r.get(x);
      r.finish();
    });
    EXPECT_NE(msg.find("cont.CON"), std::string::npos) << msg;
    EXPECT_NE(msg.find("record 2"), std::string::npos) << msg;
    EXPECT_NE(msg.find(quoted(b.text)), std::string::npos) << msg;
  }
}

// The record named is the one that was wanted, one past the last that exists, so a file with a
// single record is reported with record 2.
TEST(Format, EndOfFileIsFatalAndNamesFileAndRecord) {
  rt::InFile in = rt::InFile::from_text("short.CON", "    1.00000E+00\n");
  double x = 0;
  rt::read(in, "(ES15.5)", x);
  const std::string msg = fatal_message([&] { rt::read(in, "(ES15.5)", x); });
  EXPECT_NE(msg.find("short.CON"), std::string::npos) << msg;
  EXPECT_NE(msg.find("record 2"), std::string::npos) << msg;
  // Reversion and '/' reach the end of the file too.
  rt::InFile in2 = rt::InFile::from_text("two.dat", "  1\n");
  int a = 0, b = 0;
  // The first value is read from the only record. For the second the layout starts over, which
  // asks for a new record that the file does not have.
  EXPECT_THROW(rt::read(in2, "(I3)", a, b), rt::Fatal);
  rt::InFile in3 = rt::InFile::from_text("three.dat", "  1\n");
  // Here the '/' asks for the second record, before the second I3 can be filled; the error is the
  // same kind as when the layout starts over.
  EXPECT_THROW(rt::read(in3, "(I3/I3)", a, b), rt::Fatal);
}

TEST(Format, ReadingIntoTheWrongFieldIsFatal) {
  rt::InFile in = rt::InFile::from_text("x.dat", "  1  2\n");
  int i = 0;
  double x = 0;
  // The field holds "  1", which would convert to an int without loss, but it is refused all the
  // same: the type of the variable has to match the field, as in output.
  EXPECT_THROW(rt::read(in, "(F3.0)", i), rt::Fatal);
  EXPECT_THROW(rt::read(in, "(I3)", x), rt::Fatal);
  EXPECT_THROW(rt::read(in, "('a',I3)", i), rt::Fatal);
}

}  // namespace
