/*
 * Turns SIGINT and SIGTERM into a flag that the run reads after each record, and ignores SIGPIPE
 * and SIGXFSZ.
 */
#include "RunSignals.h"

#include <csignal>
#include <string>

#include "runtime/Stop.h"

namespace tallis {

namespace {

// Written only by the handler and 0 until a signal arrives.
volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal) { received = signal; }

}  // namespace

void watch_run_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that the signal interrupts instead of failing them.
  action.sa_flags = SA_RESTART | SA_RESETHAND;  // the second signal takes its default course
  for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

void end_run_when_signalled(int model, int strategy, int run, int cycle) {
  // The flag is read once, so the message names the signal seen at this check.
  const int signal = received;
  if (signal == 0) return;
  rt::stop(std::string("--Run ended by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
           " after the record of model " + std::to_string(model) + ", strategy " + std::to_string(strategy) +
           ", run " + std::to_string(run) + ", cycle " + std::to_string(cycle) + ": the rows made so far are kept");
}

}  // namespace tallis
