// The complete engine example of examples/engine, run headless as a batch: its outputs are the
// golden files beside it, compared byte for byte.

#include <gtest/gtest.h>

#include <sys/wait.h>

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

// Gene 1 may lie on a high chromosome (the ones below it have no genes): the simulator example's
// system with every chromosome number raised by 999 builds, reads back and is simulated by Tallis.
TEST_F(EngineExample, ASystemStartingOnChromosome1000IsBuiltAndSimulated) {
  const fs::path simulator = kExample.parent_path() / "simulator";
  std::string text = enginetest::read_all((simulator / "example.bdl").string());
  // The gene rows: chromosome, recombination frequency, alleles, trait slots.
  for (const char* row : {"1 0.5 2 1", "1 0.05 2 0", "1 0.2 3 1", "2 0.5 2 1", "2 0.25 2 1", "3 0.5 2 2"}) {
    const std::size_t at = text.find(std::string("\n") + row + "\n");
    ASSERT_NE(at, std::string::npos) << row;
    const std::string raised = std::to_string(std::stoi(row) + 999) + std::string(row).substr(1);
    text.replace(at + 1, std::string(row).size(), raised);
  }
  enginetest::write_all("example.bdl", text);
  enginetest::write_all("example.wbl", "example.bdl\n");
  run_example_job("example.wbl");
  ASSERT_NE(enginetest::read_all("example.ges").find(" 1002  0.500000"), std::string::npos);

  fs::rename("example_drawn.pop", "crossing-block.pop");
  for (const char* name : {"Tallis.mio", "strategies.zmp"}) fs::copy_file(simulator / name, name);
  const std::string command = std::string("\"") + TALLIS_PROGRAM + "\" < /dev/null > console.txt 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << enginetest::read_all("console.txt");
  EXPECT_FALSE(enginetest::read_all("example.fit").empty());
}

}  // namespace
