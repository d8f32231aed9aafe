#include "Brlibm_DefineTPEEntityValues.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GESystem.h"
#include "GenotypeClass.h"
#include "GenotypeValueSupport.h"

namespace brlib {

namespace {


constexpr const char* kRoutine = "Brlib_DefineTPEEntityValues";


bool lists_et(const EpistaticNetwork& net, int et) {
  const int n = listed(net.NetETs, net.NumNetETs);
  for (int x = 1; x <= n; ++x)
    if (net.NetETs(x) == et) return true;
  return false;
}

// Networks of one TPE set: same number of combinations and the same genes in the same order.
bool same_interaction(const EpistaticNetwork& a, const EpistaticNetwork& b) {
  if (a.NumCombinations != b.NumCombinations) return false;
  const int na = listed(a.NetGenes, a.NumNetGenes);
  const int nb = listed(b.NetGenes, b.NumNetGenes);
  if (na != nb) return false;
  for (int k = 1; k <= na; ++k)
    if (a.NetGenes(k) != b.NetGenes(k)) return false;
  return true;
}

// True when slot k of the gene has a network or a plug-in in any environment type.
bool slot_has_network_or_plugin(const Gene& gene, int k, int num_ets) {
  for (const Array2<std::int32_t>* table : {&gene.GeneNetwork, &gene.GenePlugin}) {
    if (!table->made()) continue;
    if (k < 1 || k > table->upper(1) || table->upper(2) < num_ets)
      library_error(kRoutine, "slot tables of a gene too small");
    for (int e = 1; e <= num_ets; ++e)
      if ((*table)(k, e) != 0) return true;
  }
  return false;
}

// The additive-gene entity of gene g in trait slot k: its values weighted by ETFreq.
TPEEntity additive_entity(const GESystem& ges, int g, int k) {
  const Gene& gene = ges.Genes(g);
  const int classes = class_count(gene.NumAlleles);
  const auto& table = gene.GenoValue;
  const int num_ets = ges.NumETs;
  if (classes > 0 && (!table.made() || k < 1 || k > table.upper(1) || table.upper(2) < num_ets ||
                      table.upper(3) < classes))
    library_error(kRoutine, "value table of gene " + std::to_string(g) + " too small");
  TPEEntity entity;
  entity.EntityKind = 1;
  entity.EntityIndex = g;
  entity.EntitySlot = k;
  entity.TPEValues.make(1, classes, 0.0f);
  for (int r = 1; r <= classes; ++r) entity.TPEValues(r) = float(tpe_sum(ges, [&](int e) { return table(k, e, r); }));
  return entity;
}

// The entity of TPE set s: each member supplies the columns of the environment types it lists,
// a later member overwriting an earlier one. Columns that no member lists count as 0; a set of
// which no member lists an environment type gets no table (EntityIndex stays 0).
TPEEntity network_set_entity(const GESystem& ges, const std::vector<int>& set_number, int s,
                             std::vector<float>& columns) {
  const int num_ets = ges.NumETs;
  TPEEntity entity;
  entity.EntityKind = 2;
  int rows = 0;
  for (int j = 1; j <= ges.NumNetworks; ++j) {
    if (set_number[std::size_t(j)] != s) continue;
    const EpistaticNetwork& net = ges.Networks(j);
    for (int e = 1; e <= num_ets; ++e) {
      if (!lists_et(net, e)) continue;
      if (entity.EntityIndex == 0) {
        entity.EntityIndex = j;
        rows = std::max(0, net.NumCombinations);
        entity.TPEValues.make(1, rows, 0.0f);
        columns.assign(std::size_t(rows) * std::size_t(num_ets), 0.0f);
      }
      float* column = columns.data() + std::size_t(e - 1) * std::size_t(rows);
      const int given = std::min(rows, listed(net.NetValues, rows));
      for (int r = 1; r <= rows; ++r) column[r - 1] = r <= given ? net.NetValues(r) : 0.0f;
    }
  }
  for (int r = 1; r <= rows; ++r)
    entity.TPEValues(r) = float(
        tpe_sum(ges, [&](int e) { return columns[std::size_t(e - 1) * std::size_t(rows) + std::size_t(r - 1)]; }));
  return entity;
}

void discard_list(Trait& trait) {
  if (trait.TPEEntities.made())
    for (TPEEntity& entity : trait.TPEEntities) entity.TPEValues.release();
  trait.TPEEntities.release();
  trait.NumTPEEntities = 0;
}

}  // namespace

void BRLIB_DEFINETPEENTITYVALUES(int code) {
  if (code == 1 && ge_system().RandomModelsSwitch != 0) return;
  BRLIB_DEFINETPEENTITYVALUES1();
  BRLIB_DEFINETPEENTITYVALUES2();
}

void BRLIB_DEFINETPEENTITYVALUES1() {
  GESystem& ges = ge_system();
  ge_system_changed();  // the entity lists and their values are made again
  if (!ges.Traits.made()) return;
  const int num_traits = std::min(ges.NumTraits, ges.Traits.upper());
  const int num_ets = ges.NumETs;
  const int num_networks = ges.NumNetworks;
  if (num_traits < 1) return;
  if (num_ets < 1) {
    // Without environment types there is no TPE to weight by: no trait gets a list.
    for (int t = 1; t <= num_traits; ++t) discard_list(ges.Traits(t));
    return;
  }
  if (!ges.ETs.made() || ges.ETs.upper() < num_ets) library_error(kRoutine, "environment types missing");
  if (num_networks > 0 && (!ges.Networks.made() || ges.Networks.upper() < num_networks))
    library_error(kRoutine, "networks missing");

  std::vector<std::uint8_t> flagged(std::size_t(num_traits) + 1, 0);
  std::vector<int> set_number(std::size_t(std::max(num_networks, 0)) + 1, 0);
  std::vector<float> columns;
  std::vector<TPEEntity> built;

  for (int t = 1; t <= num_traits; ++t) {
    Trait& trait = ges.Traits(t);
    discard_list(trait);
    built.clear();

    // Additive genes.
    const int num_additive = trait.NumAdditiveGenes;
    if (num_additive > 0 && (listed(trait.AdditiveGenes, num_additive) < num_additive ||
                             listed(trait.GeneTraitSlot, num_additive) < num_additive))
      library_error(kRoutine, "gene list of trait " + std::to_string(t) + " too short");
    for (int e = 1; e <= num_additive; ++e) {
      const int g = trait.AdditiveGenes(e);
      const int k = trait.GeneTraitSlot(e);
      if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper())
        library_error(kRoutine, "gene " + std::to_string(g) + " not in the G-E system");
      if (slot_has_network_or_plugin(ges.Genes(g), k, num_ets)) {
        flagged[std::size_t(t)] = 1;
        break;
      }
      built.push_back(additive_entity(ges, g, k));
    }
    if (flagged[std::size_t(t)]) continue;  // its list is discarded whatever the sets give

    // TPE network sets, started by the trait's own networks in network order.
    std::fill(set_number.begin(), set_number.end(), 0);
    int num_sets = 0;
    for (int j = 1; j <= num_networks; ++j) {
      if (set_number[std::size_t(j)] != 0 || ges.Networks(j).NetTrait != t) continue;
      ++num_sets;
      for (int x = 1; x <= num_networks; ++x)
        if (same_interaction(ges.Networks(x), ges.Networks(j))) set_number[std::size_t(x)] = num_sets;
    }
    for (int s = 1; s <= num_sets; ++s) {
      const auto members = std::count(set_number.begin() + 1, set_number.end(), s);
      if (members != num_ets) {
        flagged[std::size_t(t)] = 1;
        break;
      }
      TPEEntity entity = network_set_entity(ges, set_number, s, columns);
      // A set that acts in no environment type adds nothing in the TPE: it gets no entity.
      if (entity.EntityIndex != 0) built.push_back(std::move(entity));
    }
    if (flagged[std::size_t(t)]) continue;

    // The list holds exactly the entities formed: sets that take in networks of other traits
    // may form more than NumAdditiveGenes + NumTraitNetworks div NumETs, disagreeing network
    // lists fewer.
    trait.TPEEntities.make(1, int(built.size()));
    for (std::size_t i = 0; i < built.size(); ++i) trait.TPEEntities(int(i) + 1) = std::move(built[i]);
    trait.NumTPEEntities = int(built.size());
  }

