/*
 * Turns a round's propagation-type text into a PropagationType and makes the plants of a family's
 * next generation from its previous plants by that type. propagate_family dispatches on the type.
 * Clone copies the genotypes of drawn plants directly. Random, self and noself pass the mating
 * design to the library's common-cross routine. DH, backcross, topcross and doublecross first fill
 * the Parents columns of `next` with uniform draws or cross-parent lookups, then call the library
 * cross routines that read those columns. Each refusal ends the program through stop_with_run_log.
 */
#include "Propagation.h"

#include <array>
#include <cstring>
#include <utility>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "Text.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace tallis {

using brlib::Population;

namespace {

// The run-log unit; stop_with_run_log writes its message here only when the unit is open, and
// stops either way.
constexpr int kRunLogUnit = 40;

// Matched exactly after trailing blanks are trimmed, so matching is case-sensitive: "DH" is
// accepted and "dh" ends the program.
constexpr std::array<std::pair<std::string_view, PropagationType>, 8> kTypes{{
    {"clone", PropagationType::Clone},
    {"random", PropagationType::Random},
    {"self", PropagationType::Self},
    {"noself", PropagationType::NoSelf},
    {"DH", PropagationType::DH},
    {"backcross", PropagationType::Backcross},
    {"topcross", PropagationType::Topcross},
    {"doublecross", PropagationType::Doublecross},
}};

// One RNUND call of `n` integers on 1..k into column `column` of the population's Parents.
void draw_column(Population& pop, int n, int column, int k, brlib::Array1<int>& work) {
  // make(1, n) gives work the indices 1..n that RNUND fills; plant j then gets draw j. For
  // example, n = 3 and k = 5 give three parents, each in 1..5.
  work.make(1, n);
  num::RNUND(n, k, work.data());
  for (int j = 1; j <= n; ++j) pop.Parents(j, column) = work(j);
}

// The parent of `column` of every plant of `pop`: the family's cross, or a cross drawn per plant.
void cross_parent_column(Population& pop, int column, std::int32_t cross, CrossParent source,
                         std::string_view type, const CrossSources& sources, brlib::Array1<int>& work) {
  const int n = pop.PopSize;
  // A positive cross number gives every plant the same table parent; a cross of 0 or below falls
  // through to a draw per plant.
  if (cross > 0) {
    // The cross must lie within both NumCrosses and the table's first extent, so it is never read
    // past the table.
    if (cross > sources.NumCrosses || std::size_t(cross) > sources.CrossParents.extent(1))
      stop_with_run_log("Propagation Type " + std::string(type) + ": cross " + std::to_string(cross) +
                        " is not in the cross parents table!");
    const std::int32_t parent = cross_parent(sources.CrossParents, cross, source);
    for (int j = 1; j <= n; ++j) pop.Parents(j, column) = parent;
    return;
  }
  // RNUND draws on 1..NumCrosses, so at least one cross is needed to draw from.
  if (sources.NumCrosses < 1)
    stop_with_run_log("Propagation Type " + std::string(type) + " draws a cross, but NumCrosses is " +
                      std::to_string(sources.NumCrosses) + "!");
  draw_column(pop, n, column, sources.NumCrosses, work);
  // The column first holds the drawn cross numbers, and each is then replaced in place by that
  // cross's parent of kind `source`.
  for (int j = 1; j <= n; ++j) pop.Parents(j, column) = cross_parent(sources.CrossParents, pop.Parents(j, column), source);
}

// Each plant of `next` is a copy of a plant of `prev` drawn with replacement, work(j) in
// 1..prev.PopSize.
void clone(const Population& prev, Population& next, brlib::Array1<int>& work) {
  const int n = next.PopSize;
  work.make(1, n);
  num::RNUND(n, prev.PopSize, work.data());
  // One copy of num_genes x 2 bytes starting at homologue 1 takes in both homologues.
  const std::size_t row = std::size_t(next.Genotype.num_genes()) * 2;
  // Both homologues of an individual lie side by side: one copy per plant.
  next.Genotype.overwrite(n);
  for (int j = 1; j <= n; ++j)
    std::memcpy(next.Genotype.homologue(j, 1).data(), prev.Genotype.homologue(work(j), 1).data(), row);
}

// Builds CrossFamilySize single crosses of the double cross's female and male parents, then
// crosses a drawn `prev` plant (column 1) with a drawn single-cross plant (column 2). The draws
// run in this order: the female column, the male column, the library cross, then the two columns
// of `next`. `single` is closed down before returning.
void doublecross(const Population& prev, Population& next, std::int32_t cross, const CrossSources& sources,
                 brlib::Array1<int>& work) {
  Population single;
  single.PopSize = sources.CrossFamilySize;
  // `single` is initialised before cross_parent_column writes its Parents columns.
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), single);
  cross_parent_column(single, 1, cross, CrossParent::DblcrossFemale, "doublecross", sources, work);
  cross_parent_column(single, 2, cross, CrossParent::DblcrossMale, "doublecross", sources, work);
  brlib::BRLIB_CROSS(sources.CrossingBlock, single, int(brlib::CrossMode::TwoParent));
  draw_column(next, next.PopSize, 1, prev.PopSize, work);
  draw_column(next, next.PopSize, 2, single.PopSize, work);
  brlib::BRLIB_CROSS2POPULATIONS(prev, single, next);
  brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::WholePopulation), single);
}

}  // namespace

