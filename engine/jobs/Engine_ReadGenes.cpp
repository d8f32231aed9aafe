#include "Engine_ReadGenes.h"

namespace engine {

void ENGINE_READGENES(JobStatus&) {}

}  // namespace engine
namespace engine {
void ENGINE_READQTLGENE(int, JobStatus&) {}
void ENGINE_READMARKERGENE(int, JobStatus&) {}
}  // namespace engine
