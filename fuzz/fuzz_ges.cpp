// G-E system files: the reader (which ends with the TPE entity values), then everything that a run
// does with an accepted system and that indexes its tables by the numbers read: the target
// genotypes, the model update (random effects, targets, TPE entities again, the plug-in update)
// and the genotype values of a small population, per environment type and in the TPE.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_GenotypeValues.h"
#include "Brlibm_GenotypeValuesTPE.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_TargetGenotypes.h"
#include "Brlibm_UpdateGESystem.h"
#include "FuzzSupport.h"
#include "GESystem.h"
#include "Population.h"

namespace {

using namespace brlib;

// Individuals valued: a few cover the genotype classes at both ends and some between.
constexpr int kIndividuals = 4;

// Larger systems are read and targeted but not valued: the population's tables grow with genes
// times traits times environment types (counted in floating point, where no count overflows).
constexpr double kMostValueCells = 1 << 20;

// Each individual has a valid allele of every gene on both homologues, and one value column per
// trait with one slot per environment type.
void value_population() {
  const GESystem& ges = ge_system();
  if (ges.NumGenes < 1 || ges.NumETs < 1 || ges.NumTraits < 1) return;
  if (double(ges.NumGenes) * kIndividuals > kMostValueCells ||
      double(ges.NumTraits) * ges.NumETs * kIndividuals > kMostValueCells)
    return;
  Population pop;
  pop.PopSize = kIndividuals;
  BRLIB_INITIALISE(int(RecordPart::Genotypes), pop);
  for (int i = 1; i <= kIndividuals; ++i)
    for (int g = 1; g <= ges.NumGenes; ++g) {
      const int n = std::max<int>(ges.Genes(g).NumAlleles, 1);
      pop.Genotype(i, g, 1) = std::int8_t(1 + (i - 1) % n);
      pop.Genotype(i, g, 2) = std::int8_t(n - (i * 7) % n);
    }
  pop.Values.NumValueTraits = ges.NumTraits;
  pop.Values.NumEnvSlots = ges.NumETs;
  BRLIB_INITIALISE(int(RecordPart::Values), pop);
  for (int q = 1; q <= ges.NumTraits; ++q) pop.Values.ValueTraits(q) = q;
  for (int i = 1; i <= kIndividuals; ++i)
    for (int s = 1; s <= ges.NumETs; ++s) pop.Values.EnvSlotET(i, s) = s;
  fuzzsupport::read_or_refuse([&] {
    BRLIB_GENOTYPEVALUES(pop, pop.Values);
    BRLIB_GENOTYPEVALUESTPE(pop, pop.Values);
  });
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), pop);
  BRLIB_CLOSEDOWN(int(RecordPart::Genotypes), pop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_input("input.ges", data, size);
  bool accepted = false;
  fuzzsupport::read_or_refuse([&] {
    BRLIB_READGESYSTEM(std::string("input.ges"));
    accepted = true;
  });
  if (accepted) {
    fuzzsupport::read_or_refuse([] {
      BRLIB_TARGETGENOTYPES();
      BRLIB_DEFINETPEENTITYVALUES(2);
      BRLIB_UPDATEGESYSTEM();
    });
    value_population();
  }
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  return 0;
}
