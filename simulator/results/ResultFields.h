#pragma once
// The fields of the result files: texts and integers right-justified in 16 characters, names
// shown as name titles.

#include <string>
#include <string_view>

#include "Text.h"
#include "runtime/Format.h"

namespace tallis {

inline constexpr int kResultFieldWidth = 16;

// One blank and the name without its trailing blanks, right-justified in 16 characters and cut
// to its first 16: how names of traits, environment types, rounds and strategies stand in the
// result files.
inline std::string name_title(std::string_view name) {
  std::string text = " ";
  text += brlib::trim_right(name);
  return rt::format_A(kResultFieldWidth, text);
}

// A text field of the result files.
inline std::string text_field(std::string_view text) { return rt::format_A(kResultFieldWidth, text); }

// An integer field of the result files.
inline std::string integer_field(long long value) { return rt::format_I(kResultFieldWidth, value); }

}  // namespace tallis
