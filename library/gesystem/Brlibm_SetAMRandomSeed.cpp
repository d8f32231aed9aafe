#include "Brlibm_SetAMRandomSeed.h"

#include "FileTables.h"
#include "numerics/Random.h"
#include "runtime/ListRead.h"
#include "runtime/Units.h"

namespace brlib {
namespace {
constexpr int kSeedUnit = 15;
constexpr const char* kSeedFile = "brindle.rsd";
}  // namespace

void BRLIB_SETAMRANDOMSEED(std::optional<std::int32_t> seed) {
  FileTables& tables = file_tables();
  if (seed) {
    tables.RunSeed = *seed;
    num::RNSET(tables.RunSeed);
    return;
  }
  if (tables.RunSeed != 0) return;
  if (rt::try_open(kSeedUnit, kSeedFile, rt::Status::Old)) {
    int value = 0;
    rt::read_list(kSeedUnit, value);
    tables.RunSeed = value;
    rt::close(kSeedUnit, rt::Disposition::Keep);
  }
  // RunSeed 0 takes the clock seed and stays 0, so a later call looks for the seed file again.
  num::RNSET(tables.RunSeed);
}

}  // namespace brlib
