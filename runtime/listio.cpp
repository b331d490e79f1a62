// ListWriter and ListReader: free-format records (layouts in listio.hpp).
//
// A double is rounded once to 15 significant digits; that rounded value
// decides between the fixed form (0.1 <= |x| < 1e15) and the scientific one,
// and both are built from its digits, so a value such as 0.09999999999999999
// prints as "0.100000000000000" in fixed form.
#include "runtime/listio.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/equal_nocase.hpp"
#include "runtime/fatal.hpp"

namespace rt {

namespace {

constexpr std::size_t line_limit = 80;
constexpr std::size_t int_width = 12;
constexpr std::size_t real_width = 24;
constexpr std::size_t fixed_width = 19;

// The decimal digits of a scientific-form text from std::to_chars
// ("-d.ddde-05", "de+300"): up to 17 digits and the exponent.
struct Decimal {
  char digits[17];
  int count = 0;
  int exponent = 0;
};

void parse_scientific(const char* p, const char* end, Decimal& d) {
  if (*p == '-') ++p;
  // Local counter: stores of chars could alias d.count and slow the loop.
  int n = 0;
  d.digits[n++] = *p++;
  if (*p == '.') ++p;
  for (; *p != 'e'; ++p) d.digits[n++] = *p;
  d.count = n;
  ++p;  // 'e'
  const bool neg = *p++ == '-';
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  d.exponent = neg ? -e : e;
}

// "00" .. "99".
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 15 decimal digits of 10^14 <= n < 10^15, in independent groups of four
// so that the divisions overlap.
// "E", the sign and three digits of a decimal exponent, at p[0] ... p[4].
void put_exponent3(char* p, int e) {
  p[0] = 'E';
  p[1] = e < 0 ? '-' : '+';
  const int a = e < 0 ? -e : e;
  p[2] = static_cast<char>('0' + a / 100);
  p[3] = static_cast<char>('0' + a / 10 % 10);
  p[4] = static_cast<char>('0' + a % 10);
}

void put_15_digits(std::uint64_t n, char* out) {
  const auto pair = [](char* p, std::uint32_t v) { std::memcpy(p, digit_pairs + 2 * v, 2); };
  const std::uint64_t hi = n / 100000000U;                               // 7 digits
  const std::uint32_t lo = static_cast<std::uint32_t>(n - hi * 100000000U);  // 8 digits
  const std::uint32_t h = static_cast<std::uint32_t>(hi);
  const std::uint32_t g[4] = {h / 10000U, h % 10000U, lo / 10000U, lo % 10000U};
  out[0] = static_cast<char>('0' + g[0] / 100U);
  pair(out + 1, g[0] % 100U);
  pair(out + 3, g[1] / 100U);
  pair(out + 5, g[1] % 100U);
  pair(out + 7, g[2] / 100U);
  pair(out + 9, g[2] % 100U);
  pair(out + 11, g[3] / 100U);
  pair(out + 13, g[3] % 100U);
}

// The common case, 1e-8 <= |x| < 1e15, in integer arithmetic: |x| = m 2^-s
// exactly, so |x| 10^k = m 10^k / 2^s with k = 14 - E (0 <= k <= 22) is a
// 128-bit integer quotient and remainder, whose integer part lies in
// [1e14, 1e15) for the right decimal exponent E and rounds to the 15-digit
// integer n.  False for other magnitudes and for exact ties, which the caller
// converts the slow way.
bool round_to_15_scaled(double ax, std::uint64_t& digits, int& decimal_exponent) {
  using u128 = unsigned __int128;
  static constexpr std::uint64_t pow10[20] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL,
                                              10000000000000000ULL,
                                              100000000000000000ULL,
                                              1000000000000000000ULL,
                                              10000000000000000000ULL};
  constexpr std::uint64_t e14 = 100000000000000ULL, e15 = 1000000000000000ULL;
  if (!(ax >= 1e-8 && ax < 1e15)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ffU);
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = 1075 - biased;  // 3 .. 80 in this range
  int exponent = ((biased - 1023) * 78913) >> 18;  // floor(e2 log10 2): E or E - 1
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 14 - exponent;
    if (k < 0 || k > 22) return false;
    const u128 scaled = k <= 19 ? static_cast<u128>(m) * pow10[k]
                                : static_cast<u128>(m) * pow10[19] * pow10[k - 19];
    const std::uint64_t q = static_cast<std::uint64_t>(scaled >> shift);
    if (q < e14) {
      --exponent;
      continue;
    }
    if (q >= e15) {
      ++exponent;
      continue;
    }
    const u128 rem = scaled & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    if (rem == half) return false;
    std::uint64_t n = q + (rem > half ? 1 : 0);
    if (n == e15) {
      n = e14;
      ++exponent;
    }
    digits = n;
    decimal_exponent = exponent;
    return true;
  }
  return false;
}

