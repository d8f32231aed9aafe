#pragma once
// What every fuzz target shares: a working folder of its own, the input written to a file there
// (the readers read numbered units on files), and the one way a reader may refuse an input:
// rt::Fatal. Any other exception, a sanitizer report or an allocation over the limit is a finding,
// and so is an index outside its table, which aborts the target where it happens even when the
// code around it would catch it and fail the job. An input that asks for the clock's seed draws
// the seed of noon, so that it runs the same at any hour: a finding comes back, and a run from a
// fixed seed of the fuzzer's grows the same corpus.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "numerics/Random.h"
#include "runtime/IndexFault.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace fuzzsupport {

inline const bool kIndexFaultsAbort = (rt::set_index_fault_aborts(true), true);

inline const bool kClockSeedFixed = (num::set_fixed_clock_seed(num::clock_seed(12, 0, 0)), true);

// Makes a fresh folder current, once per process: in memory where the machine has /dev/shm, since
// every run writes its input and a disk makes that the larger part of a run.
inline void enter_work_folder() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
  std::string pattern = (base / "brindle-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  static std::filesystem::path folder;
  folder = pattern;
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

// Writes the input to `name` in the work folder.
inline void write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
  enter_work_folder();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Runs a read; a refusal with a message is a proper end, and every unit is closed after it.
template <class Read>
void read_or_refuse(Read&& read) {
  try {
    read();
  } catch (const rt::Fatal&) {
  }
  rt::close_all();
}

}  // namespace fuzzsupport
