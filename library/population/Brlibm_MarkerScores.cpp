#include "Brlibm_MarkerScores.h"

#include <algorithm>

#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"

namespace brlib {

void BRLIB_MARKERSCORES(Population& population) {
  population.MarkerScore.fill(0.0f);
  const GESystem& ges = ge_system();
  if (ges.MarkerSwitch == 0) return;
  // Nothing to score without the caller's tables or the marker set.
  if (!population.MarkerScore.made() || !population.Genotype.made() || !ges.Traits.made()) return;
  const Trait& markers = ges.Traits(0);
  const int size = std::min({population.PopSize, int(population.MarkerScore.size()), population.Genotype.pop_size()});
  for (int i = 1; i <= size; ++i) {
    float score = 0.0f;
    for (int k = 1; k <= markers.NumTraitGenes; ++k) {
      const int g = markers.TraitGenes(k);
      if (g < 1 || g > ges.NumGenes) continue;
      const Gene& gene = ges.Genes(g);
      const int a1 = population.Genotype(i, g, 1);
      const int a2 = population.Genotype(i, g, 2);
      const int n = gene.NumAlleles;
      // An allele outside the gene (a locus never filled) or a locus without marker values has
      // no class in the table: it adds nothing.
      if (a1 < 1 || a1 > n || a2 < 1 || a2 > n) continue;
      const int q = genotype_class(a1, a2, n);
      if (!gene.MarkerValue.made() || q > gene.MarkerValue.upper()) continue;
      score += gene.MarkerValue(q);
    }
    population.MarkerScore(i) = score;
  }
}

}  // namespace brlib
