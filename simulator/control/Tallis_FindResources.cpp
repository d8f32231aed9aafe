#include "Tallis_FindResources.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "Families.h"
#include "GESystem.h"
#include "ResultAccumulators.h"
#include "ResultFields.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_ValueTable.h"
#include "TallisFiles.h"
#include "runtime/Clock.h"
#include "runtime/Format.h"
#include "runtime/Memory.h"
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
  std::vector<Count> planted_per_family;  // before within-family selection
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
  plan.planted_per_family.assign(n, 0);

  plan.families[1] = common_settings().NumCrosses;
  int k = 1;
  for_each_planned_round(strategy, [&](int r, const SelectionRound& round) {
    const Count planted = multiply(multiply(round.PlotsPerLocation, round.PlantsPerPlot), round.NumTestLocations);
    const Count per_family = select(planted, round.WithinFamilySelection);
    plan.planted_per_family[k] = planted;
    plan.plants_per_family[k] = per_family;
    plan.plants_before[k] = multiply(plan.families[k], planted);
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

// Ends the run at start-up with the line, written to the run log first.
[[noreturn]] void stop_resources(const std::string& line) {
  run_log().write_line(line);
  throw ResourcesStop(line);
}

// The tables of a run against the machine's memory and the populations' 32-bit sizes, each
// before it is allocated.
class MemoryCheck {
public:
  MemoryCheck() : memory_(rt::usable_memory()) {
    const brlib::GESystem& ges = brlib::ge_system();
    // Both homologues' alleles and the two parent numbers.
    plant_bytes_ = 2 * std::uint64_t(std::max(ges.NumGenes, 0)) + 2 * sizeof(std::int32_t);
    // Size, first plant, cross number, a row of family values and, with the history, a pedigree.
    const std::uint64_t columns = std::uint64_t(std::max(last_value_column(), 0)) + 1;
    family_bytes_ = sizeof(std::int32_t) + sizeof(std::size_t) + sizeof(std::int32_t) + columns * sizeof(float) +
                    (common_settings().SelectionHistoryOutput == 1 ? sizeof(PedigreeString) : 0);
  }

  // A table of `count` elements of `bytes` each; `what` opens the message.
  void table(const std::string& what, Count count, std::uint64_t bytes, std::string_view table_name) const {
    const std::uint64_t need = rt::saturating_product(std::uint64_t(std::max<Count>(count, 0)), bytes);
    if (need <= memory_) return;
    stop_resources(what + "--" + std::string(table_name) + " would take " + std::to_string(rt::mebibytes(need)) +
                   " MiB, more than the machine's memory (" + std::to_string(rt::mebibytes(memory_)) + " MiB)!");
  }
  // A count that a population or the families array holds in 32 bits.
  static void population(const std::string& what, Count count, std::string_view of) {
    if (count <= std::numeric_limits<std::int32_t>::max()) return;
    stop_resources(what + "--" + std::string(of) + " (" + std::to_string(count) + ") is more than a population holds (" +
                   std::to_string(std::numeric_limits<std::int32_t>::max()) + ")!");
  }

  std::uint64_t plant_bytes() const { return plant_bytes_; }

  // A round step: its families, each of `per_family` plants.
  void round(const std::string& what, Count families, Count per_family) const {
    population(what, per_family, "A family's plants");
    population(what, families, "The number of families");
    const std::uint64_t plants = rt::saturating_product(std::uint64_t(families), std::uint64_t(per_family));
    const std::uint64_t genotypes = rt::saturating_product(plants, plant_bytes_);
    const std::uint64_t need = genotypes + rt::saturating_product(std::uint64_t(families), family_bytes_);
    table(what, 1, need < genotypes ? std::numeric_limits<std::uint64_t>::max() : need,
          "The families and their plants");
  }

private:
  std::uint64_t memory_;
  std::uint64_t plant_bytes_ = 0;
  std::uint64_t family_bytes_ = 0;
};

void check_memory(const std::vector<StrategyPlan>& plans) {
  const MemoryCheck check;
  const CommonSettings& settings = common_settings();
  check.table("Number of cycles=" + std::to_string(settings.NumCycles), 1, result_accumulator_bytes(),
              "The result accumulators");
  check.table("Number of crosses=" + std::to_string(settings.NumCrosses), settings.NumCrosses,
              kCrossParentColumns * sizeof(std::int32_t), "The cross parents table");
  if (settings.NumRandomMating >= 1) {
    const std::string what = "Random mated population size=" + std::to_string(settings.RandomMatedPopSize);
    // The population mated and the one it is mated from.
    check.table(what, settings.RandomMatedPopSize, 2 * check.plant_bytes(), "The random-mated populations");
  }
  const StrategySet& set = pellam();
  for (int s = 1; s <= set.NumStrategies; ++s) {
    const StrategyPlan& plan = plans[std::size_t(s) - 1];
    int k = 1;
    for_each_planned_round(set.Strategies(s), [&](int, const SelectionRound& round) {
      const std::string what = rt::Line().A("Strategy=").I(2, s).str() + " Round=" +
                               std::string(brlib::trim_right(round.RoundName)) + " Families=" +
                               std::to_string(plan.families[k]) + " Plants=" + std::to_string(plan.plants_before[k]);
      check.round(what, std::max<Count>(plan.families[k], 0), std::max<Count>(plan.planted_per_family[k], 0));
      ++k;
    });
  }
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
  // Threshold modes keep an unknown part, so the plan, which then keeps all, only bounds the
  // run's tables.
  const bool threshold = any_threshold_mode();
  if (threshold) {
    res.write_line("Can't be determined!");
    res.write_line();
  }

  const StrategySet& set = pellam();
  std::vector<StrategyPlan> plans;
  plans.reserve(std::size_t(std::max(set.NumStrategies, 0)));
  for (int s = 1; s <= set.NumStrategies; ++s) {
    plans.push_back(plan_strategy(set.Strategies(s)));
    if (!threshold) write_rows(res, set.Strategies(s), plans.back());
  }
  for (int s = 1; s <= set.NumStrategies && !threshold; ++s) {
    const std::string_view reason = too_strong(plans[std::size_t(s) - 1]);
    if (!reason.empty()) stop_resources(rt::Line().A("Strategy=").I(2, s).A(reason).str());
  }
  check_memory(plans);
}

}  // namespace tallis
