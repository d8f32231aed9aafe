#pragma once
// The strategy set: everything the simulator takes from its strategy file. Three groups of
// module data, one instance each per process: the composite traits, the common settings and the
// strategies (Pellam). TALLIS_READZMP fills them, every other routine reads the fields directly,
// TALLIS_CLOSEPELLAM releases them. A set that the reader left half built holds exactly the
// arrays made so far; the release frees those and nothing else.

#include <cstdint>
#include <string>
#include <string_view>

#include "Bounded.h"
#include "Text.h"

namespace tallis {

using brlib::Array1;

// Widths of the text fields.
inline constexpr int kTitleLength = 30;        // Title, ParentsFile
inline constexpr int kRoundTextLength = 16;    // RoundName, PropagationType, GenerationAdvance
inline constexpr int kSelectionModeLength = 6; // SelectionMode

// Trait id 100 + k selects composite trait k.
inline constexpr std::int32_t kCompositeTraitIDBase = 100;

// One composite trait: a weighted combination of traits (and the marker score, id 0).
struct CompositeTrait {
  std::int32_t NumTraitIDs = 0;    // a negative count is kept as read and gives empty arrays
  std::int32_t CompositeKind = 0;  // 1 linear, 2 product, 3 optimum, 4 and 5 marker-assisted
  Array1<std::int32_t> TraitIDs;   // (1:NumTraitIDs), each 0..NumTraits
  Array1<float> Weights;           // (1:NumTraitIDs)
};

struct CompositeTraitSet {
  std::int32_t NumCompositeTraits = 0;
  Array1<CompositeTrait> CompositeTraits;  // (1:NumCompositeTraits)
};

// The common settings line, in file order; NumStrategies, its first item, is kept with Pellam.
struct CommonSettings {
  std::int32_t NumRuns = 0;
  std::int32_t NumCycles = 0;
  std::int32_t NumCrosses = 0;
  std::int32_t CrossingBlockUpdate = 0;
  // The output indicators: 1 writes the matching result files, 0 deletes them at close-down.
  std::int32_t GESystemOutput = 0;
  std::int32_t PopulationOutput = 0;
  std::int32_t SelectionHistoryOutput = 0;
  std::int32_t RogersOutput = 0;  // not range-checked: only 1 writes ".rog" rows
  std::int32_t CorrelationOutput = 0;
  std::int32_t VarianceOutput = 0;
  std::string ParentsFile = brlib::blanks(kTitleLength);  // "random" or a parents file name
  std::int32_t NumRandomMating = 0;
  std::int32_t RandomMatedPopSize = 0;
};

// One entry of a selection specification, applied in order.
struct SelectionEntry {
  std::int32_t TraitID = 0;  // 0 marker score, 1..NumTraits traits, 101.. composites
  std::string SelectionMode = brlib::blanks(kSelectionModeLength);  // T B M R TV BV TN BN RN
  float SelectionValue = 0.0f;
};

struct SelectionSpecification {
  std::int32_t NumTraitIDs = 0;
  Array1<SelectionEntry> SelectedTraits;  // (1:NumTraitIDs)
};

struct SelectionRound {
  std::string RoundName = brlib::blanks(kRoundTextLength);
  std::string PropagationType = brlib::blanks(kRoundTextLength);
  std::string GenerationAdvance = brlib::blanks(kRoundTextLength);  // pedigree, bulk, superbulk
  std::int32_t PlotsPerLocation = 0;
  std::int32_t PlantsPerPlot = 0;
  std::int32_t NumTestLocations = 0;
  Array1<std::int32_t> TestLocationETs;  // (1:NumTestLocations), 0 = drawn from the TPE
  Array1<std::int32_t> UsedETs;          // (1:NumTestLocations), filled by the propagations
  SelectionSpecification AmongFamilySelection;
  SelectionSpecification WithinFamilySelection;
};

struct Generation {
  std::int32_t NumRounds = 0;
  std::int32_t SeedSource = 0;  // rounds 2..: 0 families from memory, 1 from the bulk files
  Array1<SelectionRound> Rounds;  // (1:NumRounds)
};

struct Strategy {
  std::string Title = brlib::blanks(kTitleLength);
  std::int32_t NumGenerations = 0;
  Array1<Generation> Generations;  // (0:NumGenerations): 0 crossing block, 1 crossing, 2.. lines
};

struct StrategySet {
  std::int32_t NumStrategies = 0;
  Array1<Strategy> Strategies;  // (1:NumStrategies)
};

// The process's instances.
CompositeTraitSet& composite_traits();
CommonSettings& common_settings();
StrategySet& pellam();

// Frees the composite traits (per composite TraitIDs then Weights, then the array).
void release_composite_traits();
// Frees the strategies, inner arrays first.
void release_pellam();
// Frees all three groups and puts every count and setting back to its program-start value.
void release_strategy_set();

// Whether a blank-padded field holds `value`: exact and case-sensitive, trailing blanks ignored,
// leading blanks counted.
inline bool text_is(std::string_view field, std::string_view value) {
  return brlib::trim_right(field) == value;
}

// Whether the crosses of cycle 1 are drawn at random rather than read from a parents file.
inline bool random_parents() { return text_is(common_settings().ParentsFile, "random"); }

}  // namespace tallis
