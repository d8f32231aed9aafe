// The line reader and the version check of G-E system and population files.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Brlibm_CheckVersion.h"
#include "Brlibm_NextInput.h"
#include "TempDir.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using brlib::BRLIB_CHECKVERSION;
using brlib::BRLIB_NEXTINPUT;

// Both routines under test take the unit number rather than the Unit object, so every test opens
// its file on this number and passes the same number to BRLIB_NEXTINPUT and BRLIB_CHECKVERSION.
constexpr int kUnit = 21;

// Each test gets a fresh temporary directory. TearDown closes every unit so that unit 21 is free
// when the next test opens it.
class NextInput : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
  // Writes the contents and then opens them with Status::Old. The returned unit is how a test
  // checks the position and reads what the call under test left behind.
  rt::Unit& file(const std::string& contents) {
    dir.write("in.ges", contents);
    return rt::open(kUnit, "in.ges", rt::Status::Old);
  }
};

TEST_F(NextInput, OneCallPassesOverBlankAndCommentLines) {
  rt::Unit& u = file("\n   \n!one\n! two\n!\n  42 7\n");
  BRLIB_NEXTINPUT(kUnit);
  // Two blank records and three comment records come before the data, so five records are
  // consumed. The list read then meets 42 and 7.
  EXPECT_EQ(u.line(), 5);  // positioned right before the data line
  int a = 0, b = 0;
  rt::read_list(u, a, b);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, 7);
}

TEST_F(NextInput, OnADataLineItConsumesNothing) {
  // A '!' marks a comment only in the first column, so this record is data. The second call proves
  // the first one consumed nothing.
  rt::Unit& u = file("5 ! a later ! does not make a comment\n");
  BRLIB_NEXTINPUT(kUnit);
  BRLIB_NEXTINPUT(kUnit);
  EXPECT_EQ(u.read_record().value_or(""), "5 ! a later ! does not make a comment");
}

TEST_F(NextInput, BlanksBeforeAnExclamationMarkMakeADataLine) {
  rt::Unit& u = file("\n  ! not a comment\n");
  BRLIB_NEXTINPUT(kUnit);
  int v = 0;
  try {
    rt::read_list(u, v);
    FAIL() << "the free-format read should fail on the data line";
  } catch (const rt::Fatal& e) {
    EXPECT_EQ(std::string(e.what()), "Error reading file 'in.ges', line 2: '!' is not an integer");
  }
}

TEST_F(NextInput, OnlyBlanksCountAsBlankAndOnlyTheFirst128Columns) {
  const std::string blanks128(128, ' ');
  const std::string blanks127(127, ' ');
  // The first record has text only past column 128, so it counts as blank and is skipped. Tabs are
  // not blanks, so "\t\t" is data. In the third record the x sits in column 128, so that record is
  // data too.
  rt::Unit& u = file(blanks128 + "text after column 128\n\t\t\n" + blanks127 + "x\n");
  BRLIB_NEXTINPUT(kUnit);
  EXPECT_EQ(u.read_record().value_or(""), "\t\t");  // a record of tabs is a data line
  BRLIB_NEXTINPUT(kUnit);
  EXPECT_EQ(u.read_record().value_or(""), blanks127 + "x");  // column 128 is looked at
}

TEST_F(NextInput, AtEndOfFileItReturnsAndTheNextReadMeetsTheEnd) {
  rt::Unit& u = file("1\n\n! trailing comment\n");
  int v = 0;
  rt::read_list(u, v);
  BRLIB_NEXTINPUT(kUnit);
  BRLIB_NEXTINPUT(kUnit);  // a second call at the end returns at once too
  EXPECT_TRUE(u.eof());
  try {
    rt::read_list(u, v);
    FAIL() << "the read after the end should fail";
  } catch (const rt::Fatal& e) {
    EXPECT_EQ(std::string(e.what()), "Error reading file 'in.ges', line 4: end of file");
  }
}

TEST_F(NextInput, EmptyFileAndUnopenedUnitReturnQuietly) {
  // An empty file is at its end at once. After rt::close, the call on an unopened unit must not
  // throw; the test passes if nothing escapes.
  rt::Unit& u = file("");
  BRLIB_NEXTINPUT(kUnit);
  EXPECT_TRUE(u.eof());
  rt::close(kUnit);
  BRLIB_NEXTINPUT(kUnit);
}

// Kind 1 is checked against the G-E system message and kind 2 against the population message.
// Other kinds return without a check.
struct VersionCase {
  const char* name;
  const char* file;
  int kind;
  const char* message;  // "" when accepted
};

constexpr const char* kGESMessage =
    "*** Error: BRINDLE engine template is incompatible with this module ***";
constexpr const char* kPopMessage =
    "*** Error: Population template is incompatible with this module ***";

// Only columns 13 to 15 are compared with "2.2". "*** Version " fills columns 1 to 12, and a
// record without that prefix puts the number in columns 9 to 11. "*** Version 2." is padded with a
// blank in column 15 and so is refused. Only the first record is looked at, so a leading blank
// record is refused too.
const VersionCase kVersionCases[] = {
    {"current version line", "*** Version 2.2.04  - 27th June 2003 ***\nnext\n", 1, ""},
    {"later sub-version", "*** Version 2.2.99 whatever follows\nnext\n", 2, ""},
    {"only columns 13 to 15 matter", "xxxxxxxxxxxx2.2\nnext\n", 1, ""},
    {"crlf version line", "*** Version 2.2.04  - 27th June 2003 ***\r\nnext\r\n", 2, ""},
    {"other version for ges", "*** Version 2.3.04  - 2004 ***\nnext\n", 1, kGESMessage},
    {"other version for pop", "*** Version 2.3.04  - 2004 ***\nnext\n", 2, kPopMessage},
    {"number in columns 9 to 11", "Version 2.2.04\nnext\n", 1, kGESMessage},
    {"short record padded", "*** Version 2.\nnext\n", 2, kPopMessage},
    {"empty ges file", "", 1, kGESMessage},
    {"empty pop file", "", 2, kPopMessage},
    {"blank first record", "\n*** Version 2.2.04\n", 2, kPopMessage},
    {"unknown kind returns", "nonsense\nnext\n", 3, ""},
    {"kind zero returns on empty file", "", 0, ""},
};

class CheckVersion : public ::testing::TestWithParam<VersionCase> {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
};

TEST_P(CheckVersion, AcceptsOrEndsWithTheKindsMessage) {
  const VersionCase& c = GetParam();
  dir.write("v.txt", c.file);
  rt::Unit& u = rt::open(kUnit, "v.txt", rt::Status::Old);
  std::string message;
  try {
    BRLIB_CHECKVERSION(kUnit, c.kind);
  } catch (const rt::Fatal& e) {
    message = e.what();
  }
  EXPECT_EQ(message, c.message);
  // The first record is consumed whatever the outcome.
  if (std::string(c.file).find("next") != std::string::npos) {
    EXPECT_EQ(u.read_record().value_or("<eof>"), "next");
  }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "crlf version line" becomes crlf_version_line. The cast to unsigned char keeps isalnum defined
// for negative chars.
INSTANTIATE_TEST_SUITE_P(Cases, CheckVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
