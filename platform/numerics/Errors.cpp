/*
 * Keeps one process-wide error record for the numerics layer: a table of print and stop actions
 * per severity, changed through ERSET, and the worst severity met since the last begin_call.
 * report_error raises that record, builds the message and applies the actions of its severity.
 * N1RTY reads the record back, so it shows only the call that ran most recently.
 */
#include "numerics/Errors.h"

#include <array>
#include <iostream>

#include "runtime/Stop.h"

namespace num {
namespace {

struct Actions {
  bool print;
  bool stop;
};

// Index 1..5 by severity; the start-up setting prints warnings and worse and stops on fatal and
// terminal errors.
constexpr std::array<Actions, 6> kStartup = {{{false, false},
                                              {false, false},
                                              {false, false},
                                              {true, false},
                                              {true, true},
                                              {true, true}}};

// Made on first use by state() and shared by every routine of the layer; slot 0 of actions belongs
// to Severity::None.
struct ErrorState {
  std::array<Actions, 6> actions = kStartup;
  Severity last = Severity::None;
};

ErrorState& state() {
  static ErrorState s;
  return s;
}

// Any action other than 0, 1 or 2 (such as -1) keeps the current setting.
bool apply(int action, bool current, bool startup) {
  switch (action) {
    case 0: return false;
    case 1: return true;
    case 2: return startup;
    default: return current;
  }
}

const char* severity_word(Severity s) {
  switch (s) {
    case Severity::Note: return "NOTE";
    case Severity::Alert: return "ALERT";
    case Severity::Warning: return "WARNING";
    case Severity::Fatal: return "FATAL ERROR";
    case Severity::Terminal: return "TERMINAL ERROR";
    case Severity::None: break;
  }
  return "ERROR";
}

}  // namespace

void ERSET(int iersvr, int ipact, int isact) {
  ErrorState& s = state();
  // iersvr 0 widens the range to all five severities; a negative value or one above 5 fails the
  // check below, and the call then changes nothing and reports nothing.
  const int first = iersvr == 0 ? 1 : iersvr;
  const int last = iersvr == 0 ? 5 : iersvr;
  if (first < 1 || last > 5) return;
  for (int i = first; i <= last; ++i) {
    s.actions[i].print = apply(ipact, s.actions[i].print, kStartup[i].print);
    s.actions[i].stop = apply(isact, s.actions[i].stop, kStartup[i].stop);
  }
}

int N1RTY(int /*iopt*/) { return int(state().last); }

void begin_call() { state().last = Severity::None; }

void report_error(Severity severity, const std::string& routine, const std::string& message) {
  ErrorState& s = state();
  // Only a worse error replaces the record, so a Warning after a Fatal still leaves N1RTY at 4.
  if (int(severity) > int(s.last)) s.last = severity;
  const Actions a = s.actions[std::size_t(severity)];
  const std::string text = std::string("*** ") + severity_word(severity) + " from " + routine + ". " + message;
  // Stop is tested before print, so a stopping error goes to rt::stop, and the line on cerr runs
  // only if that call returns.
  if (a.stop) rt::stop(text);
  if (a.print) std::cerr << text << '\n';
}

}  // namespace num
