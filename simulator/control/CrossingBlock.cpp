/*
 * Moves individuals between the three simulation populations. copy_individual and copy_population
 * copy alleles and parent numbers. random_mating crosses a working copy over and over.
 * update_crossing_block either replaces the block with the selected lines or redraws it from a
 * pool. RandomMated and SelectedLines also serve as scratch storage, so each step releases or
 * remakes their genotypes before it reuses them.
 */
#include "CrossingBlock.h"

#include <algorithm>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadPopulation.h"
#include "GESystem.h"
#include "StrategySet.h"
#include "numerics/Random.h"

namespace tallis {
namespace {

constexpr int kGenotypes = static_cast<int>(brlib::RecordPart::Genotypes);

// Individual `to` of `target` := individual `from` of `source`, alleles and parent numbers.
void copy_individual(const brlib::Population& source, int from, brlib::Population& target, int to) {
  for (int h = 1; h <= 2; ++h) {
    const auto a = source.Genotype.homologue(from, h);
    // The target's homologue must already be made with room for as many alleles as the source's.
    std::copy(a.data(), a.data() + a.size(), target.Genotype.homologue(to, h).data());
  }
  target.Parents(to, 1) = source.Parents(from, 1);
  target.Parents(to, 2) = source.Parents(from, 2);
}

}  // namespace

void copy_population(const brlib::Population& source, brlib::Population& target) {
  target.PopSize = source.PopSize;
  // PopSize is set before BRLIB_INITIALISE, as every caller here does before making arrays.
  brlib::BRLIB_INITIALISE(kGenotypes, target);
  for (int i = 1; i <= source.PopSize; ++i) copy_individual(source, i, target, i);
}

void start_run(SimulationPopulations& p) {
  brlib::BRLIB_READPOPULATION(p.CrossingBlock);
  random_mating(p);
}

void random_mating(SimulationPopulations& p) {
  const CommonSettings& settings = common_settings();
  copy_population(p.CrossingBlock, p.RandomMated);
  for (int round = 1; round <= settings.NumRandomMating; ++round) {
    // Each round mates from a copy of the last result held in SelectedLines, so RandomMated can be
    // released and remade at RandomMatedPopSize.
    copy_population(p.RandomMated, p.SelectedLines);
    brlib::BRLIB_CLOSEDOWN(kGenotypes, p.RandomMated);
    p.RandomMated.PopSize = settings.RandomMatedPopSize;
    brlib::BRLIB_INITIALISE(kGenotypes, p.RandomMated);
    brlib::BRLIB_CROSSCOMMON(p.SelectedLines, p.RandomMated, 1, std::nullopt);
    // The parent numbers that the cross left are cleared after every round.
    p.RandomMated.Parents.fill(0);
    brlib::BRLIB_CLOSEDOWN(kGenotypes, p.SelectedLines);
  }
}

void update_crossing_block(SimulationPopulations& p) {
  brlib::Population& block = p.CrossingBlock;
  brlib::Population& lines = p.SelectedLines;
  const int n_cb = block.PopSize;
  const int n_s = lines.PopSize;

  if (common_settings().CrossingBlockUpdate == 0) {
    brlib::BRLIB_CLOSEDOWN(kGenotypes, block);
    if (n_s >= 1) {
      copy_population(lines, block);
    } else {
      block.PopSize = 0;
    }
    brlib::BRLIB_CLOSEDOWN(kGenotypes, lines);
    return;
  }

  // Redraw the crossing block, of its own size, from the pool of the old block and the lines.
  brlib::Population& pool = p.RandomMated;
  // Pool rows 1..n_cb hold the old block and rows n_cb+1..n_cb+n_s the lines; for example, 10
  // block plants and 4 lines give a pool of 14.
  pool.PopSize = n_cb + n_s;
  brlib::BRLIB_INITIALISE(kGenotypes, pool);
  for (int i = 1; i <= n_cb; ++i) copy_individual(block, i, pool, i);
  if (n_s >= 1) {
    for (int i = 1; i <= n_s; ++i) copy_individual(lines, i, pool, n_cb + i);
  } else {
    pool.Parents.fill(0);
  }
  brlib::BRLIB_CLOSEDOWN(kGenotypes, lines);
  std::vector<int> draws(std::size_t(std::max(n_cb, 0)));
  if (n_cb > 0) num::RNUND(n_cb, n_cb + n_s, draws.data());
  // The block keeps its size and arrays, so the pool row named by each draw overwrites block row i
  // in place.
  for (int i = 1; i <= n_cb; ++i) copy_individual(pool, draws[std::size_t(i - 1)], block, i);
  brlib::BRLIB_CLOSEDOWN(kGenotypes, pool);
}

}  // namespace tallis
