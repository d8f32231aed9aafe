#pragma once
// Fixed-width texts: every name of the G-E system and of a population is kept blank-padded to
// its field width, so that comparisons take the whole field.

#include <cstddef>
#include <string>
#include <string_view>

namespace brlib {

// A field of `width` blanks.
inline std::string blanks(std::size_t width) { return std::string(width, ' '); }

// The text cut or blank-padded to exactly `width` characters.
inline std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The text without its trailing blanks (for joining and printing).
inline std::string_view trim_right(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace brlib