  for (int t = 1; t <= num_traits; ++t)
    if (flagged[std::size_t(t)]) discard_list(ges.Traits(t));
}

void BRLIB_DEFINETPEENTITYVALUES2() {
  GESystem& ges = ge_system();
  const int num_genes = ges.Genes.made() ? std::min(ges.NumGenes, ges.Genes.upper()) : 0;

  // Allele pairs of every class for every allele count up to the largest: first[n] is where the
  // classes of n alleles start.
  int max_alleles = 0;
  for (int g = 1; g <= num_genes; ++g) max_alleles = std::max<int>(max_alleles, ges.Genes(g).NumAlleles);
  std::vector<std::size_t> first(std::size_t(max_alleles) + 2, 0);
  std::vector<AllelePair> pairs;
  for (int n = 1; n <= max_alleles; ++n) {
    first[std::size_t(n)] = pairs.size();
    for (int c = 1; c <= class_count(n); ++c) pairs.push_back(class_alleles(c, n));
  }

  std::vector<int> genes;
  std::vector<std::int64_t> mult;
  std::vector<double> sums;
  const int num_traits = ges.Traits.made() ? std::min(ges.NumTraits, ges.Traits.upper()) : 0;
  for (int t = num_traits; t >= 1; --t) {
    const Trait& trait = ges.Traits(t);
    const int num_entities = listed(trait.TPEEntities, trait.NumTPEEntities);
    for (int i = 1; i <= num_entities; ++i) {
      const TPEEntity& entity = trait.TPEEntities(i);
      if (!entity.TPEValues.made()) continue;  // a set without a table adds nothing
      genes.clear();
      std::int64_t combinations = 0;
      if (entity.EntityKind == 1) {
        genes.push_back(entity.EntityIndex);
        if (entity.EntityIndex >= 1 && entity.EntityIndex <= num_genes)
          combinations = class_count(ges.Genes(entity.EntityIndex).NumAlleles);
      } else {
        const int w = entity.EntityIndex;
        if (!ges.Networks.made() || w < 1 || w > ges.Networks.upper()) continue;
        const EpistaticNetwork& net = ges.Networks(w);
        const int m = listed(net.NetGenes, net.NumNetGenes);
        for (int k = 1; k <= m; ++k) genes.push_back(net.NetGenes(k));
        combinations = net.NumCombinations;
      }
      const int m = int(genes.size());
      bool usable = m > 0;
      for (int g : genes) usable = usable && g >= 1 && g <= num_genes && ges.Genes(g).NumAlleles >= 1;
      if (!usable) continue;
      combinations = std::min<std::int64_t>(combinations, std::int64_t(entity.TPEValues.size()));

      mult.assign(std::size_t(m), 1);
      for (int k = m - 2; k >= 0; --k)
        mult[std::size_t(k)] = mult[std::size_t(k) + 1] * class_count(ges.Genes(genes[std::size_t(k) + 1]).NumAlleles);

      for (int k = 0; k < m; ++k) {
        Gene& gene = ges.Genes(genes[std::size_t(k)]);
        const int n = gene.NumAlleles;
        const int classes = class_count(n);
        sums.assign(std::size_t(n) + 1, 0.0);
        for (std::int64_t r = 1; r <= combinations; ++r) {
          const int c = int(((r - 1) / mult[std::size_t(k)]) % classes) + 1;
          const auto [lo, hi] = pairs[first[std::size_t(n)] + std::size_t(c - 1)];
          const double v = entity.TPEValues(int(r));
          sums[std::size_t(lo)] += v;
          if (hi != lo) sums[std::size_t(hi)] += v;
        }
        int best = 1;
        for (int a = 2; a <= n; ++a)
          if (float(sums[std::size_t(a)]) > float(sums[std::size_t(best)])) best = a;
        gene.BackgroundAllele = std::int8_t(best);
      }
    }
  }

  // A gene whose TPE target genotype is heterozygous takes its background allele as its allele
  // of interest.
  const int tpe = ges.NumETs + 1;
  const auto& target = ges.TargetGenotype;
  if (!target.made() || tpe < target.lower(1) || tpe > target.upper(1) || target.upper(3) < 2) return;
  const int covered = std::min(num_genes, target.upper(2));
  for (int g = 1; g <= covered; ++g) {
    Gene& gene = ges.Genes(g);
    if (target(tpe, g, 1) != target(tpe, g, 2) && gene.BackgroundAllele != 0)
      gene.AlleleOfInterest = gene.BackgroundAllele;
  }
}

}  // namespace brlib
