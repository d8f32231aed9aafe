#include "Brlibm_TargetGenotypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GESystemCheck.h"
#include "GenotypeClass.h"
#include "LibraryError.h"
#include "Population.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

// Largest number of genotype combinations a network group may enumerate.
constexpr std::int64_t kMaxCombinations = 60000;

// Start values of the running TPE best and worst (deliberately not symmetric).
constexpr float kBestStart = -1.0e7f;
constexpr float kWorstStart = 1.0e8f;

// The population that holds every genotype combination of one network group.
Population& enumeration_population() {
  static Population population;
  return population;
}

void write_pair(Array3<std::int8_t>& table, int e, int g, AllelePair pair) {
  table(e, g, 1) = std::int8_t(pair.lo);
  table(e, g, 2) = std::int8_t(pair.hi);
}

bool has_network(const Gene& gene, int slot, int num_ets) {
  for (int e = 1; e <= num_ets; ++e)
    if (gene.GeneNetwork(slot, e) != 0) return true;
  return false;
}

bool has_plugin(const Gene& gene, int slot, int num_ets) {
  for (int e = 1; e <= num_ets; ++e)
    if (gene.GenePlugin(slot, e) != 0) return true;
  return false;
}

bool network_has_gene(const EpistaticNetwork& net, int gene) {
  for (int k = 1; k <= net.NumNetGenes; ++k)
    if (net.NetGenes(k) == gene) return true;
  return false;
}

// The best and worst of `count` candidates in the TPE, each valued by the ETFreq-weighted sum of
// value(i, e) over the environment types; among equal sums the lowest number wins, and candidate
// 1 is taken when none beats the start values.
struct TPEExtremes {
  int best = 1, worst = 1;
  float best_value = kBestStart, worst_value = kWorstStart;
};

template <class Value>
TPEExtremes tpe_extremes(const GESystem& ges, int count, Value value) {
  TPEExtremes x;
  for (int i = 1; i <= count; ++i) {
    const float u = float(tpe_sum(ges, [&](int e) { return value(i, e); }));
    if (u > x.best_value) {
      x.best_value = u;
      x.best = i;
    }
    if (u < x.worst_value) {
      x.worst_value = u;
      x.worst = i;
    }
  }
  return x;
}

// The work data of one network group.
struct NetworkGroup {
  Array1<std::int32_t> network_flags;  // (1:NumNetworks): 1 = member
  Array1<std::int32_t> gene_flags;     // (1:NumGenes): 1 = enumerated
  Array1<std::int32_t> place;          // (1:NumGenes): place value of an enumerated gene
  Array1<std::int32_t> counter;        // (1:NumGenes): class counter, starts at 1
};

// A marker locus adds its largest and smallest marker value to trait 0 in every column.
void BRLIB_TARGETGENOTYPES0(int g) {
  GESystem& ges = ge_system();
  const Gene& gene = ges.Genes(g);
  const int classes = std::min<int>(class_count(gene.NumAlleles), int(gene.MarkerValue.size()));
  if (!gene.MarkerValue.made() || classes < 1) return;  // a marker locus without marker values

  const Extremes x = first_extremes(classes, [&gene](int c) { return gene.MarkerValue(c); });
  const int best = x.largest, worst = x.smallest;
  const auto best_pair = class_alleles(best, gene.NumAlleles);
  const auto worst_pair = class_alleles(worst, gene.NumAlleles);
  const bool marker_set = ges.NumTraits >= 0;  // a negative trait count leaves no trait 0 to value
  for (int e = 1; e <= ges.NumETs + 1; ++e) {
    if (marker_set) {
      ges.BestValue(0, e) += gene.MarkerValue(best);
      ges.WorstValue(0, e) += gene.MarkerValue(worst);
    }
    write_pair(ges.TargetGenotype, e, g, best_pair);
    write_pair(ges.WorstGenotype, e, g, worst_pair);
  }
}

