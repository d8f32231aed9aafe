#include "Engine_ReadNetworks.h"

namespace engine {

void ENGINE_READNETWORKS(JobStatus&) {}
void ENGINE_READPLUGINS(JobStatus&) {}

}  // namespace engine
