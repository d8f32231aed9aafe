/*
 * Builds fixed-width text fields for integers, fixed point, exponent form, general form and text,
 * plus the free-format line builder. The real forms get their digits from snprintf on the
 * magnitude and add a minus only when a nonzero digit survives rounding. They hand the result to a
 * right-justifier that turns any overflow into w asterisks. G chooses between F and E from the
 * decimal exponent after rounding, and ListLine writes ints as I12 and floats as G15.7.
 */
#include "runtime/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {

std::string stars(int w) { return std::string(std::size_t(w > 0 ? w : 0), '*'); }

std::string right(int w, const std::string& s) {
  // A text longer than the field makes the whole field asterisks; otherwise blanks pad it on the
  // left.
  if (int(s.size()) > w) return stars(w);
  return std::string(std::size_t(w) - s.size(), ' ') + s;
}

bool has_nonzero_digit(const std::string& s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return true;
  return false;
}

// printf's "%.*f" of |x|: exact binary value rounded to d decimals.
std::string fixed_digits(int d, double ax) {
  // The first call, with a null buffer, only measures the length so that any magnitude fits; the
  // second writes it, size + 1 leaving room for the terminator.
  const int n = std::snprintf(nullptr, 0, "%.*f", d, ax);
  std::string s(std::size_t(n), '\0');
  std::snprintf(s.data(), s.size() + 1, "%.*f", d, ax);
  return s;
}

// Mantissa digits (d of them) and decimal exponent e with |x| ~ 0.digits x 10^e.
void exponent_digits(int d, double ax, std::string& digits, int& e) {
  char buffer[64];
  // With d - 1 decimals, %e gives d significant digits: 123.456 with d = 3 prints 1.23e+02, so
  // digits becomes "123" and e becomes 3, as in 0.123 x 10^3.
  std::snprintf(buffer, sizeof buffer, "%.*e", d - 1, ax);
  const char* p = buffer;
  digits.clear();
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  // For zero, e stays 0 instead of the 0 from %e plus one.
  e = ax == 0.0 ? 0 : std::atoi(p + 1) + 1;
}

}  // namespace

std::string format_I(int w, long long value, int m) {
  if (w <= 0) return {};
  const unsigned long long mag =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // With m == 0, a zero value has no digits, so the field is all blanks.
  std::string s = (m == 0 && value == 0) ? std::string() : std::to_string(mag);
  if (m > 0 && int(s.size()) < m) s.insert(0, std::size_t(m) - s.size(), '0');
  if (value < 0) s.insert(0, 1, '-');
  return right(w, s);
}

std::string format_F(int w, int d, double value) {
  if (w <= 0) return {};
  if (d < 0 || !std::isfinite(value)) return stars(w);
  std::string s = fixed_digits(d, std::fabs(value));
  if (d == 0) s += '.';
  // For -0.001 with d = 2 the digits are 0.00, with no nonzero digit, so no minus is written.
  const bool negative = std::signbit(value) && has_nonzero_digit(s);
  if (negative) s.insert(0, 1, '-');
  if (int(s.size()) > w) {
    // The zero before the decimal point is optional.
    const std::size_t z = negative ? 1 : 0;
    // Dropping the zero is tried only when the text overflows: F3.2 of 0.25 becomes ".25", while
    // F4.2 keeps "0.25".
    if (s.size() > z + 1 && s[z] == '0' && s[z + 1] == '.') s.erase(z, 1);
  }
  return right(w, s);
}

std::string format_E(int w, int d, double value) {
  if (w <= 0) return {};
  if (d <= 0 || !std::isfinite(value)) return stars(w);
  std::string digits;
  int e = 0;
  exponent_digits(d, std::fabs(value), digits, e);
  const bool negative = std::signbit(value) && has_nonzero_digit(digits);
  // A mantissa of all zeros gets exponent 0, so zero prints as 0.000E+00 and not with the exponent
  // %e gave.
  if (!has_nonzero_digit(digits)) e = 0;
  const int ae = std::abs(e);
  char exp[16];
  if (ae <= 99) {
    std::snprintf(exp, sizeof exp, "E%c%02d", e < 0 ? '-' : '+', ae);
  } else if (ae <= 999) {
    // A three-digit exponent drops the E to keep the same width: 1e99 with d = 4 becomes
    // 0.1000+100.
    std::snprintf(exp, sizeof exp, "%c%03d", e < 0 ? '-' : '+', ae);
  } else {
    return stars(w);
  }
  std::string s = std::string(negative ? "-" : "") + "0." + digits + exp;
  if (int(s.size()) > w) s.erase(negative ? 1 : 0, 1);  // the leading zero is optional
  return right(w, s);
}

std::string format_G(int w, int d, double value) {
  if (w <= 0) return {};
  if (d <= 0 || !std::isfinite(value)) return stars(w);
  const double ax = std::fabs(value);
  if (ax == 0.0) {
    // Zero uses d - 1 decimals in w - 4 columns followed by four blanks: G15.7 of 0 is F11.6, "
    // 0.000000", and then the blanks.
    const std::string f = format_F(w - 4, d - 1, value);
    if (f.find('*') != std::string::npos) return stars(w);
    return f + "    ";
  }
  std::string digits;
  int k = 0;
  exponent_digits(d, ax, digits, k);  // k: the decimal exponent after rounding to d digits
  // A rounded value outside [0.1, 10^d) uses the E form. Otherwise d - k decimals keep d
  // significant digits: G15.7 of 12.5 has k = 2 and gives F11.5 "   12.50000".
  if (k < 0 || k > d) return format_E(w, d, value);
  const std::string f = format_F(w - 4, d - k, value);
  // An F part that overflows its w - 4 columns turns the whole w-wide field into asterisks instead
  // of spilling into the trailing blanks.
  if (f.find('*') != std::string::npos) return stars(w);
  return f + "    ";
}

std::string format_A(int w, std::string_view text) {
  // A negative width returns the text whole.
  if (w < 0) return std::string(text);
  if (int(text.size()) >= w) return std::string(text.substr(0, std::size_t(w)));
  return std::string(std::size_t(w) - text.size(), ' ') + std::string(text);
}

ListLine& ListLine::add(std::string_view text) {
  // The leading blank comes with the first item, so a ListLine with no items stays empty.
  if (s_.empty()) s_.push_back(' ');
  // Only a text that follows a number gets a separating blank; numbers bring their own left
  // padding.
  if (after_number_) s_ += ' ';
  s_ += text;
  after_number_ = false;
  return *this;
}

ListLine& ListLine::add(int value) {
  if (s_.empty()) s_.push_back(' ');
  s_ += format_I(12, value);
  after_number_ = true;
  return *this;
}

ListLine& ListLine::add(float value) {
  if (s_.empty()) s_.push_back(' ');
  s_ += format_G(15, 7, value);
  after_number_ = true;
  return *this;
}

}  // namespace rt
