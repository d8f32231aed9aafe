#pragma once
// The console: lines of text on standard output (ended like every line the system writes, CR LF)
// and the pause until Enter on standard input. Tests may redirect both streams.

#include <iosfwd>
#include <string_view>

namespace rt {

// Writes text as one console line.
void console_line(std::string_view text = {});
// Non-advancing console output (the line stays open for the next write).
void console_partial(std::string_view text);
// Shows the message on a line of its own and waits until Enter is pressed; end of input ends
// the pause too.
void pause(std::string_view message);
// Redirects console output and input (nullptr restores standard output / standard input).
void set_console(std::ostream* out, std::istream* in = nullptr);

}  // namespace rt