// The value rounded to 15 significant digits, for the magnitudes and ties
// that round_to_15_scaled leaves: digits[0..14] and the decimal
// exponent.  The shortest round-trip digits are cheaper to get than a fixed
// precision; they give the right 15 digits when they are at most 15 long (the
// 15-digit spacing is wider than a double's spacing, so the nearest 15-digit
// number is the shortest one padded with zeros), and, rounded, when their
// tail beyond digit 15 is clear of one half by more than they can differ
// from the value: half a double spacing, at most 2^-53 |x|, which is below
// 0.0112 (d + 1) units of the 15th digit for a leading digit d.  Near-halves
// are settled by comparing the value with the decimal midpoint; exact ties
// and subnormals take the exact fixed-precision conversion.
void round_to_15(double x, Decimal& d) {
  char buf[40];
  const double ax = std::fabs(x);
  if (ax >= std::numeric_limits<double>::min()) {
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    parse_scientific(buf, r.ptr, d);
    if (d.count <= 15) {
      for (int i = d.count; i < 15; ++i) d.digits[i] = '0';
      d.count = 15;
      return;
    }
    // The tail in hundredths of a unit, and the possible error of the
    // shortest digits in hundredths, rounded up.
    const int tail = (d.digits[15] - '0') * 10 + (d.count > 16 ? d.digits[16] - '0' : 0);
    d.count = 15;
    const int margin = (d.digits[0] - '0' + 1) * 112 / 100 + 1;
    bool up = tail > 50;
    if (tail >= 50 - margin && tail <= 50 + margin) {
      // Too close to call from the digits: compare the value with the exact
      // midpoint d.ddd...d5 between its two 15-digit neighbours.  The double
      // nearest the midpoint lies on the same side of x as the midpoint
      // itself unless it is x.
      char mid[32];
      std::memcpy(mid, d.digits, 15);
      mid[15] = '5';
      mid[16] = 'e';
      const auto m = std::to_chars(mid + 17, mid + sizeof mid, d.exponent - 15);
      double nearest = 0;
      std::from_chars(mid, m.ptr, nearest);
      if (nearest == ax) {
        const auto q = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
        parse_scientific(buf, q.ptr, d);
        return;
      }
      up = nearest < ax;
    }
    if (up) {
      int i = 14;
      for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
      if (i >= 0) {
        ++d.digits[i];
      } else {
        d.digits[0] = '1';  // 9.99...9|7 became 10.0...0
        ++d.exponent;
      }
    }
    return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  parse_scientific(buf, r.ptr, d);
}

// Formats a double into out (exactly 24 characters).
void format_real(double x, char* out) {
  char* const end = out + real_width;
  std::memset(out, ' ', real_width);
  if (!std::isfinite(x)) {
    const char* text = std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
    const std::size_t n = std::strlen(text);
    std::memcpy(end - n, text, n);
    return;
  }
  const bool neg = std::signbit(x);
  if (x == 0.0) {
    constexpr std::string_view zero = "0.00000000000000";
    char* p = out + fixed_width - zero.size();
    if (neg) p[-1] = '-';
    std::memcpy(p, zero.data(), zero.size());
    return;
  }
  std::uint64_t n;
  int e;
  if (round_to_15_scaled(std::fabs(x), n, e)) {
    // The digits go straight to their columns; the point then goes in.
    if (e >= -1 && e <= 14) {
      put_15_digits(n, out + fixed_width - 15);
      char* p = out + fixed_width - 16;
      if (e < 0) {
        *p = '.';
        *--p = '0';
      } else {
        const std::size_t ip = static_cast<std::size_t>(e) + 1;
        std::memmove(p, p + 1, ip);
        p[ip] = '.';
      }
      if (neg) p[-1] = '-';
    } else {
      char* p = end - 5;
      put_exponent3(p, e);
      p -= 15;
      put_15_digits(n, p);
      p[-1] = p[0];
      p[0] = '.';
      if (neg) p[-2] = '-';
    }
    return;
  }
  Decimal d;
  round_to_15(x, d);
  const int exponent = d.exponent;
  if (exponent >= -1 && exponent <= 14) {
    // Fixed point with 14 - exponent decimals: right-aligned in 19 columns.
    char* p = out + fixed_width;
    if (exponent < 0) {
      p -= 15;
      std::memcpy(p, d.digits, 15);
      *--p = '.';
      *--p = '0';
    } else {
      const std::size_t ip = static_cast<std::size_t>(exponent) + 1;
      p -= 15 - ip;
      std::memcpy(p, d.digits + ip, 15 - ip);
      *--p = '.';
      p -= ip;
      std::memcpy(p, d.digits, ip);
    }
    if (neg) *--p = '-';
    return;
  }
  // Scientific: sign, d.dddddddddddddd, E, sign, three digits.
  char* p = end - 5;
  put_exponent3(p, exponent);
  p -= 14;
  std::memcpy(p, d.digits + 1, 14);
  *--p = '.';
  *--p = d.digits[0];
  if (neg) *--p = '-';
}

}  // namespace

