#pragma once
// Ending the program with a message. Library code never exits: it throws Fatal, and each
// program's main prints the message on the console and exits with status 1.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace rt {

class Fatal : public std::runtime_error {
public:
  explicit Fatal(const std::string& message) : std::runtime_error(message) {}
};

// Steps that must all run however one of them fails (closing every file, say): each Fatal is
// held, and the first ends the program once the steps are done.
class FirstFailure {
public:
  template <class Step>
  void run(Step&& step) {
    try {
      step();
    } catch (const Fatal& e) {
      keep(e);
    }
  }
  void keep(const Fatal& failure) {
    if (!first_) first_ = failure;
  }
  void raise() const {
    if (first_) throw *first_;
  }

private:
  std::optional<Fatal> first_;
};

// The message of an allocation that fails outside the readers.
inline constexpr char kOutOfMemory[] = "Error: not enough memory for the run";

// The head of the message of an index fault that ends a program.
inline constexpr char kInternalFault[] = "Internal fault of the program: ";

// Ends the program with the message (the run-time's stop with a message).
[[noreturn]] void stop(const std::string& message);

// The body of a program's main: runs it, closes every unit (finishing lines in hand) and returns
// 0; when the body stops with a Fatal, an index fault or an allocation that fails, prints its
// message as a console line and returns 1.
int run_program(const std::function<void()>& body);

}  // namespace rt
