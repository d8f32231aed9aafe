// One engine input file of the older layout through the converter. A refused file is a proper
// end (status not 0), but one that stopped half-way must leave no new file; a crash, an exception
// out of the conversion, a sanitizer report or an allocation over the limit is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine_Convert.h"
#include "FuzzSupport.h"
#include "runtime/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_input("old.bdl", data, size);
  engine::ConvertNotes notes;
  notes.warn = [](const std::string&) {};
  int status = 0;
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", status, notes);
  rt::close_all();
  // Only a conversion that lost part of the old file keeps its new file beside a status not 0.
  if (status != 0 && !notes.lost && std::filesystem::exists("new.bdl")) {
    std::fprintf(stderr, "fuzz_convert: a failed conversion left its new file\n");
    std::abort();
  }
  std::filesystem::remove("new.bdl");
  return 0;
}
