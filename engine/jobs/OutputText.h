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
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class OutputText {
public:
  // A text kept in memory.
  OutputText() = default;
  // The text of the file `path`: written out in pieces as it grows and finished by finish().
  // A file that is begun and not finished is removed again.
  explicit OutputText(std::string path) : path_(std::move(path)) {}
  OutputText(const OutputText&) = delete;
  OutputText& operator=(const OutputText&) = delete;
  ~OutputText();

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

  // n characters appended at the end, for the caller to fill (allele rows).
  char* grow(std::size_t n) {
    const std::size_t at = text_.size();
    text_.resize(at + n);
    return text_.data() + at;
  }

  // The text not yet written to the file (all of it for a text kept in memory).
  const std::string& text() const { return text_; }

  // Writes the rest of the text and closes the file (created or overwritten). A file that
  // cannot be created or written is removed again and ends the job with a message naming it.
  void finish();

private:
  // Appends a formatted field, widened as described above when it overflows or touches the
  // value before it; `bare` gives the value in its own width.
  void field(std::string formatted, const std::string& bare);
  // Whether a value starting in the next column would run into the text before it.
  bool touches() const {
    return text_.size() > line_start_ && text_.back() != ' ' && text_.back() != ',';
  }

  // Writes the text in hand to the file, opening it first.
  void spill();
  void fail(const std::string& what);

  std::string text_;
  std::size_t line_start_ = 0;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace engine
