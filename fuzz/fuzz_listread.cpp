// The run-time layer's reads: list-directed reads of every item kind, name, skip, peek, step
// back and digit rows, in an order the first bytes of the input choose; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "runtime/ListRead.h"
#include "runtime/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kOps = 8;
  if (size < kOps) return 0;
  fuzzsupport::write_input("input.txt", data + kOps, size - kOps);
  fuzzsupport::read_or_refuse([&] {
    rt::Unit& unit = rt::open(40, "input.txt", rt::Status::Old);
    for (std::size_t k = 0; k < kOps; ++k) {
      const unsigned op = data[k];
      int i = 0;
      std::int8_t b = 0;
      float x = 0.0f;
      std::string s;
      std::vector<int> list(op % 7);
      std::vector<std::int8_t> digits(op % 5 + 1);
      switch (op % 8) {
        case 0: rt::read_list(unit, i, x, rt::text(s, 12)); break;
        case 1: rt::read_list(unit, b, list); break;
        case 2: rt::read_list(unit, x, x, rt::text(s, -1), i); break;
        case 3: rt::peek(unit, i); break;
        case 4: rt::read_digits(unit, digits); break;
        case 5: s = rt::read_name(unit, 30); break;
        case 6: rt::skip_read(unit); break;
        case 7: unit.step_back(); break;
      }
    }
  });
  return 0;
}
