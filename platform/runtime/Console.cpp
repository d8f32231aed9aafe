/*
 * Routes console lines, partial writes and the Enter pause through a pair of replaceable stream
 * pointers. While a pointer is null, standard output or standard input is used, and set_console
 * swaps them for every later call.
 */
#include "runtime/Console.h"

#include <iostream>
#include <string>

namespace rt {

namespace {
std::ostream* console_out = nullptr;
std::istream* console_in = nullptr;
std::ostream& out() { return console_out ? *console_out : std::cout; }
std::istream& in() { return console_in ? *console_in : std::cin; }
}  // namespace

void console_line(std::string_view text) {
  out() << text << "\r\n";
  out().flush();
}

void console_partial(std::string_view text) {
  out() << text;
  out().flush();
}

void pause(std::string_view message) {
  console_line(message);
  std::string answer;
  std::getline(in(), answer);  // end of input ends the pause as Enter does
  // Clears the end-of-file or fail state so that a later pause on the same input can read again.
  in().clear();
}

void set_console(std::ostream* out_stream, std::istream* in_stream) {
  console_out = out_stream;
  console_in = in_stream;
}

}  // namespace rt