// ------------------------------------------------------------------ output

ListWriter::ListWriter(std::string& out) : out_(out), line_start_(out.size()) { out_.push_back(' '); }

void ListWriter::place(std::string_view item) {
  const std::size_t column = out_.size() - line_start_;  // columns used so far
  if (column > 1 && column + item.size() > line_limit) {
    out_.push_back('\n');
    line_start_ = out_.size();
    out_.push_back(' ');
  }
  out_.append(item);
}

ListWriter& ListWriter::put(int value) {
  char buf[int_width];
  std::memset(buf, ' ', int_width);
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const std::size_t n = static_cast<std::size_t>(r.ptr - digits);
  std::memcpy(buf + int_width - n, digits, n);
  place(std::string_view(buf, int_width));
  return *this;
}

ListWriter& ListWriter::put(double value) {
  // As place(), with the field formatted in the record itself.
  if (out_.size() - line_start_ > 1 && out_.size() - line_start_ + real_width > line_limit) {
    out_.push_back('\n');
    line_start_ = out_.size();
    out_.push_back(' ');
  }
  const std::size_t at = out_.size();
  out_.resize(at + real_width);
  format_real(value, out_.data() + at);
  return *this;
}

ListWriter& ListWriter::put(std::string_view text) {
  if (!text.empty()) place(text);  // an empty text takes no room, so it never breaks a line
  return *this;
}

void ListWriter::end() {
  if (ended_) return;
  out_.push_back('\n');
  ended_ = true;
}

// ------------------------------------------------------------------- input

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_unquoted(char c) { return is_blank(c) || c == ',' || c == '/'; }

// One free-format read over the records of a file.
class Scanner {
 public:
  explicit Scanner(InFile& in) : in_(in) {}

  enum class Got { value, null, slash };

  // Starts the read on the next record.
  void start() {
    if (!in_.next_line(line_)) end_of_file();
    pos_ = 0;
    after_value_ = false;
    repeat_left_ = 0;
  }

  // The next value: its text in value_ (quoted_ tells whether it was quoted).
  Got next() {
    if (repeat_left_ > 0) {
      --repeat_left_;
      return repeat_null_ ? Got::null : Got::value;
    }
    for (;;) {
      while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
      if (pos_ >= line_.size()) {
        // The end of a record separates like a blank; the read goes on.
        if (!in_.next_line(line_)) end_of_file();
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        if (after_value_) {
          after_value_ = false;
          continue;
        }
        return Got::null;
      }
      if (c == '/') return Got::slash;
      break;
    }
    after_value_ = true;
    // A repeat count: digits followed by '*'.
    std::size_t q = pos_;
    while (q < line_.size() && line_[q] >= '0' && line_[q] <= '9') ++q;
    if (q > pos_ && q < line_.size() && line_[q] == '*') {
      const std::string_view count_text = line_.substr(pos_, q - pos_);
      int count = 0;
      const auto r = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
      if (r.ec != std::errc() || count < 1) malformed("malformed repeat count", line_.substr(pos_, q + 1 - pos_));
      pos_ = q + 1;
      if (pos_ >= line_.size() || ends_unquoted(line_[pos_])) {
        repeat_null_ = true;
      } else {
        repeat_null_ = false;
        scan_constant();
      }
      repeat_left_ = count - 1;
      return repeat_null_ ? Got::null : Got::value;
    }
    scan_constant();
    return Got::value;
  }

  const std::string& value() const noexcept { return value_; }
  bool quoted() const noexcept { return quoted_; }

  [[noreturn]] void malformed(std::string_view what, std::string_view text) const {
    std::string msg = "free-format read of file '" + in_.name() + "', record " + std::to_string(in_.record()) +
                      ": " + std::string(what) + " '" + std::string(text) + "'";
    fatal(msg);
  }

 private:
  [[noreturn]] void end_of_file() const {
    fatal("free-format read of file '" + in_.name() + "': end of file after record " +
          std::to_string(in_.record()));
  }