// Slot s of gene g acting additively on trait t.
void BRLIB_TARGETGENOTYPES1(int g, int s, int t) {
  GESystem& ges = ge_system();
  const Gene& gene = ges.Genes(g);
  const int n = gene.NumAlleles;
  const int classes = class_count(n);
  const int num_ets = ges.NumETs;
  if (classes < 1) return;

  for (int e = 1; e <= num_ets; ++e) {
    const Extremes x = first_extremes(classes, [&](int c) { return gene.GenoValue(s, e, c); });
    const int best = x.largest, worst = x.smallest;
    write_pair(ges.TargetGenotype, e, g, class_alleles(best, n));
    write_pair(ges.WorstGenotype, e, g, class_alleles(worst, n));
    ges.BestValue(t, e) += gene.GenoValue(s, e, best);
    ges.WorstValue(t, e) += gene.GenoValue(s, e, worst);
  }

  const TPEExtremes x = tpe_extremes(ges, classes, [&](int c, int e) { return gene.GenoValue(s, e, c); });
  const int tpe = num_ets + 1;
  write_pair(ges.TargetGenotype, tpe, g, class_alleles(x.best, n));
  write_pair(ges.WorstGenotype, tpe, g, class_alleles(x.worst, n));
  ges.BestValue(t, tpe) += x.best_value;
  ges.WorstValue(t, tpe) += x.worst_value;
}

// Every genotype combination of the group's enumerated genes, valued for trait t.
void BRLIB_TARGETGENOTYPES4(int t, NetworkGroup& group, int combinations) {
  GESystem& ges = ge_system();
  const int num_ets = ges.NumETs;
  const int num_genes = ges.NumGenes;
  Population& pop = enumeration_population();

  pop = Population{};
  pop.PopSize = combinations;
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Genotypes), pop);

  // The highest-numbered enumerated gene changes fastest; combination 1 has class 1 everywhere.
  for (int k = 1; k <= num_genes; ++k) {
    if (group.gene_flags(k) != 1) continue;
    const int n = ges.Genes(k).NumAlleles;
    const int classes = class_count(n);
    for (int i = 1; i <= combinations; ++i) {
      const AllelePair pair = class_alleles(group.counter(k), n);
      pop.Genotype(i, k, 1) = std::int8_t(pair.lo);
      pop.Genotype(i, k, 2) = std::int8_t(pair.hi);
      if (i % group.place(k) == 0) group.counter(k) = group.counter(k) % classes + 1;
    }
  }

  PopulationValues& values = pop.Values;
  values.NumValueTraits = 1;
  values.NumEnvSlots = num_ets;
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Values), pop);
  values.ValueTraits(1) = t;
  for (int i = 1; i <= combinations; ++i)
    for (int j = 1; j <= num_ets; ++j) values.EnvSlotET(i, j) = j;

  const auto class_of = [&pop, &ges](int i, int k) {
    return genotype_class(pop.Genotype(i, k, 1), pop.Genotype(i, k, 2), ges.Genes(k).NumAlleles);
  };

  // Additive genes of the trait that the group enumerates (a trait without genes has none, as
  // the system's check takes it, whatever its count says).
  const Trait& trait = ges.Traits(t);
  const int additive = trait.NumTraitGenes > 0 ? trait.NumAdditiveGenes : 0;
  for (int j = 1; j <= additive; ++j) {
    const int k = trait.AdditiveGenes(j);
    if (group.gene_flags(k) != 1) continue;
    const int m = trait.GeneTraitSlot(j);
    const Gene& gene = ges.Genes(k);
    for (int i = 1; i <= combinations; ++i) {
      const int c = class_of(i, k);
      for (int e = 1; e <= num_ets; ++e) values.GValue(i, 1, e) += gene.GenoValue(m, e, c);
    }
  }

  // The group's networks, each in the environment types it lists.
  Array1<std::int32_t> listed;
  for (int n = 1; n <= ges.NumNetworks; ++n) {
    if (group.network_flags(n) != 1) continue;
    const EpistaticNetwork& net = ges.Networks(n);
    if (net.NumCombinations < 1) continue;  // a network without genes or values adds nothing
    listed.make(1, num_ets, 0);
    for (int x = 1; x <= net.NumNetETs; ++x) {
      const int e = net.NetETs(x);
      if (e >= 1 && e <= num_ets) listed(e) = 1;
    }
    for (int i = 1; i <= combinations; ++i) {
      int index = 1;
      for (int k = 1; k <= net.NumNetGenes; ++k) index += (class_of(i, net.NetGenes(k)) - 1) * net.NetMultipliers(k);
      const float v = net.NetValues(index);
      for (int e = 1; e <= num_ets; ++e)
        if (listed(e) == 1) values.GValue(i, 1, e) += v;
    }
  }

  const auto copy_genes = [&](Array3<std::int8_t>& table, int e, int i) {
    for (int k = 1; k <= num_genes; ++k) {
      if (group.gene_flags(k) != 1) continue;
      table(e, k, 1) = pop.Genotype(i, k, 1);
      table(e, k, 2) = pop.Genotype(i, k, 2);
    }
  };

  for (int e = 1; e <= num_ets; ++e) {
    const Extremes x = first_extremes(combinations, [&](int i) { return values.GValue(i, 1, e); });
    const int best = x.largest, worst = x.smallest;
    ges.BestValue(t, e) += values.GValue(best, 1, e);
    copy_genes(ges.TargetGenotype, e, best);
    ges.WorstValue(t, e) += values.GValue(worst, 1, e);
    copy_genes(ges.WorstGenotype, e, worst);
  }

  const TPEExtremes x =
      tpe_extremes(ges, combinations, [&values](int i, int e) { return values.GValue(i, 1, e); });
  const int tpe = num_ets + 1;
  copy_genes(ges.TargetGenotype, tpe, x.best);
  copy_genes(ges.WorstGenotype, tpe, x.worst);
  ges.BestValue(t, tpe) += x.best_value;
  ges.WorstValue(t, tpe) += x.worst_value;

  BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::Genotypes), pop);
  BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::Values), pop);
}

