#pragma once
// The kinds of read on a unit: list-directed (free-format) reads, skip read, name field read,
// peek, digit-row read. Every read error ends the program with a message that names the file
// and the line.
//
// List-directed rules: blanks, tabs and commas separate values; a read that still needs values
// goes on to the following records, passing blank records; once the last item is filled the
// rest of that record is ignored; every read starts on a new record; "r*v" repeats v r times,
// "r*" is r null values; a null value (",,") leaves its item unchanged; "/" ends the read and
// leaves the remaining items unchanged. A text item is one token, quoted ('...' or "...", a
// doubled quote inside stands for one) when it holds a blank or a comma.

#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>

#include "runtime/Units.h"

namespace rt {

// A text item: the token is cut or blank-padded to width characters (width < 0: kept as read).
struct Text {
  std::string* value;
  int width;
};
inline Text text(std::string& value, int width) { return Text{&value, width}; }

// One list-directed read in progress. The constructor reads the first record (so a read with no
// items consumes one record); items are then filled in order. Destroying it ends the read.
class ListRead {
public:
  explicit ListRead(Unit& unit);
  explicit ListRead(int unit_number);
  ListRead(const ListRead&) = delete;
  ListRead& operator=(const ListRead&) = delete;

  // 32-bit integer item: refuses a value with a decimal point or exponent, or out of range.
  ListRead& get(int& item);
  // 8-bit integer item: refuses a value outside -128..127.
  ListRead& get(std::int8_t& item);
  // Real item: takes 1, 1.5, -.5, 1e3, 1E-3, 1d3, 1.5D+2; stored as the nearest float.
  ListRead& get(float& item);
  // Text item, cut or padded to its width.
  ListRead& get(Text item);
  // A text item needs its width: pass text(s, width).
  ListRead& get(std::string& item) = delete;
  // Every element of a range (a span, a vector, an Array1 ...) in order.
  template <std::ranges::range Range>
  ListRead& get(Range&& range) {
    for (auto& item : range) get(item);
    return *this;
  }
  // Stream-like spelling of get.
  template <class T>
  ListRead& operator>>(T&& item) {
    return get(item);
  }

  // True once a "/" has ended the read (later items are left unchanged).
  bool ended_by_slash() const { return slashed_; }

private:
  enum class Kind { Value, Null, Slash };
  struct Token {
    Kind kind = Kind::Null;
    std::string text;
    bool quoted = false;
  };
  // The next value of the read (the value of a pending repeat first), reading further records
  // when the current one is used up.
  Token next();
  // One value at pos_ (with its repeat count, if any).
  void scan_value(Token& out);
  // One value without repeat count: a quoted text or a run up to the next separator.
  void scan_single(Token& out);
  // The next value as an integer in lo..hi (range_note ends the out-of-range message); nothing
  // for a null value or after a slash.
  std::optional<long long> next_integer(long long lo, long long hi, std::string_view range_note);
  [[noreturn]] void bad(std::string_view what) const;

  Unit& unit_;
  const std::string* record_ = nullptr;
  std::size_t pos_ = 0;
  bool slashed_ = false;
  bool after_value_ = false;  // a value or null ended right before pos_ (comma handling)
  int repeat_ = 0;            // values still to give from a repeat r*v
  Token repeated_;
};

// A whole list-directed read: read_list(unit, a, b, text(name, 16), values_span).
template <class... Items>
void read_list(Unit& unit, Items&&... items) {
  ListRead r(unit);
  (r.get(items), ...);
}
template <class... Items>
void read_list(int unit_number, Items&&... items) {
  read_list(unit(unit_number), std::forward<Items>(items)...);
}

// The most values that list-directed reads of the text can give: one per token and per comma (a
// null value), a repeat "r*v" or "r*" counting as r. A bound on what any count in the text can
// ask of it.
long long most_list_values(std::string_view text);

// Skip read: consumes exactly one record, whatever it holds; end of file is a read error.
void skip_read(Unit& unit);
// Name field read: the next whole record cut or blank-padded to width (leading blanks kept,
// never tested for "!"); end of file is a read error.
std::string read_name(Unit& unit, int width);
// Peek: a list-directed read of one item, then a step back to the record that held the value.
template <class T>
void peek(Unit& unit, T& item) {
  {
    ListRead r(unit);
    r.get(item);
  }
  unit.step_back();
}
// Digit-row read: one value per item from one record: blanks are passed over and the first
// non-blank character c gives c - '0'; the rest of the record is ignored. A record that ends
// before every item has its value is a read error.
void read_digits(Unit& unit, std::span<std::int8_t> items);
void read_digits(Unit& unit, std::span<int> items);

}  // namespace rt
