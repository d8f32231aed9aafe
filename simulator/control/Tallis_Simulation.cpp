#include "Tallis_Simulation.h"

namespace tallis {

// STUB: the simulation of a model is not built yet; the model loop calls this in its place.
void TALLIS_SIMULATION(int /*model*/, int /*parents_unit*/) {}

}  // namespace tallis
