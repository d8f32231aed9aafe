#pragma once
// The fields of the result files: texts and integers right-justified in 16 characters, names
// shown as name titles.

#include <string>
#include <string_view>

#include "GESystem.h"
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

// A real field of the result files: fixed point with 4 decimals.
inline std::string real_field(double value) { return rt::format_F(kResultFieldWidth, 4, value); }

// The four integer fields that open most rows: model, strategy, run, cycle.
inline std::string row_start(int model, int strategy, int run, int cycle) {
  return integer_field(model) + integer_field(strategy) + integer_field(run) + integer_field(cycle);
}

// The environment field of a row: "TPE" for environment 0, else the name title of the type.
inline std::string environment_label(int e) {
  return e == 0 ? text_field("TPE") : name_title(brlib::ge_system().ETs(e).ETName);
}

}  // namespace tallis
