// List-directed reads and the other kinds of read, driven by tables of small files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

// Every test here opens its file on this unit number; each fixture's TearDown closes all units, so
// the number is free again for the next case.
constexpr int kUnit = 21;

// Items of one read, one letter each: i = int, b = 8-bit, f = float, t = text of width 6.
// Every item starts at a marker value so that an unchanged item shows.
std::string read_items(rt::Unit& u, const std::string& kinds) {
  // Marker values are -1 for numbers and "init" for texts; an item the read leaves alone, such as
  // a null or an item after a slash, keeps its marker in the result string.
  std::vector<int> ints(kinds.size(), -1);
  std::vector<std::int8_t> bytes(kinds.size(), -1);
  std::vector<float> reals(kinds.size(), -1.0f);
  std::vector<std::string> texts(kinds.size(), "init");
  {
    // The read is over when this block closes, and the rows with no items show that even an empty
    // read consumes one record.
    rt::ListRead r(u);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      switch (kinds[k]) {
        case 'i': r.get(ints[k]); break;
        case 'b': r.get(bytes[k]); break;
        case 'f': r.get(reals[k]); break;
        // rt::text gives the string a width of 6, so shorter texts come back blank-padded to six
        // characters and longer ones are cut, as in [a b   ] and [abcdef].
        case 't': r.get(rt::text(texts[k], 6)); break;
      }
    }
  }
  std::ostringstream out;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k) out << '|';
    switch (kinds[k]) {
      case 'i': out << ints[k]; break;
      case 'b': out << int(bytes[k]); break;
      case 'f': out << reals[k]; break;
      case 't': out << '[' << texts[k] << ']'; break;
    }
  }
  return out.str();
}

struct ReadCase {
  const char* name;
  const char* file;
  const char* kinds;
  const char* values;  // the items after the read
  const char* next;    // the record the next read sees ("<eof>" at end of file)
};

// A repeat count that outruns the items does not carry into the next read: in the 4*1 row the next
// record seen is still '2'.
const ReadCase kReadCases[] = {
    {"blanks separate", "1 2 3\nnext", "iii", "1|2|3", "next"},
    {"commas separate", "1,2,3\nnext", "iii", "1|2|3", "next"},
    {"tabs separate", "1\t2\t3\nnext", "iii", "1|2|3", "next"},
    {"blanks around commas", "  1 ,  2 ,3  \nnext", "iii", "1|2|3", "next"},
    {"crlf records", "1 2\r\n3\r\nnext\r\n", "iii", "1|2|3", "next"},
    {"continues over blank records", "1 2\n\n   \n3 4\nnext", "iii", "1|2|3", "next"},
    {"rest of record ignored", "1 2 3 4 junk\nnext", "ii", "1|2", "next"},
    {"rest of record ignored after continuation", "1\n2 x y\nnext", "ii", "1|2", "next"},
    {"repeat count", "3*7\nnext", "iii", "7|7|7", "next"},
    {"repeat then value", "2*5 9\nnext", "iii", "5|5|9", "next"},
    {"repeat spans two reads of one record only", "4*1\n2\nnext", "ii", "1|1", "2"},
    {"repeat of nulls", "2*,9\nnext", "iii", "-1|-1|9", "next"},
    {"trailing repeat of nulls", "1 2*\nnext", "iii", "1|-1|-1", "next"},
    {"null between commas", "1,,3\nnext", "iii", "1|-1|3", "next"},
    {"null with blanks between commas", "1 , , 3\nnext", "iii", "1|-1|3", "next"},
    {"leading comma is a null", ",2\nnext", "ii", "-1|2", "next"},
    {"comma at end of record is no null", "1,\n2\nnext", "ii", "1|2", "next"},
    {"two commas at end of record", "1,,\n3\nnext", "iii", "1|-1|3", "next"},
    {"slash ends the read", "1 / 5\nnext", "iii", "1|-1|-1", "next"},
    {"slash right after a value", "1,2/\nnext", "iii", "1|2|-1", "next"},
    {"slash on a continuation record", "1\n/\nnext", "ii", "1|-1", "next"},
    {"reals in every notation", "1 1.5 1e3 1d3 -.5 2.5E-1 1.5D+2 +7.\nnext", "ffffffff",
     "1|1.5|1000|1000|-0.5|0.25|150|7", "next"},
    {"real with signed exponent and no letter", "1.5+2 2-1\nnext", "ff", "150|0.2", "next"},
    {"8-bit extremes", "127 -128\nnext", "bb", "127|-128", "next"},
    {"quoted texts hold blanks and commas", "'a b' \"c,d\" xyz\nnext", "ttt",
     "[a b   ]|[c,d   ]|[xyz   ]", "next"},
    {"doubled quote inside quotes", "'it''s'\nnext", "t", "[it's  ]", "next"},
    {"text cut to its width", "abcdefgh\nnext", "t", "[abcdef]", "next"},
    {"repeated quoted text", "2*'a b' 1\nnext", "tti", "[a b   ]|[a b   ]|1", "next"},
    {"unquoted text ends at a comma", "ab,cd\nnext", "tt", "[ab    ]|[cd    ]", "next"},
    {"mixed items", "3 2.5 name\nnext", "ift", "3|2.5|[name  ]", "next"},
    {"no items consumes one record", "1 2 3\nnext", "", "", "next"},
    {"no items consumes a blank record", "\nnext", "", "", "next"},
    {"last record without line end", "1 2", "ii", "1|2", "<eof>"},
};

