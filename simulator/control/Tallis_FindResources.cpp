#include "Tallis_FindResources.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "ResultFields.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "runtime/Clock.h"
#include "runtime/Format.h"
#include "runtime/Units.h"

namespace tallis {

namespace {

// Counts of the plan; 64-bit so that products of large counts stay defined.
using Count = std::int64_t;

Count multiply(Count a, Count b) {
  Count product;
  if (__builtin_mul_overflow(a, b, &product))
    return (a < 0) != (b < 0) ? std::numeric_limits<Count>::min() : std::numeric_limits<Count>::max();
  return product;
}

// One strategy's plan, by round step k = 1..steps (families also at steps + 1).
struct StrategyPlan {
  int steps = 0;
  std::vector<Count> families;         // [k]: families before step k, [k + 1] after it
  std::vector<Count> plants_before;
  std::vector<Count> plants_after;
  std::vector<Count> plants_per_family;
};

bool uses_threshold(const SelectionSpecification& selection) {
  for (const SelectionEntry& e : selection.SelectedTraits)
    if (text_is(e.SelectionMode, "TV") || text_is(e.SelectionMode, "BV")) return true;
  return false;
}

// Every round of generations 1.. of every strategy; generation 0 is not planned.
template <class Visit>
void for_each_planned_round(const Strategy& strategy, Visit&& visit) {
  for (int g = 1; g <= strategy.NumGenerations; ++g) {
    const Generation& generation = strategy.Generations(g);
    for (int r = 1; r <= generation.NumRounds; ++r) visit(r, generation.Rounds(r));
  }
}

bool any_threshold_mode() {
  const StrategySet& set = pellam();
  bool found = false;
  for (int s = 1; s <= set.NumStrategies; ++s)
    for_each_planned_round(set.Strategies(s), [&](int, const SelectionRound& round) {
      found = found || uses_threshold(round.WithinFamilySelection) ||
              uses_threshold(round.AmongFamilySelection);
    });
  return found;
}

// The count left by a selection specification, entry by entry.
Count select(Count count, const SelectionSpecification& selection) {
  for (const SelectionEntry& e : selection.SelectedTraits) {
    const std::string_view mode = brlib::trim_right(e.SelectionMode);
    if (mode == "T" || mode == "B" || mode == "M" || mode == "R") {
      // The proportion is applied in single precision, as the selection itself does.
      count = rt::nint(static_cast<float>(count) * e.SelectionValue);
    } else if (mode == "TN" || mode == "BN" || mode == "RN") {
      count = std::min<Count>(rt::nint(e.SelectionValue), count);
    }
  }
  return count;
}

StrategyPlan plan_strategy(const Strategy& strategy) {
  StrategyPlan plan;
  for_each_planned_round(strategy, [&](int, const SelectionRound&) { ++plan.steps; });
  const std::size_t n = std::size_t(plan.steps) + 2;
  plan.families.assign(n, 0);
  plan.plants_before.assign(n, 0);
  plan.plants_after.assign(n, 0);
  plan.plants_per_family.assign(n, 0);

  plan.families[1] = common_settings().NumCrosses;
  int k = 1;
  for_each_planned_round(strategy, [&](int r, const SelectionRound& round) {
    const Count per_family = select(
        multiply(multiply(round.PlotsPerLocation, round.PlantsPerPlot), round.NumTestLocations),
        round.WithinFamilySelection);
    plan.plants_per_family[k] = per_family;
    plan.plants_before[k] = multiply(plan.families[k],
                                     multiply(multiply(round.PlotsPerLocation, round.PlantsPerPlot),
                                              round.NumTestLocations));
    plan.families[k + 1] = select(plan.families[k], round.AmongFamilySelection);
    plan.plants_after[k] = multiply(plan.families[k + 1], per_family);
    if (r == 1) {
      if (text_is(round.GenerationAdvance, "pedigree")) plan.families[k + 1] = plan.plants_after[k];
      else if (text_is(round.GenerationAdvance, "superbulk")) plan.families[k + 1] = 1;
    }
    ++k;
  });
  return plan;
}

void write_rows(rt::Unit& res, const Strategy& strategy, const StrategyPlan& plan) {
  const std::string title = name_title(strategy.Title);
  int k = 1;
  for_each_planned_round(strategy, [&](int, const SelectionRound& round) {
    res.write_line(rt::Line()
                       .A(title)
                       .A(name_title(round.RoundName))
                       .A(integer_field(plan.families[k]))
                       .A(integer_field(plan.plants_before[k]))
                       .A(integer_field(plan.families[k + 1]))
                       .A(integer_field(plan.plants_after[k])));
    ++k;
  });
  res.write_line(rt::Line()
                     .A(text_field("EndOfCycle"))
                     .A(text_field("EndOfCycle"))
                     .A(integer_field(plan.families[std::size_t(plan.steps) + 1])));
  res.write_line();
}

// The reason a plan cannot be carried out, or "" when it can.
std::string_view too_strong(const StrategyPlan& plan) {
  for (int c = 1; c <= plan.steps + 1; ++c)
    if (plan.families[c] <= 0) return "--Too strong among-family selection!";
  for (int c = 1; c <= plan.steps; ++c)
    if (plan.plants_per_family[c] <= 0) return "--Too strong within-family selection!";
  return {};
}

}  // namespace

void TALLIS_FINDRESOURCES() {
  rt::Unit& res = result_file(ResultFile::Resources);
  res.write_line(rt::Line()
                     .A(text_field("Strategy"))
                     .A(text_field("Generation"))
                     .A(text_field("FamiliesBefore"))
                     .A(text_field("PlantsBefore"))
                     .A(text_field("FamiliesAft"))
                     .A(text_field("PlantsAft")));
  if (any_threshold_mode()) {
    res.write_line("Can't be determined!");
    res.write_line();
    return;
  }

  const StrategySet& set = pellam();
  std::vector<StrategyPlan> plans;
  plans.reserve(std::size_t(std::max(set.NumStrategies, 0)));
  for (int s = 1; s <= set.NumStrategies; ++s) {
    plans.push_back(plan_strategy(set.Strategies(s)));
    write_rows(res, set.Strategies(s), plans.back());
  }
  for (int s = 1; s <= set.NumStrategies; ++s) {
    const std::string_view reason = too_strong(plans[std::size_t(s) - 1]);
    if (reason.empty()) continue;
    const std::string line = rt::Line().A("Strategy=").I(2, s).A(reason).str();
    run_log().write_line(line);
    throw ResourcesStop(line);
  }
}

}  // namespace tallis