// The network group of network slot s of gene g.
void BRLIB_TARGETGENOTYPES2(int g, int s, Array2<std::int32_t>& handled) {
  GESystem& ges = ge_system();
  const int num_ets = ges.NumETs;
  const int num_genes = ges.NumGenes;
  const int num_networks = ges.NumNetworks;
  const Gene& gene = ges.Genes(g);

  // Focal network: the one named in the highest-numbered environment type.
  int focal = 0;
  for (int e = 1; e <= num_ets; ++e)
    if (gene.GeneNetwork(s, e) != 0) focal = gene.GeneNetwork(s, e);
  const EpistaticNetwork& focal_net = ges.Networks(focal);
  const int t = focal_net.NetTrait;

  NetworkGroup group;
  group.network_flags.make(1, num_networks, 0);
  group.gene_flags.make(1, num_genes, 0);
  group.place.make(1, num_genes, 0);
  group.counter.make(1, num_genes, 1);

  // Members: the focal network and every network of its trait sharing a gene with it (one step).
  for (int n = 1; n <= num_networks; ++n) {
    const EpistaticNetwork& net = ges.Networks(n);
    if (n == focal) {
      group.network_flags(n) = 1;
      continue;
    }
    if (net.NetTrait != t) continue;
    for (int k = 1; k <= net.NumNetGenes; ++k) {
      if (network_has_gene(focal_net, net.NetGenes(k))) {
        group.network_flags(n) = 1;
        break;
      }
    }
  }

  // Enumerated genes, and the network slots they mark as handled.
  for (int k = 1; k <= num_genes; ++k) {
    const Gene& candidate = ges.Genes(k);
    if (handled(k, s) == 1) continue;
    bool in_any_network = false;
    for (int m = 1; m <= candidate.NumGeneTraits && !in_any_network; ++m)
      in_any_network = has_network(candidate, m, num_ets);
    if (!in_any_network) continue;
    for (int n = 1; n <= num_networks; ++n) {
      if (group.network_flags(n) != 1 || !network_has_gene(ges.Networks(n), k)) continue;
      group.gene_flags(k) = 1;
      for (int m = 1; m <= candidate.NumGeneTraits; ++m) {
        for (int e = 1; e <= num_ets; ++e) {
          if (candidate.GeneNetwork(m, e) == n) {
            handled(k, m) = 1;
            break;
          }
        }
      }
    }
  }
  // A member network whose gene an earlier group took (a chain of networks) would meet allele 0
  // and index outside its values: its genes are enumerated here too, so every index is defined.
  for (int n = 1; n <= num_networks; ++n) {
    if (group.network_flags(n) != 1) continue;
    const EpistaticNetwork& net = ges.Networks(n);
    for (int k = 1; k <= net.NumNetGenes; ++k) group.gene_flags(net.NetGenes(k)) = 1;
  }

  std::int64_t combinations = 1;
  for (int k = num_genes; k >= 1; --k) {
    if (group.gene_flags(k) != 1) continue;
    group.place(k) = std::int32_t(std::min(combinations, kMaxCombinations + 1));
    combinations *= class_count(ges.Genes(k).NumAlleles);
    if (combinations > kMaxCombinations) rt::stop("Epistatic network too big to calculate TG");
  }

  BRLIB_TARGETGENOTYPES4(t, group, int(combinations));
}

