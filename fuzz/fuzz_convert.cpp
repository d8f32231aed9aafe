// One engine input file of the older layout through the converter. A refused file is a proper
// end (status not 0); a crash, an exception out of the conversion, a sanitizer report or an
// allocation over the limit is a finding.

#include <cstddef>
#include <cstdint>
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
  return 0;
}
