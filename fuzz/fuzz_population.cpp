// Population files read against a fixed G-E system (three genes); a frequencies file of up to
// 10000 individuals is then drawn (larger ones are read only: drawing them is slow, not wrong).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "FuzzSupport.h"
#include "Population.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  brlib::BRLIB_READGESYSTEM(std::string(BRINDLE_FIXTURES_DIR) + "/ges/plain.ges");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_input("input.pop", data, size);
  brlib::Population population;
  fuzzsupport::read_or_refuse([&] {
    brlib::BRLIB_READPOPULATION(population, std::string("input.pop"), 1);
    if (population.PopType == 2 && population.PopSize <= 10000) brlib::BRLIB_CREATEPOPULATIONGF(population);
  });
  return 0;
}
