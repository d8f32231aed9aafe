#include "Engine_ReadGeneral.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "Engine_ReadSupport.h"
#include "GESystem.h"
#include "numerics/Random.h"

namespace engine {

namespace {

constexpr int kVersionWidth = 50;
// Characters 13 to 15 of the version line name the layout.
constexpr std::size_t kVersionColumn = 12;
constexpr std::string_view kCurrentVersion = "2.2";

}  // namespace

void ENGINE_READVERSION(JobStatus& status) {
  // The very first record: no comment line may stand before it.
  const std::optional<std::string> first = input_unit().read_record();
  const std::string line = brlib::fit(first.value_or(std::string()), kVersionWidth);
  if (!first || line.compare(kVersionColumn, kCurrentVersion.size(), kCurrentVersion) != 0) {
    ENGINE_CHECKREAD(-1, -1, 201, status, 0);
    return;
  }
  skip_comments();
  read_prefix(status, 102, 167, 0, engine_job_data().GEOutputPrefix, 11);
}

void ENGINE_READGENERAL(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  struct Count {
    std::int32_t* field;
    int error_code;
    int progress_code;
  };
  const Count counts[] = {
      {&sys.NumModels, 103, 12}, {&sys.GESeed, 104, -1}, {&sys.NumGenes, 105, -1},
      {&sys.NumETs, 106, -1},    {&sys.NumTraits, 107, -1},
  };
  for (const Count& c : counts) {
    skip_comments();
    if (!checked(status, c.error_code, 0, [&] { rt::read_list(input_unit(), *c.field); }, c.progress_code))
      return;
  }
  skip_comments();
  if (!read_free(status, 153, 0, sys.ETNamesDefined, sys.TraitNamesDefined, sys.GeneNamesDefined,
                 sys.AlleleNamesDefined, sys.NetworkNamesDefined, sys.PluginNamesDefined, sys.PopNamesDefined))
    return;

  // Checked before they size a table: each gene, environment type and trait takes records of its
  // own, each trait one error row per environment type; the library's readers refuse a seed they
  // cannot set and a file without genes.
  const std::int64_t left = records_left();
  if (!within(sys.NumModels, 1, INT32_MAX, status, 168)) return;
  if (!within(sys.GESeed, 0, num::kLargestSeed, status, 169)) return;
  if (!within(sys.NumGenes, 1, left, status, 170)) return;
  if (!within(sys.NumETs, INT32_MIN, left, status, 171)) return;
  const std::int64_t error_rows = std::int64_t(std::max(sys.NumTraits, 0)) * std::max(sys.NumETs, 1);
  if (!within(error_rows, 0, left, status, 172)) return;

  // A negative count gives an empty table.
  sys.Genes.make(1, sys.NumGenes);
  sys.ETs.make(1, sys.NumETs);
  sys.Traits.make(0, sys.NumTraits);
}

void ENGINE_READENVIRONMENTS(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  ENGINE_LOG(13);
  for (int e = 1; e <= sys.NumETs; ++e) {
    brlib::EnvironmentType& et = sys.ETs(e);
    ENGINE_LOG(5, e);
    skip_comments();
    if (!read_number_record(status, 109, e)) return;
    if (!read_name_if(sys.ETNamesDefined, status, 108, e, et.ETName, brlib::kNameLength)) return;
    if (!read_free(status, 109, e, et.ETFreq)) return;
  }
}

void ENGINE_READTRAITS(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  ENGINE_LOG(0);
  ENGINE_LOG(14);
  for (int t = 1; t <= sys.NumTraits; ++t) {
    brlib::Trait& trait = sys.Traits(t);
    trait.ErrorTable.make(1, sys.NumETs, 1, 3, 0.0f);
    ENGINE_LOG(5, t);
    skip_comments();
    if (!read_number_record(status, 110, t)) return;
    if (!read_name_if(sys.TraitNamesDefined, status, 110, t, trait.TraitName, brlib::kNameLength)) return;
    if (!read_free(status, 111, t, trait.WithinErrorType, trait.AmongErrorType, trait.MixtureErrorType))
      return;
    for (int e = 1; e <= sys.NumETs; ++e) {
      if (!read_free(status, 112, t, trait.ErrorTable(e, 1), trait.ErrorTable(e, 2), trait.ErrorTable(e, 3)))
        return;
    }
    skip_comments();
  }
}

}  // namespace engine
