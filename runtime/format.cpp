// Layout, RecordWriter, RecordReader: records written and read through
// layouts such as "(4F16.8)" or "(2X,5(2X,D20.13))".
//
// A layout is parsed once into a flat program: repeat counts on codes and on
// groups are unrolled, so writing is a walk along a vector with no counters.
// reversion_ is the index of the first item of the last top-level group's
// unrolled copies (0 when the layout has no group), where a write with more
// values than fields resumes after starting a new record.
//
// Numbers are formatted with std::to_chars, which rounds correctly with exact
// binary ties to even, as gfortran does.  The rest follows gfortran too:
//   - a negative value, negative zero included, keeps its minus sign when it
//     rounds to zero ("-0.00", "-.00");
//   - the zero before the decimal point of Fw.d and Ew.d is dropped only when
//     the field would otherwise be too narrow;
//   - exponents from 100 to 999 drop the letter ("0.10000+101");
//   - NaN prints "NaN", infinities "Infinity" or "-Infinity", or "Inf"/"-Inf"
//     when the field is narrower, all right-aligned; asterisks below that;
//   - nX only moves the position: blanks that nothing follows in the record
//     are not written;
//   - Aw right-aligns a shorter text and keeps the leftmost w characters of a
//     longer one; A writes the text as it stands.
// Input ignores blanks inside a field (a blank field is zero), accepts E, D,
// e or d or a bare sign before the exponent, applies the d implied decimals of
// a field without a decimal point, reads NaN/Inf/Infinity, reads a value
// beyond the range as infinity, and reads a lone sign or point as zero.
#include "runtime/format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "runtime/equal_nocase.hpp"
#include "runtime/fatal.hpp"

namespace rt {

struct Layout::Item {
  enum Kind : unsigned char { I, F, E, ES, D, A, X, Lit, Slash, End };
  Kind kind = End;
  int w = 0;  // field width; -1 for A without a width; the count of nX
  int d = 0;  // decimals
  std::string text;  // literal text

  bool is_data() const noexcept { return kind <= A; }
  static Item make(Kind kind, int w = 0) {
    Item it;
    it.kind = kind;
    it.w = w;
    return it;
  }
};

namespace {

using Item = Layout::Item;

constexpr int max_width = 999;               // widths and decimals
constexpr std::size_t max_items = 1u << 20;  // unrolled program size
// Parentheses nest by recursion, one call per level; the program's own
// layouts nest two deep, and this bound keeps a hostile one off the end of
// the stack.
constexpr int max_depth = 16;

std::string describe(const Item& it) {
  std::string s;
  switch (it.kind) {
    case Item::I: s = "I" + std::to_string(it.w); break;
    case Item::F: s = "F"; break;
    case Item::E: s = "E"; break;
    case Item::ES: s = "ES"; break;
    case Item::D: s = "D"; break;
    case Item::A: s = it.w < 0 ? "A" : "A" + std::to_string(it.w); break;
    case Item::X: s = std::to_string(it.w) + "X"; break;
    case Item::Lit: s = "'" + it.text + "'"; break;
    case Item::Slash: s = "/"; break;
    case Item::End: s = ")"; break;
  }
  if (it.kind == Item::F || it.kind == Item::E || it.kind == Item::ES || it.kind == Item::D)
    s += std::to_string(it.w) + "." + std::to_string(it.d);
  return s;
}

class Parser {
 public:
  Parser(const std::string& text, std::vector<Item>& out) : text_(text), out_(out) {}

  int parse() {
    skip_blanks();
    if (!eat('(')) fail("it does not start with '('");
    int reversion = 0;
    list(out_, true, reversion);
    skip_blanks();
    if (p_ != text_.size()) fail("text after the closing parenthesis");
    out_.push_back(Item::make(Item::End));
    return reversion;
  }

 private:
  const std::string& text_;
  std::vector<Item>& out_;
  std::size_t p_ = 0;
  int depth_ = 0;  // parentheses open at p_

