#pragma once
// Ending the program with a message. Library code never exits: it throws Fatal, and each
// program's main prints the message on the console and exits with status 1.

#include <stdexcept>
#include <string>

namespace rt {

class Fatal : public std::runtime_error {
public:
  explicit Fatal(const std::string& message) : std::runtime_error(message) {}
};

// Ends the program with the message (the run-time's stop with a message).
[[noreturn]] void stop(const std::string& message);

}  // namespace rt