  void scan_constant() {
    value_.clear();
    const char c = line_[pos_];
    if (c == '\'' || c == '"') {
      quoted_ = true;
      const int first_record = in_.record();
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) {
          // A quoted text goes on over the end of the record.
          if (!in_.next_line(line_)) {
            fatal("free-format read of file '" + in_.name() + "': end of file inside the text begun in record " +
                  std::to_string(first_record) + ": " + std::string(1, c) + value_);
          }
          pos_ = 0;
          continue;
        }
        const char d = line_[pos_++];
        if (d == c) {
          if (pos_ < line_.size() && line_[pos_] == c) {
            value_.push_back(c);
            ++pos_;
            continue;
          }
          break;
        }
        value_.push_back(d);
      }
      if (pos_ < line_.size() && !ends_unquoted(line_[pos_])) {
        std::size_t e = pos_;
        while (e < line_.size() && !ends_unquoted(line_[e])) ++e;
        malformed("text runs on after its closing quote", line_.substr(pos_, e - pos_));
      }
      return;
    }
    quoted_ = false;
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !ends_unquoted(line_[pos_])) ++pos_;
    value_.assign(line_.substr(start, pos_ - start));
  }

  InFile& in_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool after_value_ = false;
  int repeat_left_ = 0;
  bool repeat_null_ = false;
  std::string value_;
  bool quoted_ = false;
};

void convert_integer(const Scanner& s, int& target) {
  const std::string& t = s.value();
  if (s.quoted()) s.malformed("text where an integer is expected", t);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == t.size()) s.malformed("malformed integer", t);
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') s.malformed("malformed integer", t);
    v = v * 10 + (t[i] - '0');
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1) s.malformed("integer overflow", t);
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) s.malformed("integer overflow", t);
  target = static_cast<int>(v);
}

void convert_real(const Scanner& s, double& target, std::string& scratch) {
  const std::string& t = s.value();
  if (s.quoted()) s.malformed("text where a real number is expected", t);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  const std::string_view body = std::string_view(t).substr(i);
  if (equal_nocase(body, "NAN")) {
    target = neg ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (equal_nocase(body, "INF") || equal_nocase(body, "INFINITY")) {
    target = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return;
  }
  // Mantissa digits with at most one point, then an optional exponent written
  // with E, D, e or d, or with its sign alone ("1.5+3").
  std::string& buf = scratch;
  buf.clear();
  std::size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    buf.push_back(c);
  }
  if (digits == 0) s.malformed("malformed real number", t);
  if (i < t.size()) {
    char c = t[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      ++i;
      if (i >= t.size()) s.malformed("malformed real number", t);
      c = t[i];
    } else if (c != '+' && c != '-') {
      s.malformed("malformed real number", t);
    }
    buf.push_back('e');
    if (c == '+' || c == '-') {
      if (c == '-') buf.push_back('-');
      ++i;
    }
    if (i >= t.size()) s.malformed("malformed real number", t);
    // Leading zeros dropped; an exponent of more than six digits is out of
    // range either way, so it saturates.
    std::size_t significant = 0;
    for (; i < t.size(); ++i) {
      const char d = t[i];
      if (d < '0' || d > '9') s.malformed("malformed real number", t);
      if (significant == 0 && d == '0') continue;
      if (significant < 6) buf.push_back(d);
      ++significant;
    }
    if (significant == 0) buf.push_back('0');
    if (significant > 6) buf.replace(buf.size() - 6, 6, "999999");
  }
  double v = 0.0;
  const char* const b = buf.data();
  const char* const e = b + buf.size();
  const auto r = std::from_chars(b, e, v);
  if (r.ptr != e) s.malformed("malformed real number", t);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is an error; underflow gives zero or the nearest subnormal.
    v = std::strtod(buf.c_str(), nullptr);
    if (std::isinf(v)) s.malformed("real number out of range", t);
  } else if (r.ec != std::errc()) {
    s.malformed("malformed real number", t);
  }
  target = neg ? -v : v;
}

}  // namespace

void ListReader::read(std::span<ListTarget> targets) {
  Scanner s(in_);
  s.start();
  std::string scratch;
  for (ListTarget& target : targets) {
    const Scanner::Got got = s.next();
    if (got == Scanner::Got::slash) return;
    if (got == Scanner::Got::null) continue;
    switch (target.kind) {
      case ListTarget::Kind::integer:
        convert_integer(s, *static_cast<int*>(target.ptr));
        break;
      case ListTarget::Kind::real:
        convert_real(s, *static_cast<double*>(target.ptr), scratch);
        break;
      case ListTarget::Kind::text: {
        char* p = static_cast<char*>(target.ptr);
        const std::string& v = s.value();
        const std::size_t n = v.size() < target.length ? v.size() : target.length;
        std::memcpy(p, v.data(), n);
        std::memset(p + n, ' ', target.length - n);
        break;
      }
      case ListTarget::Kind::string:
        *static_cast<std::string*>(target.ptr) = s.value();
        break;
    }
  }
}

void ListReader::skip() {
  Scanner s(in_);
  s.start();
}

}  // namespace rt
