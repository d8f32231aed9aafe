#pragma once
// The text of one output file, built line by line in fixed columns and saved in one piece, so
// that a file is either written whole or not at all.
//
// Numbers keep their fixed field when they fit it and a reader can still tell them from what
// stands before them; a number that would print as asterisks, or that would run into the value
// before it, is written in the width it needs with one blank before it, so that a list-directed
// reader reads back exactly what was written. A value no reader can read back (NaN, infinity)
// ends the write with a message that names it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class OutputText {
public:
  // Iw: an integer right-aligned in w columns.
  OutputText& I(int w, long long value);
  // Fw.d: a fixed-point number with d decimals right-aligned in w columns.
  OutputText& F(int w, int d, double value);
  // A: the text at its full length, trailing blanks included.
  OutputText& A(std::string_view text);
  // wX: n blanks.
  OutputText& X(int n);
  // One character (digits and separators of allele rows).
  OutputText& put(char c) {
    text_.push_back(c);
    return *this;
  }
  // Ends the line (CR LF).
  OutputText& end_line();
  // A whole line of text.
  OutputText& line(std::string_view text) { return A(text).end_line(); }
  // A line with no characters.
  OutputText& empty_line() { return end_line(); }

  // A list in Iw fields, `per_line` values to a line, the last line ended.
  OutputText& list(int w, std::span<const std::int32_t> values, int per_line = 1000);
  // A list in Fw.d fields, `per_line` values to a line, the last line ended.
  OutputText& list(int w, int d, std::span<const float> values, int per_line);

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); line_start_ = 0; }

  // Writes the text as the file `path` (created or overwritten). A file that cannot be created
  // or written is removed again and ends the job with a message naming it.
  void save(const std::string& path) const;

private:
  // Appends a formatted field, widened as described above when it overflows or touches the
  // value before it; `bare` gives the value in its own width.
  void field(std::string formatted, const std::string& bare);

  std::string text_;
  std::size_t line_start_ = 0;
};

}  // namespace engine
