#pragma once
// Job step 5: the gene section of the engine input file.

#include "Engine_Jobs.h"

namespace engine {

void ENGINE_READGENES(JobStatus& status);  // step 5
// The slot tables, marker row and QTL rows of gene g (NumGeneTraits >= 1).
void ENGINE_READQTLGENE(int gene, JobStatus& status);
// One marker row of gene g from the current line.
void ENGINE_READMARKERGENE(int gene, JobStatus& status);

}  // namespace engine