void stop_with_run_log(const std::string& message) {
  if (rt::is_open(kRunLogUnit)) rt::unit(kRunLogUnit).write_line(message);
  rt::stop(message);
}

PropagationType propagation_type(std::string_view field) {
  const std::string_view text = brlib::trim_right(field);
  for (const auto& [name, type] : kTypes)
    if (text == name) return type;
  // stop_with_run_log does not return, so control never reaches the end of the function without a
  // value.
  stop_with_run_log("Propagation Type '" + std::string(text) + "' out of range!");
}

void propagate_family(PropagationType type, const Population& prev, Population& next, std::int32_t cross,
                      const CrossSources& sources) {
  // One work array serves every helper; each draw_column call resizes it to the count it draws.
  brlib::Array1<int> work;
  const int n = next.PopSize;
  const int m = prev.PopSize;
  switch (type) {
    case PropagationType::Clone:
      clone(prev, next, work);
      return;
    case PropagationType::Random:
      brlib::BRLIB_CROSSCOMMON(prev, next, int(brlib::MatingDesign::RandomMating));
      return;
    case PropagationType::Self:
      brlib::BRLIB_CROSSCOMMON(prev, next, int(brlib::MatingDesign::Selfing));
      return;
    case PropagationType::NoSelf:
      brlib::BRLIB_CROSSCOMMON(prev, next, int(brlib::MatingDesign::RandomMatingNoSelfing));
      return;
    case PropagationType::DH:
      draw_column(next, n, 1, m, work);
      // Column 2 repeats column 1, so each doubled haploid names one drawn plant as both parents.
      for (int j = 1; j <= n; ++j) next.Parents(j, 2) = next.Parents(j, 1);
      brlib::BRLIB_CROSS(prev, next, int(brlib::CrossMode::DoubledHaploid));
      return;
    case PropagationType::Backcross:
    case PropagationType::Topcross: {
      // Backcross and topcross differ only in which parent column of the table supplies the
      // crossing-block parent and in the name used in messages.
      const bool back = type == PropagationType::Backcross;
      draw_column(next, n, 1, m, work);
      cross_parent_column(next, 2, cross, back ? CrossParent::BackcrossParent : CrossParent::TopcrossParent,
                          back ? "backcross" : "topcross", sources, work);
      // Parents column 1 indexes `prev` and column 2 indexes the crossing block.
      brlib::BRLIB_CROSS2POPULATIONS(prev, sources.CrossingBlock, next);
      return;
    }
    case PropagationType::Doublecross:
      doublecross(prev, next, cross, sources, work);
      return;
  }
}

}  // namespace tallis
