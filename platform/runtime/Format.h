#pragma once
// Fixed-format and list-directed (free-format) output.
//
// Fixed format: Iw, Iw.m, Fw.d, Ew.d, Gw.d, Aw, A, wX and literal text, composed into a line:
//   unit(31).write_line(rt::Line().I(5, n).X(2).F(10, 3, x).A(name));
// A number too wide for its field fills the field with asterisks. Numbers are rounded as printf
// rounds them, from the exact binary value; a value that rounds to zero prints without a minus.
//
// Free format (list-directed): one leading blank; texts back to back; a text after a number is
// preceded by one blank; a 32-bit integer right-justified in 12 columns; a float in G15.7.
//   unit(30).write_line(rt::list_line("CPU_TIME taken: ", "TimeBegin=", t0, " TimeEnd=", t1));

#include <string>
#include <string_view>

namespace rt {

// --- single fields (each returns exactly w characters, Aw excepted when w < 0) ---------------
// Integer right-justified in w columns; with m >= 0 at least m digits (leading zeros).
std::string format_I(int w, long long value, int m = -1);
// Fixed point with d decimals in w columns (the leading zero of |x| < 1 dropped when it does not
// fit); NaN and infinities fill the field with asterisks.
std::string format_F(int w, int d, double value);
// Exponent form 0.ddddE+ee in w columns (E+eee without the E when the exponent has 3 digits).
std::string format_E(int w, int d, double value);
// General form: F(w-4).(d-k) followed by 4 blanks when the value rounded to d significant digits
// lies in [0.1, 10^d) (k its decimal exponent; zero uses d-1 decimals), else Ew.d.
std::string format_G(int w, int d, double value);
// Text in w columns: cut to its first w characters, or right-justified (blanks before it).
std::string format_A(int w, std::string_view text);

// A fixed-format line under construction.
class Line {
public:
  Line& I(int w, long long value) { s_ += format_I(w, value); return *this; }
  Line& I(int w, int m, long long value) { s_ += format_I(w, value, m); return *this; }
  Line& F(int w, int d, double value) { s_ += format_F(w, d, value); return *this; }
  Line& E(int w, int d, double value) { s_ += format_E(w, d, value); return *this; }
  Line& G(int w, int d, double value) { s_ += format_G(w, d, value); return *this; }
  // The text at its full length (A without a width, and literal text).
  Line& A(std::string_view text) { s_ += text; return *this; }
  Line& A(int w, std::string_view text) { s_ += format_A(w, text); return *this; }
  // n blanks.
  Line& X(int n) { if (n > 0) s_.append(std::size_t(n), ' '); return *this; }

  const std::string& str() const { return s_; }
  operator std::string_view() const { return s_; }

private:
  std::string s_;
};

// A free-format (list-directed) line under construction.
class ListLine {
public:
  // A line with no items is empty (no leading blank).
  ListLine() = default;
  ListLine& add(std::string_view text);
  ListLine& add(const char* text) { return add(std::string_view(text)); }
  ListLine& add(const std::string& text) { return add(std::string_view(text)); }
  ListLine& add(int value);
  ListLine& add(float value);
  // Reals are single precision: convert explicitly so the value written is the stored one.
  ListLine& add(double value) = delete;
  ListLine& add(char value) = delete;
  ListLine& add(bool value) = delete;

  const std::string& str() const { return s_; }
  operator std::string_view() const { return s_; }

private:
  std::string s_;
  bool after_number_ = false;
};

// One free-format line made of the items in order (texts, ints, floats).
template <class... Items>
std::string list_line(const Items&... items) {
  ListLine l;
  (l.add(items), ...);
  return l.str();
}

}  // namespace rt
