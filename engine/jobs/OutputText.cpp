#include "OutputText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "runtime/Format.h"
#include "runtime/Stop.h"

namespace engine {

namespace {

// An empty or all-blank string gives an empty string.
std::string trim_left(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

// A field containing an asterisk, or one that starts with a non-blank right after text that is
// neither a blank nor a comma, is replaced by one blank plus the bare value. Example: I3 of 1234
// would print asterisks, so " 1234" is written instead.
void OutputText::field(std::string formatted, const std::string& bare) {
  const bool overflow = formatted.find('*') != std::string::npos;
  if (overflow || (!formatted.empty() && formatted.front() != ' ' && touches())) {
    text_.push_back(' ');
    text_ += bare;
  } else {
    text_ += formatted;
  }
}

OutputText& OutputText::I(int w, long long value) {
  // The common case, a value with room to spare, without building strings.
  char digits[24];
  const std::size_t n = std::size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  // Only a result strictly shorter than w is padded here; w=5 and -42 give "  -42". An exact fit,
  // or a width of 0 or less, goes through field() so it can be checked against the text before it.
  if (w > 0 && n < std::size_t(w)) {
    text_.append(std::size_t(w) - n, ' ');
    text_.append(digits, n);
    return *this;
  }
  field(rt::format_I(w, value), std::to_string(value));
  return *this;
}

OutputText& OutputText::F(int w, int d, double value) {
  if (!std::isfinite(value))
    rt::stop("the value " + std::string(std::isnan(value) ? "NaN" : value > 0 ? "+Infinity" : "-Infinity") +
             " cannot be written as a number that reads back");
  // The common case, a value with room to spare, printed as the fixed format prints it.
  char digits[64];
  int n = int(sizeof digits);
  if (d > 0) {
    // The last buffer byte is kept free for the terminating NUL that strpbrk below relies on. A
    // failed conversion sets n to the full buffer size.
    const auto r = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed, d);
    n = r.ec == std::errc() ? int(r.ptr - digits) : int(sizeof digits);
    if (n < int(sizeof digits)) digits[n] = '\0';
  }
  // A negative value whose digits are all zero loses its minus: -0.001 with d=2 prints "0.00". The
  // memmove also moves the NUL.
  if (n > 0 && digits[0] == '-' && std::strpbrk(digits, "123456789") == nullptr) {
    std::memmove(digits, digits + 1, std::size_t(n));  // a value that rounds to zero has no minus
    --n;
  }
  if (n > 0 && n < w) {
    text_.append(std::size_t(w - n), ' ');
    text_.append(digits, std::size_t(n));
    return *this;
  }
  // The bare value comes from a 64-wide F format with its leading blanks cut.
  field(rt::format_F(w, d, value), trim_left(rt::format_F(64, d, value)));
  return *this;
}

OutputText& OutputText::A(std::string_view text) {
  text_ += text;
  return *this;
}

OutputText& OutputText::X(int n) {
  if (n > 0) text_.append(std::size_t(n), ' ');
  return *this;
}

namespace {
// A file's text goes out once this much of it is in hand.
constexpr std::size_t kPiece = std::size_t(1) << 20;
}  // namespace

// Spilling happens only at a line end, so line_start_ can safely reset to 0 after a spill.
OutputText& OutputText::end_line() {
  text_ += "\r\n";
  line_start_ = text_.size();
  if (!path_.empty() && text_.size() >= kPiece) spill();
  return *this;
}

OutputText& OutputText::list(int w, std::span<const std::int32_t> values, int per_line) {
  int on_line = 0;
  for (std::int32_t v : values) {
    // The line break comes before the next value once per_line values are on the line. The final
    // end_line means an empty list still writes one empty line.
    if (on_line == per_line) {
      end_line();
      on_line = 0;
    }
    I(w, v);
    ++on_line;
  }
  return end_line();
}

OutputText& OutputText::list(int w, int d, std::span<const float> values, int per_line) {
  int on_line = 0;
  for (float v : values) {
    if (on_line == per_line) {
      end_line();
      on_line = 0;
    }
    F(w, d, v);
    ++on_line;
  }
  return end_line();
}

OutputText::~OutputText() {
  // An open file here means finish() was not reached. The file is closed and removed, and any
  // removal error is ignored.
  if (file_) {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

// The file is closed and removed before the stop, so a write error leaves no partial file behind.
void OutputText::fail(const std::string& what) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  rt::stop(what + " '" + path_ + "'");
}

void OutputText::spill() {
  if (!file_) {
    // Binary mode keeps the CR LF pairs exactly as written. The first spill creates or truncates
    // the file.
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) rt::stop("Cannot create the file '" + path_ + "'");
  }
  if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) fail("Cannot write the file");
  text_.clear();
  line_start_ = 0;
}

void OutputText::finish() {
  // Every remaining piece is written first. A failed flush or close then removes the file and
  // stops the job.
  spill();
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) fail("Cannot write the file");
}

}  // namespace engine
