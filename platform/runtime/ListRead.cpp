/*
 * Parses list-directed records from a Unit into ints, 8-bit ints, floats and fixed-width texts,
 * and provides the skip, name and digit-row reads. A ListRead holds a pointer to the unit's
 * current record and a position in it. next() gives a pending repeat copy first, skips blanks,
 * moves to the next record at the end of one, and turns commas and slashes into tokens. Otherwise
 * it passes the scan to scan_value and scan_single. The typed get overloads do nothing after a
 * slash, leave the item unchanged on a null, and report a malformed or out-of-range token through
 * the unit's read_error.
 */
#include "runtime/ListRead.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The end of a record also ends a value, since the scans stop at the record's size.
bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A repeat count's digits: a longer count is refused.
constexpr std::size_t kRepeatDigits = 9;

// An optionally signed run of digits, the whole token.
bool integer_form(std::string_view t) {
  std::size_t i = 0;
  // A lone sign, with no digit after it, is not an integer.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!is_digit(t[i])) return false;
  return true;
}

// A real in integer, decimal or exponent notation (exponent letter E or D, or a signed exponent
// without letter); returns its text in C notation, or "" when the token is not a real.
std::string real_form(std::string_view t) {
  std::string c;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) c += t[i++], ++digits;
  if (i < t.size() && t[i] == '.') {
    c += t[i++];
    while (i < t.size() && is_digit(t[i])) c += t[i++], ++digits;
  }
  // A real needs at least one digit before or after the point, so "." or "-." alone is refused.
  if (digits == 0) return {};
  if (i == t.size()) return c;
  if (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D') {
    ++i;
  } else if (t[i] != '+' && t[i] != '-') {
    return {};
  }
  c += 'e';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
  std::size_t exp_digits = 0;
  while (i < t.size() && is_digit(t[i])) c += t[i++], ++exp_digits;
  // The exponent needs digits and must end the token, so 1e, 1e+ and 1e3x are refused.
  if (exp_digits == 0 || i != t.size()) return {};
  return c;
}

std::string fit(std::string s, int width) {
  // A negative width keeps the text as read; otherwise it is cut or padded with blanks to exactly
  // width characters.
  if (width >= 0) s.resize(std::size_t(width), ' ');
  return s;
}

}  // namespace

// Taking the first record here makes every read start on a new record, even a read with no items.
ListRead::ListRead(Unit& unit) : unit_(unit) { record_ = &unit_.next_record(); }

ListRead::ListRead(int unit_number) : ListRead(unit(unit_number)) {}

void ListRead::bad(std::string_view what) const { unit_.read_error(unit_.line(), what); }

void ListRead::scan_value(Token& out) {
  const std::string& r = *record_;
  out = Token{};
  // A repeat count: r*v gives v r times, r* gives r null values.
  std::size_t i = pos_;
  while (i < r.size() && is_digit(r[i])) ++i;
  // Only digits directly followed by '*' form a repeat count; "12" alone is an ordinary value.
  if (i > pos_ && i < r.size() && r[i] == '*') {
    const std::string count(r, pos_, i - pos_);
    // A count longer than kRepeatDigits is taken as 0, so strtol cannot overflow and the count is
    // refused, as 0* is.
    const long n = count.size() > kRepeatDigits ? 0 : std::strtol(count.c_str(), nullptr, 10);
    if (n <= 0) bad("'" + count + "*' is not a valid repeat count");
    pos_ = i + 1;
    // When a separator or the record end follows the '*', the repeat gives r null values.
    if (pos_ >= r.size() || ends_value(r[pos_])) {
      out.kind = Kind::Null;
    } else {
      scan_single(out);
    }
    // This call returns the first copy, so r - 1 remain: 3*5 gives 5 three times.
    repeat_ = int(n) - 1;
    repeated_ = out;
    return;
  }
  scan_single(out);
}

