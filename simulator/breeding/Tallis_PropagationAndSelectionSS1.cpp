#include "Tallis_PropagationAndSelectionSS1.h"

#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "BulkFiles.h"
#include "GenerationFrame.h"
#include "Propagation.h"
#include "Tallis_ValueTable.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

namespace {

// The number of entries of a bulk file, which must match the families array entry by entry.
int read_entry_count(BulkFileReader& in, int families) {
  const int entries = in.read_count();
  if (entries != families)
    in.error(std::to_string(entries) + " entries for " + std::to_string(families) + " families");
  return entries;
}

// The next entry into `family`: its size, and its genotypes when it has plants.
void read_entry(BulkFileReader& in, Population& family) {
  family.PopSize = in.read_size();
  if (family.PopSize > 0)
    in.read_genotypes(family);
  else
    brlib::BRLIB_CLOSEDOWN(int(RecordPart::Genotypes), family);
}

}  // namespace

void TALLIS_PROPAGATIONANDSELECTIONSS1(const Population& CrossingBlock, std::int32_t NumCrosses,
                                       const CrossParentsTable& CrossParents, Families& families,
                                       CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                       SelectionRound& Round, std::int32_t CrossFamilySize) {
  ValueTable family_values;
  const int first_column = start_round(Round, families, CrossNumbers, Pedigrees, family_values);
  const int nf = families.count();
  const std::string before_name = bulk_file_name(BulkFile::Before);
  const std::string after_name = bulk_file_name(BulkFile::After);

  // Each entry's progeny, after within-family selection, go to "bulkafter" (an emptied one as
  // an entry of size 0, so that entry k stays family k's).
  const CrossSources sources{CrossingBlock, NumCrosses, CrossParents, CrossFamilySize};
  Population seed, progeny;
  {
    BulkFileReader before(before_name);
    BulkFileWriter after(after_name);
    after.write_count(read_entry_count(before, nf));
    for (int k = 1; k <= nf; ++k) {
      read_entry(before, seed);
      if (seed.PopSize == 0) {
        after.write_entry(seed);
        continue;
      }
      propagate_round(seed, progeny, Round, CrossNumbers(k), sources);
      value_and_select(progeny, Round, first_column, family_values, k);
      after.write_entry(progeny);
    }
    after.close();
  }

  const std::vector<std::uint8_t> keep = select_families(first_column, family_values, Round.AmongFamilySelection);
  gather_families(keep, families, CrossNumbers, Pedigrees, selection_history());

  // The kept families' progeny become the seed of the next round.
  {
    BulkFileReader after(after_name);
    BulkFileWriter before(before_name);
    read_entry_count(after, nf);
    before.write_count(families.count());
    for (int k = 1; k <= nf; ++k) {
      read_entry(after, progeny);
      if (keep[std::size_t(k - 1)]) before.write_entry(progeny);
    }
    before.close();
  }
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), seed);
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), progeny);
}

}  // namespace tallis
