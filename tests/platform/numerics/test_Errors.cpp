/*
 * Checks the library's error handling. begin_call clears the per-call record. report_error prints
 * and may throw rt::Fatal according to the ERSET settings. N1RTY(1) returns the worst severity
 * reported since the last begin_call: 3 for a warning and 4 for a fatal error, as these tests
 * expect. Each test ends by restoring ERSET(0, 2, 2), the start-up setting, so later tests begin
 * from the default.
 */
#include <gtest/gtest.h>

#include "numerics/Errors.h"
#include "runtime/Stop.h"

namespace {

class ErrorsTest : public ::testing::Test {
protected:
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(ErrorsTest, StartupSettingStopsOnFatalAndTerminalOnly) {
  num::begin_call();
  testing::internal::CaptureStderr();
  num::report_error(num::Severity::Warning, "TEST", "a warning");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a warning"), std::string::npos);
  // Under the start-up setting a warning is printed without stopping, yet N1RTY still records it
  // as 3.
  EXPECT_EQ(num::N1RTY(1), 3);
  EXPECT_THROW(num::report_error(num::Severity::Fatal, "TEST", "x"), rt::Fatal);
  EXPECT_THROW(num::report_error(num::Severity::Terminal, "TEST", "x"), rt::Fatal);
}

TEST_F(ErrorsTest, SilencedErrorsAreStillReportedByN1RTY) {
  num::ERSET(0, 0, 0);
  num::begin_call();
  EXPECT_EQ(num::N1RTY(1), 0);
  testing::internal::CaptureStderr();
  num::report_error(num::Severity::Fatal, "TEST", "silent");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(num::N1RTY(1), 4);
  num::report_error(num::Severity::Warning, "TEST", "milder");
  EXPECT_EQ(num::N1RTY(1), 4);  // the worst error of the call stays
  num::begin_call();
  EXPECT_EQ(num::N1RTY(1), 0);
}

TEST_F(ErrorsTest, OneSeverityCanBeSetAlone) {
  num::ERSET(4, -1, 0);  // fatal errors no longer stop; terminal ones still do
  num::begin_call();
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(num::report_error(num::Severity::Fatal, "TEST", "printed"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("printed"), std::string::npos);
  EXPECT_THROW(num::report_error(num::Severity::Terminal, "TEST", "x"), rt::Fatal);
  num::ERSET(0, 2, 2);
  EXPECT_THROW(num::report_error(num::Severity::Fatal, "TEST", "x"), rt::Fatal);
}

}  // namespace
