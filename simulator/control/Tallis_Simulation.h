#pragma once

namespace tallis {

// Simulates every strategy over its runs and breeding cycles for one model of the G-E system;
// the crosses of cycle 1 come from the parents file open on `parents_unit` unless the parents
// are "random".
void TALLIS_SIMULATION(int model, int parents_unit);

}  // namespace tallis