// Alleles of interest per trait slot and environment type, and in the TPE.
void BRLIB_TARGETGENOTYPES3() {
  GESystem& ges = ge_system();
  const int num_ets = ges.NumETs;
  for (int g = 1; g <= ges.NumGenes; ++g) {
    Gene& gene = ges.Genes(g);
    if (gene.NumGeneTraits > 0) {
      for (int e = 1; e <= num_ets; ++e) {
        std::int8_t a = std::min(ges.TargetGenotype(e, g, 1), ges.TargetGenotype(e, g, 2));
        if (a == 0) a = 1;
        for (int m = 1; m <= gene.NumGeneTraits; ++m) gene.ETAlleleOfInterest(m, e) = a;
      }
    }
    const int tpe = num_ets + 1;
    const std::int8_t a = std::min(ges.TargetGenotype(tpe, g, 1), ges.TargetGenotype(tpe, g, 2));
    gene.AlleleOfInterest = a <= 0 ? std::int8_t(1) : a;
  }
}

}  // namespace

void BRLIB_TARGETGENOTYPES() {
  check_ge_system("Brlib_TargetGenotypes");
  GESystem& ges = ge_system();
  // The tables written below must have the system's shape.
  const int tpe = ges.NumETs + 1;
  const bool shaped = ges.BestValue.made() && ges.WorstValue.made() && ges.TargetGenotype.made() &&
                      ges.WorstGenotype.made() && ges.BestValue.lower(1) == 0 && ges.BestValue.upper(1) >= ges.NumTraits &&
                      ges.BestValue.upper(2) >= tpe && ges.WorstValue.lower(1) == 0 &&
                      ges.WorstValue.upper(1) >= ges.NumTraits && ges.WorstValue.upper(2) >= tpe &&
                      ges.TargetGenotype.upper(1) >= tpe && ges.TargetGenotype.upper(2) >= ges.NumGenes &&
                      ges.WorstGenotype.upper(1) >= tpe && ges.WorstGenotype.upper(2) >= ges.NumGenes;
  if (!shaped && ges.NumGenes > 0) library_error("Brlib_TargetGenotypes", "G-E system: target tables not made for its shape");
  ges.BestValue.fill(0.0f);
  ges.WorstValue.fill(0.0f);

  int max_slots = 0;
  for (int g = 1; g <= ges.NumGenes; ++g) max_slots = std::max(max_slots, int(ges.Genes(g).NumGeneTraits));
  Array2<std::int32_t> handled;
  handled.make(1, ges.NumGenes, 1, max_slots, 0);

  for (int g = 1; g <= ges.NumGenes; ++g) {
    if (ges.Genes(g).MarkerType != 0) BRLIB_TARGETGENOTYPES0(g);
    for (int s = 1; s <= ges.Genes(g).NumGeneTraits; ++s) {
      if (handled(g, s) == 1) continue;
      const Gene& gene = ges.Genes(g);
      // A slot with both a network and a plug-in entry is a network slot.
      if (has_network(gene, s, ges.NumETs)) {
        BRLIB_TARGETGENOTYPES2(g, s, handled);
      } else if (has_plugin(gene, s, ges.NumETs)) {
        // The plug-in's own update sets the values of its trait.
      } else {
        BRLIB_TARGETGENOTYPES1(g, s, gene.GeneTraits(s));
        handled(g, s) = 1;
      }
    }
  }

  BRLIB_TARGETGENOTYPES3();
  handled.release();
}

}  // namespace brlib
