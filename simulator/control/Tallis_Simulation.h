#pragma once

namespace tallis {

// Runs every strategy of the strategy set on the current model: for each strategy every run, for
// each run every breeding cycle, with the records of cycle 0 and of every completed cycle.
// `parents_unit` is the unit of the open parents file (its header skipped); only the model's
// first draw of cross parents reads it. Returns false when the model was skipped because its
// first cross parents table could not be drawn (the reason is in the run log).
bool TALLIS_SIMULATION(int model, int parents_unit);

}  // namespace tallis
