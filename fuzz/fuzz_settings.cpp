// Settings files of the file management (no output file is opened: the flag is given).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Brlibm_FileManagement.h"
#include "FileTables.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_input("input.mio", data, size);
  brlib::reset_file_tables();
  fuzzsupport::read_or_refuse([] { brlib::BRLIB_FILEMANAGEMENT("input.mio", 1); });
  return 0;
}
