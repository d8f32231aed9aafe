#include "Brlibm_SpecifyRandomEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FileTables.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "numerics/Random.h"

namespace brlib {

namespace {

// Random effect types of a gene slot; any other positive value behaves as PartialOverDominance.
enum class RandomEffect : std::int32_t {
  NoDominance = 1,
  NoOverDominance = 2,
  PartialOverDominance = 3,
};

void draw_gene_effects(GESystem& ges) {
  for (int g = 1; g <= ges.NumGenes; ++g) {
    Gene& gene = ges.Genes(g);
    const int n = class_count(gene.NumAlleles);
    for (int s = 1; s <= gene.NumGeneTraits; ++s) {
      for (int e = 1; e <= ges.NumETs; ++e) {
        if (gene.GeneNetwork(s, e) != 0 || gene.GenePlugin(s, e) != 0) continue;
        const std::int32_t type = gene.EffectType(s, e);
        if (type <= 0) continue;
        std::vector<float> values(static_cast<std::size_t>(n));
        num::RNUN(n, values.data());
        random_gene_values(type, gene.NumAlleles, values);
        for (int c = 1; c <= n; ++c) gene.GenoValue(s, e, c) = values[std::size_t(c - 1)];
      }
    }
  }
}

void draw_network_values(GESystem& ges) {
  for (int j = 1; j <= ges.NumNetworks; ++j) {
    EpistaticNetwork& net = ges.Networks(j);
    if (net.NetFitnessType <= 0) continue;
    const int n = net.NumCombinations;
    std::vector<float> values(std::size_t(std::max(n, 0)));
    num::RNUN(n, values.data());
    for (int c = 1; c <= n; ++c) {
      net.NetValues(c) = cut_to_three_decimals(float(double(values[c - 1]) * double(net.NumNetGenes)));
    }
  }
}

}  // namespace

float cut_to_three_decimals(float v) {
  // The product is formed in double from the stored float, so a float just below a multiple of
  // 0.001 drops to the step below it (the float nearest 0.7 becomes 0.699).
  const auto thousandths = static_cast<std::int32_t>(std::trunc(double(v) * 1000.0));
  return float(thousandths) / 1000.0f;
}

void random_gene_values(int effect_type, int num_alleles, std::span<float> values) {
  if (num_alleles == 2 && values.size() == 3) {
    const float homozygote1 = values[0], drawn = values[1], homozygote2 = values[2];
    const double low = std::min(homozygote1, homozygote2);
    const double range = std::fabs(double(homozygote1) - double(homozygote2));
    switch (static_cast<RandomEffect>(effect_type)) {
      case RandomEffect::NoDominance:
        values[1] = float(low + range * 0.5);
        break;
      case RandomEffect::NoOverDominance:
        values[1] = float(low + range * double(drawn));  // the drawn Aa serves as the fraction
        break;
      case RandomEffect::PartialOverDominance:
      default:
        break;
    }
  }
  for (float& v : values) v = cut_to_three_decimals(v);
}

void BRLIB_SPECIFYRANDOMEFFECTS() {
  GESystem& ges = ge_system();
  FileTables& files = file_tables();

  // Swap the random-effects stream in, keeping the run stream's state.
  num::RNGET(files.RunSeed);
  if (files.EffectsSeed == 0) files.EffectsSeed = ges.GESeed;
  num::RNSET(files.EffectsSeed);

  draw_gene_effects(ges);
  draw_network_values(ges);
  ge_system_changed();

  // Swap it out again: the next model starts where this one stopped.
  num::RNGET(files.EffectsSeed);
  num::RNSET(files.RunSeed);
}

}  // namespace brlib
