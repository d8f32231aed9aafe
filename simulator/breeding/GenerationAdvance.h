#pragma once
// The generation advance of a round: how the plants of the families that survived selection
// form the families of the next generation, and how the pedigree strings grow.

#include <optional>
#include <string_view>

#include "Families.h"

namespace tallis {

enum class GenerationAdvance {
  Pedigree,   // every plant founds a family of its own
  Bulk,       // every family goes on as it is
  Superbulk,  // all plants are pooled into one family
};

// The method that a round's 16-character GenerationAdvance names; none for any other text.
std::optional<GenerationAdvance> generation_advance_method(std::string_view field);

// Advances the families (with their cross numbers, and their pedigree strings when `history`)
// by the method `field` names; any other text leaves all three as they are. The one superbulk
// family gets cross number 0 and the pedigree string `superbulk_pedigree` ("C00000" or
// "P00000"); with no plant left, superbulk gives no family, as pedigree and bulk do.
void advance_generation(std::string_view field, Families& families, CrossNumberArray& cross_numbers,
                        PedigreeArray& pedigrees, bool history, std::string_view superbulk_pedigree);

}  // namespace tallis
