// The main of every test program: GoogleTest with the index fault check. Programs that a test runs
// as processes inherit BRINDLE_INDEX_FAULT=abort, so that a fault there ends them by a signal,
// which no test of an exit status or of output files takes for a proper end.

#include <gtest/gtest.h>

#include <cstdlib>

#include "IndexFaultCheck.h"
#include "runtime/IndexFault.h"

namespace testsupport {

namespace {

long expected_faults = 0;

class IndexFaultCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    expected_faults = 0;
    before_ = rt::index_faults();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    EXPECT_EQ(rt::index_faults() - before_, expected_faults)
        << "index faults met during the test: an index went outside its table";
  }

  long before_ = 0;
};

}  // namespace

void expect_index_faults(long count) { expected_faults = count; }

}  // namespace testsupport

int main(int argc, char** argv) {
  setenv("BRINDLE_INDEX_FAULT", "abort", 1);
  rt::set_index_fault_aborts(false);  // in the test program itself a fault is counted and thrown
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::IndexFaultCheck);
  return RUN_ALL_TESTS();
}
