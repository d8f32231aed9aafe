#pragma once
// The per-call error state of the numerics layer. Every routine clears it on entry and records
// the worst error it meets; N1RTY tells the caller whether the preceding call failed. Whether an
// error is printed and whether it ends the program depends on its severity and on ERSET.

#include <string>

namespace num {

enum class Severity : int {
  None = 0,
  Note = 1,
  Alert = 2,
  Warning = 3,
  Fatal = 4,
  Terminal = 5,
};

// Sets the print and stop actions of errors of severity `iersvr` (1..5; 0 = every severity).
// Actions: -1 leave as it is, 0 off, 1 on, 2 back to the start-up setting (print warnings and
// worse, stop on fatal and terminal errors).
void ERSET(int iersvr, int ipact, int isact);

// Severity (0..5) of the error of the most recently called numerics routine; 0 = it succeeded.
// Any option gives the same answer.
int N1RTY(int iopt = 1);

// For the layer's own routines: clear the state at the start of a call, record an error.
// report_error prints and stops (rt::stop) as the ERSET settings say; it returns when they do
// not stop, and the routine then returns without a result.
void begin_call();
void report_error(Severity severity, const std::string& routine, const std::string& message);

}  // namespace num