class ListReadTable : public ::testing::TestWithParam<ReadCase> {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
};

TEST_P(ListReadTable, ReadsItemsAndLeavesNextRecord) {
  const ReadCase& c = GetParam();
  dir.write("data.txt", c.file);
  rt::Unit& u = rt::open(kUnit, "data.txt", rt::Status::Old);
  EXPECT_EQ(read_items(u, c.kinds), c.values);
  // read_record returns an optional, and an empty one means end of file; it is mapped here to the
  // "<eof>" text the table uses.
  const auto next = u.read_record();
  EXPECT_EQ(next.value_or("<eof>"), c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListReadTable, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

struct ErrorCase {
  const char* name;
  const char* file;
  const char* kinds;
  const char* message;
};

const ErrorCase kErrorCases[] = {
    {"integer refuses a decimal", "1.5", "i", "line 1: '1.5' is not an integer"},
    {"integer refuses an exponent", "1e3", "i", "line 1: '1e3' is not an integer"},
    {"integer refuses a quoted value", "'12'", "i", "line 1: '12' is not an integer"},
    {"letter on a continuation record", "1\n\nabc", "ii", "line 3: 'abc' is not an integer"},
    {"letter for a real", "1 x", "ff", "line 1: 'x' is not a number"},
    {"comment line inside an element", "! comment", "f", "line 1: '!' is not a number"},
    {"blanks then exclamation mark", "  !x", "f", "line 1: '!x' is not a number"},
    {"real with a bare exponent", "1e", "f", "line 1: '1e' is not a number"},
    {"8-bit above range", "128", "b", "line 1: integer '128' is out of range"},
    {"8-bit below range", "5 -129", "bb", "line 1: integer '-129' is out of range"},
    {"integer above 32 bits", "2147483648", "i", "line 1: integer '2147483648' is out of range"},
    {"end of file in a read", "1 2\n\n", "iii", "line 3: end of file"},
    {"end of file at the start", "", "", "line 1: end of file"},
    {"unclosed quote", "'abc", "t", "line 1: a quoted text is not closed"},
    {"zero repeat count", "0*5", "i", "line 1: '0*' is not a valid repeat count"},
};

class ListReadErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
};

TEST_P(ListReadErrors, EndTheProgramNamingFileAndLine) {
  const ErrorCase& c = GetParam();
  dir.write("bad.ges", c.file);
  rt::Unit& u = rt::open(kUnit, "bad.ges", rt::Status::Old);
  try {
    read_items(u, c.kinds);
    FAIL() << "no error for " << c.name;
  } catch (const rt::Fatal& e) {
    const std::string expected = std::string("Error reading file 'bad.ges', ") + c.message;
    EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListReadErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

class OtherReads : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
  // Writes f.txt into the temporary directory and opens it as an existing file on kUnit; each test
  // calls it once.
  rt::Unit& file(const std::string& contents) {
    dir.write("f.txt", contents);
    return rt::open(kUnit, "f.txt", rt::Status::Old);
  }
};

TEST_F(OtherReads, ReadListFillsRangesAndScalars) {
  rt::Unit& u = file("4 name\n1.5 2.5\n3.5 x\n");
  int n = 0;
  std::string name;
  // The second read_list starts on the next record, and the three floats are taken across records
  // two and three; 'x' is left unread and the unit ends at end of file.
  rt::read_list(u, n, rt::text(name, 8));
  std::vector<float> v(3);
  rt::read_list(u, v);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(name, "name    ");
  EXPECT_EQ(v, (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_TRUE(u.eof());
}

TEST_F(OtherReads, RealsAreTheNearestFloat) {
  rt::Unit& u = file("0.1 16777217 3.4028235e38 1e-45\n");
  float a, b, c, d;
  rt::read_list(u, a, b, c, d);
  EXPECT_EQ(a, 0.1f);
  // 16777217 lies halfway between the floats 16777216 and 16777218, and rounding to nearest even
  // picks 16777216.
  EXPECT_EQ(b, 16777216.0f);  // ties to even, not truncated
  EXPECT_EQ(c, 3.4028235e38f);
  EXPECT_GT(d, 0.0f);
}

TEST_F(OtherReads, PeekStepsBackToTheRecordThatHeldTheValue) {
  rt::Unit& u = file("\n   \n5 6\nlast\n");
  int v = 0;
  // peek passes the two blank records to find 5, then steps back so the next read_list starts on
  // that same record.
  rt::peek(u, v);
  EXPECT_EQ(v, 5);
  int a = 0, b = 0;
  rt::read_list(u, a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
  EXPECT_EQ(u.read_record().value_or(""), "last");
}

TEST_F(OtherReads, SkipReadConsumesExactlyOneRecordWhateverItHolds) {
  // The first record would fail a list-directed read and the second is empty; skip_read passes
  // over each without parsing them, and at end of file it throws.
  rt::Unit& u = file("! not looked at, 'unclosed\n\n7\n");
  rt::skip_read(u);
  rt::skip_read(u);
  int v = 0;
  rt::read_list(u, v);
  EXPECT_EQ(v, 7);
  EXPECT_THROW(rt::skip_read(u), rt::Fatal);
}

TEST_F(OtherReads, NameFieldReadKeepsTheWholeRecord) {
  rt::Unit& u = file("  Yield, grain  (t/ha)\n\n!not a comment\nabcdefghijklmnop\n");
  // read_name keeps the whole record, blanks and commas included, padded or cut to the width; a
  // blank record gives all blanks, and '!' stays as text.
  EXPECT_EQ(rt::read_name(u, 24), "  Yield, grain  (t/ha)  ");
  EXPECT_EQ(rt::read_name(u, 4), "    ");
  EXPECT_EQ(rt::read_name(u, 16), "!not a comment  ");
  EXPECT_EQ(rt::read_name(u, 10), "abcdefghij");
  EXPECT_THROW(rt::read_name(u, 4), rt::Fatal);
}

TEST_F(OtherReads, DigitRowReadsOneCharacterPerItemFromOneRecord) {
  rt::Unit& u = file("1 2  3 9\n123x5\n12\n");
  std::vector<std::int8_t> row(4);
  // Blanks between digits are skipped, one digit per element. With three elements the second
  // record gives 1, 2, 3 and the x is never reached, while the third record's two characters are
  // too few.
  rt::read_digits(u, row);
  EXPECT_EQ(row, (std::vector<std::int8_t>{1, 2, 3, 9}));
  std::vector<int> three(3);
  rt::read_digits(u, three);  // the rest of the record ("x5") is ignored
  EXPECT_EQ(three, (std::vector<int>{1, 2, 3}));
  try {
    rt::read_digits(u, three);
    FAIL();
  } catch (const rt::Fatal& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Error reading file 'f.txt', line 3:", 0), 0u) << e.what();
  }
}

TEST_F(OtherReads, DigitRowRefusesABlankRecordAndTakesTabsAsCharacters) {
  rt::Unit& u = file("\t1\n     \n");
  std::vector<int> two(2);
  rt::read_digits(u, two);
  // A tab is not skipped like a blank; its code minus '0' is stored instead. A record of only
  // blanks then fails.
  EXPECT_EQ(two, (std::vector<int>{'\t' - '0', 1}));
  EXPECT_THROW(rt::read_digits(u, two), rt::Fatal);
}

TEST_F(OtherReads, ReadingAnUnopenedUnitIsAnError) {
  // Closing first makes sure kUnit is not open; read_list given that unit number then throws
  // rt::Fatal.
  rt::close(kUnit);
  int v = 0;
  EXPECT_THROW(rt::read_list(kUnit, v), rt::Fatal);
}

}  // namespace
