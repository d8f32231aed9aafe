// Console lines and pause, date and time texts, processor time, NINT, the run-time uniform.
#include <gtest/gtest.h>

#include <cctype>
#include <new>
#include <random>
#include <sstream>
#include <string>

#include "TempDir.h"
#include "runtime/Clock.h"
#include "runtime/Console.h"
#include "runtime/IndexFault.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"
#include "runtime/Uniform.h"

namespace {

class Console : public ::testing::Test {
protected:
  std::ostringstream out;
  void TearDown() override { rt::set_console(nullptr, nullptr); }
};

TEST_F(Console, LinesEndLikeFileLinesAndPartialOutputJoins) {
  rt::set_console(&out);
  rt::console_partial("a");
  rt::console_line("b");
  rt::console_line();
  EXPECT_EQ(out.str(), "ab\r\n\r\n");
}

TEST_F(Console, PauseShowsTheMessageAndWaitsForOneLine) {
  std::istringstream in("\nsecond\n");
  rt::set_console(&out, &in);
  rt::pause("--Population size in the POP file too small!");
  EXPECT_EQ(out.str(), "--Population size in the POP file too small!\r\n");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "second");  // only the Enter line was taken
}

TEST_F(Console, EndOfInputEndsThePause) {
  std::istringstream in("");
  rt::set_console(&out, &in);
  rt::pause("one");
  rt::pause("two");
  EXPECT_EQ(out.str(), "one\r\ntwo\r\n");
}

TEST(Clock, DateAndTimeTextsHaveTheirFixedShape) {
  const std::string d = rt::date_yyyymmdd();
  ASSERT_EQ(d.size(), 8u);
  for (char c : d) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << d;
  EXPECT_GE(d.substr(0, 4), "2000");
  const std::string t = rt::time_hhmmss();
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[6], '.');
  EXPECT_LT(t.substr(0, 2), "24");
  EXPECT_LT(t.substr(2, 2), "60");
}

TEST(Clock, ProcessorTimeDoesNotGoBack) {
  const float a = rt::cpu_time();
  volatile double sink = 0;
  for (int i = 0; i < 200000; ++i) sink = sink + i;
  const float b = rt::cpu_time();
  EXPECT_GE(a, 0.0f);
  EXPECT_GE(b, a);
}

TEST(Clock, NintRoundsHalvesAwayFromZero) {
  const struct {
    double x;
    int n;
  } cases[] = {{2.5, 3},   {-2.5, -3},      {1.5, 2},        {0.5, 1},          {-0.5, -1},
               {0.49999997, 0}, {2.4999, 2}, {-2.5001, -3},  {0.0, 0},          {-0.0, 0},
               {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(rt::nint(c.x), c.n) << c.x;
  EXPECT_EQ(rt::nint(0.49999997f), 0);  // not 1, as adding 0.5 in float would give
  EXPECT_EQ(rt::nint(-3.5f), -4);
}

// The only test of this program that draws from the run-time generator, so that it sees the
// stream from its start-up state.
TEST(Uniform, OneStreamFromTheSameStateEveryRunInsideTheUnitInterval) {
  std::mt19937 reference;  // the default seed
  double sum = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const float u = rt::random_number();
    const float expected = float((double(reference() >> 8) + 0.5) / 16777216.0);
    ASSERT_EQ(u, expected < 1.0f ? expected : 0x1.fffffep-1f) << i;
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    sum += u;
  }
  // Standard error of the mean is 1/sqrt(12 n) ~ 0.002; allow five of them.
  EXPECT_NEAR(sum / n, 0.5, 0.01);
}

}  // namespace

namespace {

TEST_F(Console, RunProgramPrintsTheStopMessageAndReturnsOne) {
  rt::set_console(&out);
  EXPECT_EQ(rt::run_program([] { rt::stop("--Population size in the POP file too small!"); }), 1);
  EXPECT_EQ(out.str(), "--Population size in the POP file too small!\r\n");
  EXPECT_EQ(rt::run_program([] {}), 0);
  // An allocation that cannot be met ends the run with a message and status 1, not an abort.
  out.str("");
  EXPECT_EQ(rt::run_program([] { throw std::bad_alloc(); }), 1);
  EXPECT_EQ(out.str(), "Error: not enough memory for the run\r\n");
  // So does an index fault, said to be the program's.
  out.str("");
  EXPECT_EQ(rt::run_program([] { throw rt::IndexFault("index 3 outside 1..2"); }), 1);
  EXPECT_EQ(out.str(), "Internal fault of the program: index 3 outside 1..2\r\n");
}

TEST_F(Console, RunProgramClosesUnitsSoTheLineInHandIsWritten) {
  testsupport::TempDir dir;
  rt::set_console(&out);
  EXPECT_EQ(rt::run_program([] {
              rt::open(46, "run.16", rt::Status::Replace).write_partial("   3");
              rt::stop("stopped");
            }),
            1);
  EXPECT_FALSE(rt::is_open(46));
  EXPECT_EQ(dir.read("run.16"), "   3\r\n");
}

}  // namespace
