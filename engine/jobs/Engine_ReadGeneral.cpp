#include "Engine_ReadGeneral.h"

namespace engine {

void ENGINE_READVERSION(JobStatus&) {}
void ENGINE_READGENERAL(JobStatus&) {}
void ENGINE_READENVIRONMENTS(JobStatus&) {}
void ENGINE_READTRAITS(JobStatus&) {}

}  // namespace engine
