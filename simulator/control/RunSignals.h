#pragma once
// The signals a run meets: SIGINT and SIGTERM end it after the record in progress, so that the
// rows already made are kept; a closed console (SIGPIPE) and a file past its size limit (SIGXFSZ)
// become failed writes, which the run handles itself, instead of ending the process.

namespace tallis {

// Installs the handling above for the whole process. A second SIGINT or SIGTERM ends the
// process at once.
void watch_run_signals();

// Ends the run with a message naming the signal and the record just kept, when SIGINT or SIGTERM
// came since the start.
void end_run_when_signalled(int model, int strategy, int run, int cycle);

}  // namespace tallis
