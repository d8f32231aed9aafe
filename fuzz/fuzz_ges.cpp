// G-E system files: the reader, then the target genotypes and the model update it feeds, which
// index the tables by the numbers read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_TargetGenotypes.h"
#include "FuzzSupport.h"
#include "Population.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brlib;
  fuzzsupport::write_input("input.ges", data, size);
  fuzzsupport::read_or_refuse([] {
    BRLIB_READGESYSTEM(std::string("input.ges"));
    BRLIB_TARGETGENOTYPES();
  });
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  return 0;
}