void ListRead::scan_single(Token& out) {
  const std::string& r = *record_;
  out.kind = Kind::Value;
  const char first = r[pos_];
  if (first == '\'' || first == '"') {
    out.quoted = true;
    ++pos_;
    while (true) {
      // bad never returns, so the loop never reads past the record.
      if (pos_ >= r.size()) bad("a quoted text is not closed on its line");
      if (r[pos_] == first) {
        // For example, 'it''s' gives the text it's.
        if (pos_ + 1 < r.size() && r[pos_ + 1] == first) {  // a doubled quote stands for one
          out.text += first;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      out.text += r[pos_++];
    }
    // Anything glued to the closing quote, up to the next separator, is dropped.
    while (pos_ < r.size() && !ends_value(r[pos_])) ++pos_;
    return;
  }
  const std::size_t start = pos_;
  while (pos_ < r.size() && !ends_value(r[pos_])) ++pos_;
  // An unquoted token keeps every character up to the separator, including any sign or quote
  // inside it.
  out.text.assign(r, start, pos_ - start);
}

ListRead::Token ListRead::next() {
  // Repeat copies are given before anything more is scanned from the record.
  if (repeat_ > 0) {
    --repeat_;
    return repeated_;
  }
  while (true) {
    const std::string& r = *record_;
    while (pos_ < r.size() && is_blank(r[pos_])) ++pos_;
    if (pos_ >= r.size()) {
      // The end of a record separates like a blank; the read goes on with the next record.
      record_ = &unit_.next_record();
      pos_ = 0;
      continue;
    }
    const char c = r[pos_];
    if (c == ',') {
      ++pos_;
      // The first comma after a value only closes it. A second comma, or one with no value before
      // it, is a null: in "1,,2" the middle comma gives a null. Because a null leaves after_value_
      // false, "1,,,2" gives two nulls.
      if (after_value_) {
        after_value_ = false;  // the comma that ends the value before it
        continue;
      }
      return Token{Kind::Null, {}, false};
    }
    if (c == '/') {
      ++pos_;
      // From here on every get returns at once, so the remaining items keep their values.
      slashed_ = true;
      return Token{Kind::Slash, {}, false};
    }
    Token t;
    scan_value(t);
    // This is also set after a repeat group, so the comma that follows the group is absorbed.
    after_value_ = true;
    return t;
  }
}

std::optional<long long> ListRead::next_integer(long long lo, long long hi, std::string_view range_note) {
  // After a slash, no further token is taken.
  if (slashed_) return std::nullopt;
  Token t = next();
  if (t.kind != Kind::Value) return std::nullopt;
  if (t.quoted || !integer_form(t.text)) bad("'" + t.text + "' is not an integer");
  // errno is cleared first so that an ERANGE can only come from this conversion.
  errno = 0;
  const long long v = std::strtoll(t.text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi)
    bad("integer '" + t.text + "' is out of range" + std::string(range_note));
  return v;
}

ListRead& ListRead::get(int& item) {
  if (const auto v = next_integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ""))
    item = int(*v);
  return *this;
}

ListRead& ListRead::get(std::int8_t& item) {
  // For example, 200 fails the -128..127 check before the narrowing cast.
  if (const auto v = next_integer(-128, 127, " for an 8-bit integer")) item = std::int8_t(*v);
  return *this;
}

ListRead& ListRead::get(float& item) {
  if (slashed_) return *this;
  Token t = next();
  if (t.kind != Kind::Value) return *this;
  // A quoted token is never taken as a number, even when it holds '1.5'.
  const std::string c = t.quoted ? std::string() : real_form(t.text);
  if (c.empty()) bad("'" + t.text + "' is not a number");
  errno = 0;
  const float v = std::strtof(c.c_str(), nullptr);
  // Only an overflow to infinity is refused; an underflow that sets ERANGE keeps the small or zero
  // result.
  if (errno == ERANGE && std::isinf(v))
    bad("real '" + t.text + "' is out of range");
  item = v;
  return *this;
}

ListRead& ListRead::get(Text item) {
  if (slashed_) return *this;
  Token t = next();
  // A null or slash leaves the text unchanged.
  if (t.kind != Kind::Value) return *this;
  *item.value = fit(t.text, item.width);
  return *this;
}

long long most_list_values(std::string_view text) {
  // Line ends separate like blanks, so a text that spans several records can be scanned in one
  // pass.
  const auto separates = [](char c) { return is_blank(c) || c == ',' || c == '\r' || c == '\n'; };
  long long values = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (separates(text[i])) {
      // Each comma may stand for a null value, so it counts one: "3*7, 2" gives 3 + 1 + 1 = 5.
      if (text[i] == ',') ++values;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    const std::size_t digits = i - start;
    // A count longer than kRepeatDigits counts as one value; the reader refuses such a count in
    // any case.
    if (digits > 0 && digits <= kRepeatDigits && i < text.size() && text[i] == '*')
      values += std::strtoll(std::string(text.substr(start, digits)).c_str(), nullptr, 10);
    else
      ++values;
    while (i < text.size() && !separates(text[i])) ++i;
  }
  return values;
}

// The record's contents are discarded.
void skip_read(Unit& unit) { unit.next_record(); }

// The whole record is used, leading blanks included, with no tokenizing.
std::string read_name(Unit& unit, int width) { return fit(unit.next_record(), width); }

namespace {
template <class T>
void digits_into(Unit& unit, std::span<T> items) {
  const std::string& r = unit.next_record();
  std::size_t pos = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    while (pos < r.size() && r[pos] == ' ') ++pos;
    if (pos >= r.size())
      unit.read_error(unit.line(), "the line ends after " + std::to_string(i) + " of " +
                                       std::to_string(items.size()) + " values");
    // The value is the character's distance from '0': '7' gives 7.
    const int v = int(static_cast<unsigned char>(r[pos++])) - int('0');
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
      unit.read_error(unit.line(), "a character that is not a digit");
    items[i] = T(v);
  }
}
}  // namespace

void read_digits(Unit& unit, std::span<std::int8_t> items) { digits_into(unit, items); }
void read_digits(Unit& unit, std::span<int> items) { digits_into(unit, items); }

}  // namespace rt
