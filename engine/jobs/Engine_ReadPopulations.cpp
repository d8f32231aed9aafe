#include "Engine_ReadPopulations.h"

namespace engine {

void ENGINE_READPOPULATIONS(JobStatus&) {}
void ENGINE_READDIAGNOSTICS(JobStatus&) {}

}  // namespace engine
namespace engine {
void ENGINE_READSPECIFIED(JobStatus&, int) {}
}  // namespace engine
