#pragma once

namespace tallis {

// Runs one whole simulation from the settings file "Tallis.mio" in the working folder: start-up
// and its checks, the model loop, the timing lines and the close-down. Returns the exit status:
// 0 after a completed run, 1 after an error exit (its message shown on the console with a pause
// until Enter, or the end of input). A fatal error once the result files are open (a failed read
// or write, a failed allocation, SIGINT or SIGTERM) runs the close-down and goes to the run log
// and the console.
int TALLIS_MAIN();

// The close-down of a run once its result files are open: every result unit closed and the
// switched-off result files and the bulk files deleted, the input lists, the strategy set and the
// G-E system released; the first failure is raised once all of it was tried.
void close_down_run();

// Every model of the G-E system updated and simulated, the parents file (unless the parents are
// random) open for the run; returns how many models were simulated.
int simulate_models();

}  // namespace tallis