  [[noreturn]] void fail(const std::string& why) {
    fatal("malformed record layout \"" + text_ + "\": " + why);
  }
  void skip_blanks() {
    while (p_ < text_.size() && text_[p_] == ' ') ++p_;
  }
  bool eat(char c) {
    if (p_ < text_.size() && text_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool at_digit() const { return p_ < text_.size() && text_[p_] >= '0' && text_[p_] <= '9'; }
  int number(long limit = max_width) {
    if (!at_digit()) fail("a number is missing at column " + std::to_string(p_ + 1));
    long v = 0;
    while (at_digit()) {
      v = v * 10 + (text_[p_++] - '0');
      if (v > limit) fail("a number above " + std::to_string(limit));
    }
    return static_cast<int>(v);
  }
  void check_size(std::size_t have, std::size_t add, int times) {
    if (add * static_cast<std::size_t>(times) > max_items - have)
      fail("too many fields once repeat counts are applied");
  }
  void append(std::vector<Item>& dst, const std::vector<Item>& src, int times) {
    check_size(dst.size(), src.size(), times);
    for (int k = 0; k < times; ++k) dst.insert(dst.end(), src.begin(), src.end());
  }

  // One item (after an optional repeat count) appended to dst.
  void item(std::vector<Item>& dst, bool top, int& reversion) {
    int count = 1;
    bool counted = false;
    if (at_digit()) {
      count = number(static_cast<long>(max_items));
      counted = true;
      if (count == 0) fail("a repeat count of zero");
      skip_blanks();
    }
    if (p_ >= text_.size()) fail("it ends early");
    const char c = text_[p_++];
    Item it;
    switch (c) {
      case '(': {
        std::vector<Item> group;
        int unused = 0;
        list(group, false, unused);
        if (top) reversion = static_cast<int>(dst.size());
        append(dst, group, count);
        return;
      }
      case '/':
        it.kind = Item::Slash;
        break;
      case 'X':
        check_size(dst.size(), 1, 1);
        dst.push_back(Item::make(Item::X, count));
        return;
      case '\'':
      case '"':
        if (counted) fail("a repeat count on a quoted text (use a group)");
        it.kind = Item::Lit;
        for (;;) {
          if (p_ >= text_.size()) fail("an unterminated quoted text");
          if (text_[p_] == c) {
            if (p_ + 1 < text_.size() && text_[p_ + 1] == c) {
              it.text += c;
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          it.text += text_[p_++];
        }
        break;
      case 'I':
        it.kind = Item::I;
        it.w = width();
        break;
      case 'A':
        it.kind = Item::A;
        it.w = at_digit() ? width() : -1;
        break;
      case 'F':
      case 'D':
      case 'E': {
        it.kind = c == 'F' ? Item::F : c == 'D' ? Item::D : Item::E;
        if (c == 'E' && eat('S')) it.kind = Item::ES;
        it.w = width();
        if (!eat('.')) fail("a field " + std::string(1, c) + " without its decimals");
        it.d = number();
        if ((it.kind == Item::E || it.kind == Item::D) && it.d == 0)
          fail("a field " + std::string(1, c) + " with no decimals");
        break;
      }
      default:
        fail(std::string("unknown code '") + c + "' at column " + std::to_string(p_));
    }
    check_size(dst.size(), 1, count);
    dst.insert(dst.end(), static_cast<std::size_t>(count), it);
  }

  int width() {
    const int w = number();
    if (w == 0) fail("a field of width zero");
    return w;
  }

  // Items up to and including the closing ')' of the current group.
  void list(std::vector<Item>& dst, bool top, int& reversion) {
    if (++depth_ > max_depth) {
      fail("parentheses nested more than " + std::to_string(max_depth) + " deep at column " + std::to_string(p_));
    }
    enum { start, after_item, after_comma, after_slash } state = start;
    for (;;) {
      skip_blanks();
      if (p_ >= text_.size()) fail("a parenthesis is not closed");
      const char c = text_[p_];
      if (c == ')') {
        if (state == after_comma) fail("a comma before ')'");
        ++p_;
        --depth_;
        return;
      }
      if (c == ',') {
        if (state == start || state == after_comma) fail("a misplaced comma at column " + std::to_string(p_ + 1));
        ++p_;
        state = after_comma;
        continue;
      }
      // Commas are optional only next to a slash.
      const bool slash = c == '/' || (at_digit() && slash_follows());
      if (state == after_item && !slash) fail("a comma is missing at column " + std::to_string(p_ + 1));
      item(dst, top, reversion);
      state = slash ? after_slash : after_item;
    }
  }

  bool slash_follows() const {
    std::size_t q = p_;
    while (q < text_.size() && text_[q] >= '0' && text_[q] <= '9') ++q;
    while (q < text_.size() && text_[q] == ' ') ++q;
    return q < text_.size() && text_[q] == '/';
  }
};

// ---- output conversions; each appends exactly w characters ----

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void right(std::string& out, int w, std::string_view s) {
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out.append(s);
}

void put_special(std::string& out, int w, double v) {
  std::string_view s;
  if (std::isnan(v))
    s = "NaN";
  else if (v > 0)
    s = w >= 8 ? "Infinity" : "Inf";
  else
    s = w >= 9 ? "-Infinity" : "-Inf";
  if (static_cast<int>(s.size()) > w)
    stars(out, w);
  else
    right(out, w, s);
}

void put_integer(std::string& out, int w, long long v) {
  std::array<char, 24> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  const std::string_view s(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
  if (static_cast<int>(s.size()) > w)
    stars(out, w);
  else
    right(out, w, s);
}

// Room for the longest conversion: 309 integer digits, the point, max_width
// decimals.
using NumBuf = std::array<char, 1400>;

void put_fixed(std::string& out, int w, int d, double v) {
  if (!std::isfinite(v)) return put_special(out, w, v);
  const bool neg = std::signbit(v);
  NumBuf buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, d);
  const char* s = buf.data();
  std::size_t len = static_cast<std::size_t>(r.ptr - s);
  const bool point = d == 0;  // to_chars writes no point for d = 0
  std::size_t need = (neg ? 1 : 0) + len + (point ? 1 : 0);
  if (need > static_cast<std::size_t>(w) && d > 0 && s[0] == '0') {
    ++s;  // the optional zero before the point
    --len;
    --need;
  }
  if (need > static_cast<std::size_t>(w)) return stars(out, w);
  out.append(static_cast<std::size_t>(w) - need, ' ');
  if (neg) out.push_back('-');
  out.append(s, len);
  if (point) out.push_back('.');
}

// Ew.d and Dw.d (0.ddd, leading zero optional) and ESw.d (d.ddd).
void put_scientific(std::string& out, int w, int d, double v, Item::Kind kind) {
  if (!std::isfinite(v)) return put_special(out, w, v);
  const bool neg = std::signbit(v);
  const bool es = kind == Item::ES;
  const int digits = es ? d + 1 : d;  // significant digits
  // The digits are lead, then rest[0 .. digits-2]; zero has exponent 0.
  NumBuf buf;
  char lead = '0';
  const char* rest = nullptr;
  int exp = 0;
  const double a = std::fabs(v);
  if (a != 0) {
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, digits - 1);
    const char* p = buf.data();
    lead = *p++;
    if (*p == '.') ++p;
    rest = p;
    p += digits - 1;
    ++p;  // 'e'
    const bool eneg = *p++ == '-';
    int e = 0;
    while (p < r.ptr) e = e * 10 + (*p++ - '0');
    exp = eneg ? -e : e;
    if (!es) ++exp;  // 0.ddd form
  }
  const int aexp = exp < 0 ? -exp : exp;
  // ES: "d." and d digits; E and D: "0." and d digits, the zero optional.
  int need = (neg ? 1 : 0) + 2 + d + 4;
  bool zero = !es;
  if (zero && need > w) {
    zero = false;
    --need;
  }
  if (need > w || aexp > 999) return stars(out, w);
  out.append(static_cast<std::size_t>(w - need), ' ');
  if (neg) out.push_back('-');
  if (es) {
    out.push_back(lead);
    out.push_back('.');
  } else {
    if (zero) out.push_back('0');
    out.push_back('.');
    out.push_back(lead);
  }
  if (rest != nullptr)
    out.append(rest, static_cast<std::size_t>(digits - 1));
  else
    out.append(static_cast<std::size_t>(digits - 1), '0');
  if (aexp <= 99) {
    out.push_back(kind == Item::D ? 'D' : 'E');
    out.push_back(exp < 0 ? '-' : '+');
  } else {
    out.push_back(exp < 0 ? '-' : '+');
    out.push_back(static_cast<char>('0' + aexp / 100));
  }
  out.push_back(static_cast<char>('0' + aexp / 10 % 10));
  out.push_back(static_cast<char>('0' + aexp % 10));
}

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// ---------------------------------------------------------------- Layout

Layout::Layout(std::string text) : text_(std::move(text)) {
  reversion_ = Parser(text_, items_).parse();
  for (std::size_t k = static_cast<std::size_t>(reversion_); k < items_.size(); ++k)
    if (items_[k].is_data()) reversion_has_data_ = true;
}

Layout::~Layout() = default;

const Layout& Layout::get(std::string_view text) {
  static std::unordered_map<std::string, std::unique_ptr<Layout>, TransparentHash, std::equal_to<>> cache;
  const auto it = cache.find(text);
  if (it != cache.end()) return *it->second;
  auto layout = std::make_unique<Layout>(std::string(text));
  const Layout& result = *layout;
  cache.emplace(std::string(text), std::move(layout));
  return result;
}

// ---------------------------------------------------------------- RecordWriter

RecordWriter::RecordWriter(std::string& out, const Layout& layout) : out_(out), layout_(layout) {}

void RecordWriter::end_record() {
  pending_ = 0;
  out_.push_back('\n');
}

void RecordWriter::flush_pending() {
  if (pending_ > 0) {
    out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
  }
}

// Writes what comes before the next data field; stops at it or at the end.
void RecordWriter::advance_to_data() {
  const std::vector<Layout::Item>& items = layout_.items_;
  for (;;) {
    const Layout::Item& it = items[static_cast<std::size_t>(pc_)];
    switch (it.kind) {
      case Layout::Item::Lit:
        flush_pending();
        out_.append(it.text);
        break;
      case Layout::Item::X:
        pending_ += it.w;
        break;
      case Layout::Item::Slash:
        end_record();
        break;
      default:  // a data field or the end
        return;
    }
    ++pc_;
  }
}

int RecordWriter::next_data_field() {
  if (finished_) fatal("a value written after the end of a write with layout \"" + layout_.text_ + "\"");
  advance_to_data();
  if (layout_.items_[static_cast<std::size_t>(pc_)].kind == Layout::Item::End) {
    if (!layout_.reversion_has_data_)
      fatal("more values than the layout \"" + layout_.text_ + "\" has fields (it has no field to repeat)");
    end_record();
    pc_ = layout_.reversion_;
    advance_to_data();
  }
  flush_pending();
  return pc_++;
}

[[noreturn]] void RecordWriter::type_error(int index, const char* what) const {
  fatal(std::string(what) + " written to field " + describe(layout_.items_[static_cast<std::size_t>(index)]) +
        " of layout \"" + layout_.text_ + "\"");
}

RecordWriter& RecordWriter::put(int value) { return put(static_cast<long long>(value)); }

RecordWriter& RecordWriter::put(long long value) {
  const int k = next_data_field();
  const Layout::Item& it = layout_.items_[static_cast<std::size_t>(k)];
  if (it.kind != Layout::Item::I) type_error(k, "an integer");
  put_integer(out_, it.w, value);
  return *this;
}

RecordWriter& RecordWriter::put(double value) {
  const int k = next_data_field();
  const Layout::Item& it = layout_.items_[static_cast<std::size_t>(k)];
  switch (it.kind) {
    case Layout::Item::F:
      put_fixed(out_, it.w, it.d, value);
      break;
    case Layout::Item::E:
    case Layout::Item::ES:
    case Layout::Item::D:
      put_scientific(out_, it.w, it.d, value, it.kind);
      break;
    default:
      type_error(k, "a real value");
  }
  return *this;
}

RecordWriter& RecordWriter::put(std::string_view text) {
  const int k = next_data_field();
  const Layout::Item& it = layout_.items_[static_cast<std::size_t>(k)];
  if (it.kind != Layout::Item::A) type_error(k, "a text");
  if (it.w < 0)
    out_.append(text);
  else if (text.size() >= static_cast<std::size_t>(it.w))
    out_.append(text.substr(0, static_cast<std::size_t>(it.w)));
  else
    right(out_, it.w, text);
  return *this;
}

void RecordWriter::finish() {
  if (finished_) return;
  advance_to_data();
  end_record();
  finished_ = true;
}

// ---------------------------------------------------------------- RecordReader

namespace {


// The field without its blanks, into buf; false when it does not fit.
std::string_view squeeze(std::string_view field, NumBuf& buf) {
  std::size_t n = 0;
  for (const char c : field)
    if (c != ' ') buf[n++] = c;  // fields are at most max_width long
  return {buf.data(), n};
}

bool parse_integer(std::string_view field, int& value) {
  NumBuf buf;
  const std::string_view s = squeeze(field, buf);
  std::size_t p = 0;
  const bool neg = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++p;
  long long v = 0;
  if (p == s.size()) {
    value = 0;
    return true;
  }
  for (; p < s.size(); ++p) {
    if (s[p] < '0' || s[p] > '9') return false;
    v = v * 10 + (s[p] - '0');
    if (v > 2147483648LL) return false;
  }
  if (neg) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int>(v);
  return true;
}

bool parse_real(std::string_view field, int d, double& value) {
  NumBuf buf;
  const std::string_view s = squeeze(field, buf);
  std::size_t p = 0;
  const bool neg = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++p;
  const std::string_view rest = s.substr(p);
  if (equal_nocase(rest, "INF") || equal_nocase(rest, "INFINITY")) {
    value = neg ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (equal_nocase(rest, "NAN")) {
    value = std::nan("");
    return true;
  }
  // Digits of the mantissa without the point, then the decimal exponent.
  std::array<char, 1420> num;
  std::size_t n = 0;
  long scale = 0;  // power of ten applied to the digits
  bool point = false;
  for (; p < s.size(); ++p) {
    const char c = s[p];
    if (c >= '0' && c <= '9') {
      if (n == 0 && c == '0') {  // leading zeros carry no value
        if (point) --scale;
        continue;
      }
      num[n++] = c;
      if (point) --scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!point) scale -= d;
  if (p < s.size()) {
    char c = s[p];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      c = p < s.size() ? s[p] : '\0';
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      ++p;
    }
    if (p == s.size()) return false;
    long e = 0;
    for (; p < s.size(); ++p) {
      if (s[p] < '0' || s[p] > '9') return false;
      if (e < 100000) e = e * 10 + (s[p] - '0');
    }
    scale += eneg ? -e : e;
  }
  // A field without digits (a lone sign or point) reads as zero.
  double v = 0;
  if (n > 0) {
    num[n++] = 'e';
    const auto r = std::to_chars(num.data() + n, num.data() + num.size(), scale);
    const auto f = std::from_chars(num.data(), r.ptr, v);
    if (f.ec == std::errc::result_out_of_range) {
      // gfortran reads a value beyond the range as infinity, below it as zero.
      v = scale + static_cast<long>(n) > 0 ? HUGE_VAL : 0.0;
    } else if (f.ec != std::errc() || f.ptr != r.ptr) {
      return false;
    }
  }
  value = neg ? -v : v;
  return true;
}

}  // namespace

RecordReader::RecordReader(InFile& in, const Layout& layout) : in_(in), layout_(layout) {}

void RecordReader::next_record() {
  if (!in_.next_line(line_))
    fatal("end of file \"" + in_.name() + "\" reading record " + std::to_string(in_.record() + 1) +
          " with layout \"" + layout_.text_ + "\"");
  col_ = 0;
  have_line_ = true;
}

std::string_view RecordReader::take_field(int width) {
  const std::size_t from = std::min(col_, line_.size());
  const std::size_t to = std::min(col_ + static_cast<std::size_t>(width), line_.size());
  col_ += static_cast<std::size_t>(width);
  return line_.substr(from, to - from);
}

// Moves over X and '/' up to the next data field or the end.
void RecordReader::advance_to_data() {
  const std::vector<Layout::Item>& items = layout_.items_;
  for (;;) {
    const Layout::Item& it = items[static_cast<std::size_t>(pc_)];
    switch (it.kind) {
      case Layout::Item::X:
        col_ += static_cast<std::size_t>(it.w);
        break;
      case Layout::Item::Slash:
        next_record();
        break;
      case Layout::Item::Lit:
        fatal("the layout \"" + layout_.text_ + "\" holds a quoted text, which cannot be read");
      default:
        return;
    }
    ++pc_;
  }
}

int RecordReader::next_data_field() {
  if (!have_line_) next_record();
  advance_to_data();
  if (layout_.items_[static_cast<std::size_t>(pc_)].kind == Layout::Item::End) {
    if (!layout_.reversion_has_data_)
      fatal("more values than the layout \"" + layout_.text_ + "\" has fields (it has no field to repeat)");
    next_record();
    pc_ = layout_.reversion_;
    advance_to_data();
  }
  return pc_++;
}

[[noreturn]] void RecordReader::bad_value(int index, std::string_view text) const {
  fatal("bad value \"" + std::string(text) + "\" in record " + std::to_string(in_.record()) + " of \"" +
        in_.name() + "\" (field " + describe(layout_.items_[static_cast<std::size_t>(index)]) +
        " of layout \"" + layout_.text_ + "\")");
}

[[noreturn]] void RecordReader::type_error(int index, const char* what) const {
  fatal(std::string(what) + " read from field " + describe(layout_.items_[static_cast<std::size_t>(index)]) +
        " of layout \"" + layout_.text_ + "\"");
}

RecordReader& RecordReader::get(int& value) {
  const int k = next_data_field();
  const Layout::Item& it = layout_.items_[static_cast<std::size_t>(k)];
  if (it.kind != Layout::Item::I) type_error(k, "an integer");
  const std::string_view field = take_field(it.w);
  if (!parse_integer(field, value)) bad_value(k, field);
  return *this;
}

RecordReader& RecordReader::get(double& value) {
  const int k = next_data_field();
  const Layout::Item& it = layout_.items_[static_cast<std::size_t>(k)];
  if (it.kind != Layout::Item::F && it.kind != Layout::Item::E && it.kind != Layout::Item::ES &&
      it.kind != Layout::Item::D)
    type_error(k, "a real value");
  const std::string_view field = take_field(it.w);
  if (!parse_real(field, it.d, value)) bad_value(k, field);
  return *this;
}

void RecordReader::finish() {
  if (!have_line_) next_record();
  advance_to_data();
}

}  // namespace rt
