// Population files read against a fixed G-E system of three genes: biallelic ones, or, for an
// input with a comma (the rows of a system with ten alleles or more), one of 10, 2 and 2 alleles.
// A frequencies file of up to 10000 individuals is then drawn (larger ones are read only: drawing
// them is slow, not wrong).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "FuzzSupport.h"
#include "Population.h"

namespace {

// The system in memory is read again only when an input asks for the other one.
void use_system(bool ten_alleles) {
  static int current = -1;
  if (current == int(ten_alleles)) return;
  brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
  brlib::BRLIB_READGESYSTEM(std::string(BRINDLE_FIXTURES_DIR) + (ten_alleles ? "/ges/ten_alleles.ges" : "/ges/plain.ges"));
  current = int(ten_alleles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  use_system(std::find(data, data + size, std::uint8_t(',')) != data + size);
  fuzzsupport::write_input("input.pop", data, size);
  brlib::Population population;
  fuzzsupport::read_or_refuse([&] {
    brlib::BRLIB_READPOPULATION(population, std::string("input.pop"), 1);
    if (population.PopType == 2 && population.PopSize <= 10000) brlib::BRLIB_CREATEPOPULATIONGF(population);
  });
  return 0;
}
