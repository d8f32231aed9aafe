// The complete engine example of examples/engine, run headless as a batch: its outputs are the
// golden files beside it, compared byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "EngineJobTest.h"
#include "EngineTestSystem.h"
#include "Engine_Jobs.h"
#include "numerics/Random.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(BRINDLE_FIXTURES_DIR) / ".." / ".." / "examples" / "engine";

// The files the example's job writes, each with its golden copy in expected/.
const char* const kOutputs[] = {"example.ges", "example_base.pop", "example_drawn.pop", "example_lines.pop",
                                "example.dgn"};

class EngineExample : public enginetest::EngineJobTest {
protected:
  // Runs the batch file's one job, example.bdl, with the process stream that creates the
  // populations started from a fixed seed.
  void run_example_job(const std::string& batch_file) {
    num::RNSET(20031127);
    engine::BatchSelection& batch = engine::batch_selection();
    batch.BatchFileName = brlib::fit(batch_file, engine::kBatchFileNameLength);
    batch.Kind = engine::BatchKind::UserBatch;
    engine::ENGINE_RUNJOBS();
    EXPECT_NE(log().find("example.bdl...\tCompleted Successfully"), std::string::npos) << log();
  }
};

TEST_F(EngineExample, TheBatchWritesTheGoldenFiles) {
  for (const char* name : {"example.bdl", "example.wbl"}) fs::copy_file(kExample / name, name);
  run_example_job("example.wbl");

  const bool update = std::getenv("BRINDLE_UPDATE_GOLDEN") != nullptr;
  for (const char* name : kOutputs) {
    const std::string produced = enginetest::read_all(name);
    EXPECT_FALSE(produced.empty()) << name;
    if (update) enginetest::write_all((kExample / "expected" / name).string(), produced);
    EXPECT_EQ(produced, enginetest::read_all((kExample / "expected" / name).string())) << name;
  }
}

// The simulator example carries its own engine input, the engine example's system with a marker
// of values next to a gene of large effect; its G-E system file and its crossing block are what
// the engine makes of it.
TEST_F(EngineExample, TheSimulatorExampleInputsAreMadeFromItsOwnEngineInput) {
  const fs::path simulator = kExample.parent_path() / "simulator";
  fs::copy_file(simulator / "example.bdl", "example.bdl");
  enginetest::write_all("example.wbl", "example.bdl\n");
  run_example_job("example.wbl");

  const bool update = std::getenv("BRINDLE_UPDATE_GOLDEN") != nullptr;
  for (const auto& [made, kept] : {std::pair{"example.ges", "example.ges"}, {"example_drawn.pop", "crossing-block.pop"}}) {
    const std::string produced = enginetest::read_all(made);
    if (update) enginetest::write_all((simulator / kept).string(), produced);
    EXPECT_EQ(produced, enginetest::read_all((simulator / kept).string())) << kept;
  }
}

}  // namespace
