#pragma once
// The G-E system of the value benchmarks: traits of additive two-allele genes (genes
// (t - 1) x genes_per_trait + 1 .. t x genes_per_trait for trait t) with value e x (3 - class)
// in environment type e, within-plot error 1 + e and among-plot error 0.5 e, and equally
// frequent environment types. Genes after the traits' genes are left as plain loci.

#include "Brlibm_Closedown.h"
#include "GESystem.h"

namespace benchsystem {

inline void load_additive_system(int traits, int ets, int genes_per_trait, int num_genes) {
  using namespace brlib;
  BRLIB_CLOSEDOWN(9);
  GESystem& ge = ge_system();
  ge.AlleleModel = 0;
  ge.NumETs = ets;
  ge.NumTraits = traits;
  ge.NumGenes = num_genes;
  ge.ETs.make(1, ets);
  for (int e = 1; e <= ets; ++e) ge.ETs(e).ETFreq = 1.0f / float(ets);
  ge.Traits.make(0, traits);
  ge.Genes.make(1, num_genes);
  for (int t = 1; t <= traits; ++t) {
    Trait& trait = ge.Traits(t);
    trait.ErrorTable.make(1, ets, 1, 3);
    for (int e = 1; e <= ets; ++e) {
      trait.ErrorTable(e, 1) = 1.0f + float(e);
      trait.ErrorTable(e, 2) = 0.5f * float(e);
    }
    trait.NumTraitGenes = trait.NumAdditiveGenes = genes_per_trait;
    trait.TraitGenes.make(1, genes_per_trait);
    trait.GeneTraitSlot.make(1, genes_per_trait, 1);
    trait.AdditiveGenes.make(1, genes_per_trait);
    trait.TraitNetworks.make(1, 0);
    trait.TraitPlugins.make(1, 0);
    for (int j = 1; j <= genes_per_trait; ++j) {
      const int g = (t - 1) * genes_per_trait + j;
      trait.TraitGenes(j) = trait.AdditiveGenes(j) = g;
      Gene& gene = ge.Genes(g);
      gene.NumGeneTraits = 1;
      gene.GeneTraits.make(1, 1, t);
      gene.GenoValue.make(1, 1, 1, ets, 1, 3);
      for (int e = 1; e <= ets; ++e)
        for (int c = 1; c <= 3; ++c) gene.GenoValue(1, e, c) = float(e * (3 - c));
    }
  }
}

}  // namespace benchsystem
