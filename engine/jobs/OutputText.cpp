#include "OutputText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "runtime/Format.h"
#include "runtime/Stop.h"

namespace engine {

namespace {

std::string trim_left(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

void OutputText::field(std::string formatted, const std::string& bare) {
  const bool overflow = formatted.find('*') != std::string::npos;
  const bool touches = !formatted.empty() && formatted.front() != ' ' && text_.size() > line_start_ &&
                       text_.back() != ' ' && text_.back() != ',';
  if (overflow || touches) {
    text_.push_back(' ');
    text_ += bare;
  } else {
    text_ += formatted;
  }
}

OutputText& OutputText::I(int w, long long value) {
  field(rt::format_I(w, value), std::to_string(value));
  return *this;
}

OutputText& OutputText::F(int w, int d, double value) {
  if (!std::isfinite(value))
    rt::stop("the value " + std::string(std::isnan(value) ? "NaN" : value > 0 ? "+Infinity" : "-Infinity") +
             " cannot be written as a number that reads back");
  std::string formatted = rt::format_F(w, d, value);
  // Only an overflowing or touching field needs its own width.
  if (formatted.find('*') == std::string::npos && formatted.front() == ' ') {
    text_ += formatted;
    return *this;
  }
  field(std::move(formatted), trim_left(rt::format_F(64, d, value)));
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

OutputText& OutputText::end_line() {
  text_ += "\r\n";
  line_start_ = text_.size();
  return *this;
}

OutputText& OutputText::list(int w, std::span<const std::int32_t> values, int per_line) {
  int on_line = 0;
  for (std::int32_t v : values) {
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

void OutputText::save(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) rt::stop("Cannot create the file '" + path + "'");
  const bool written = std::fwrite(text_.data(), 1, text_.size(), f) == text_.size();
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !flushed || !closed) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    rt::stop("Cannot write the file '" + path + "'");
  }
}

}  // namespace engine
