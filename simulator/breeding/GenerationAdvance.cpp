/*
 * Turns a round's method text into a GenerationAdvance and applies it to the families and their
 * parallel arrays of cross numbers and pedigree strings, so that after a pedigree or superbulk
 * advance the arrays match the new count of families.
 */
#include "GenerationAdvance.h"

#include "Tallis_IntToString.h"
#include "Text.h"

namespace tallis {

std::optional<GenerationAdvance> generation_advance_method(std::string_view field) {
  // Only trailing blanks are trimmed: a padded "bulk" matches, while leading blanks or capitals
  // match nothing.
  const std::string_view text = brlib::trim_right(field);
  if (text == "pedigree") return GenerationAdvance::Pedigree;
  if (text == "bulk") return GenerationAdvance::Bulk;
  if (text == "superbulk") return GenerationAdvance::Superbulk;
  return std::nullopt;
}

void advance_generation(std::string_view field, Families& families, CrossNumberArray& cross_numbers,
                        PedigreeArray& pedigrees, bool history, std::string_view superbulk_pedigree) {
  const std::optional<GenerationAdvance> method = generation_advance_method(field);
  if (!method) return;
  const int ns = families.count();
  const int plants = int(families.total_plants());

  switch (*method) {
    case GenerationAdvance::Pedigree: {
      CrossNumberArray crosses;
      // The new arrays are filled before split_plants, since the loop reads the old family sizes;
      // every plant takes its family's cross number.
      crosses.make(1, plants);
      PedigreeArray strings;
      if (history) strings.make(1, plants);
      int k = 0;
      for (int f = 1; f <= ns; ++f)
        for (int j = 1; j <= families.PopSize(f); ++j) {
          ++k;
          crosses(k) = cross_numbers(f);
          if (history) {
            strings(k) = pedigrees(f);
            // Plant j of a family whose pedigree is "C 7" gets "C 7- " followed by the text
            // TALLIS_INTTOSTRING gives for j.
            strings(k).extend("- ", TALLIS_INTTOSTRING(j));
          }
        }
      families.split_plants();
      cross_numbers = std::move(crosses);
      if (history) pedigrees = std::move(strings);
      return;
    }
    case GenerationAdvance::Bulk:
      if (history)
        for (int f = 1; f <= ns; ++f) pedigrees(f).extend("-0", TALLIS_INTTOSTRING(families.PopSize(f)));
      return;
    case GenerationAdvance::Superbulk: {
      families.pool_plants();
      const int count = families.count();
      // count is 1, or 0 when no plant was left.
      cross_numbers.make(1, count, 0);
      if (history) pedigrees.make(1, count, PedigreeString(superbulk_pedigree));
      return;
    }
  }
}

}  // namespace tallis
