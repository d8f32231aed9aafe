// Numbered units: open statuses, records, step back, writing with CR LF and non-advancing output.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

class Units : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  void TearDown() override { rt::close_all(); }
};

std::string fatal_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "<no error>";
}

TEST_F(Units, OpenStatusesCreateRefuseOrEmptyTheFile) {
  dir.write("here.txt", "old\n");
  EXPECT_EQ(fatal_message([] { rt::open(5, "missing.txt", rt::Status::Old); }),
            "Error opening file 'missing.txt' on unit 5: the file does not exist");
  EXPECT_EQ(fatal_message([] { rt::open(5, "here.txt", rt::Status::New); }),
            "Error opening file 'here.txt' on unit 5: the file exists already");
  EXPECT_FALSE(rt::try_open(5, "missing.txt", rt::Status::Old));
  EXPECT_FALSE(rt::is_open(5));

  rt::open(6, "new.txt", rt::Status::New);
  EXPECT_TRUE(rt::file_exists("new.txt"));  // created at open, before any write
  rt::open(7, "unknown.txt", rt::Status::Unknown);
  EXPECT_TRUE(rt::file_exists("unknown.txt"));
  rt::open(8, "here.txt", rt::Status::Unknown);
  EXPECT_EQ(rt::unit(8).read_record().value_or(""), "old");
  rt::open(9, "here.txt", rt::Status::Replace);
  EXPECT_TRUE(rt::unit(9).eof());
  EXPECT_EQ(dir.read("here.txt"), "");
  EXPECT_TRUE(rt::is_open(9));
  EXPECT_EQ(rt::unit(9).path(), "here.txt");
}

TEST_F(Units, RecordsDropTheTrailingCarriageReturnOnly) {
  dir.write("r.txt", "a\r\n\r\n b \r\nlast\r");
  rt::Unit& u = rt::open(3, "r.txt", rt::Status::Old);
  EXPECT_EQ(u.record_count(), 4u);
  EXPECT_EQ(*u.read_record(), "a");
  EXPECT_EQ(*u.read_record(), "");
  EXPECT_EQ(*u.read_record(), " b ");
  EXPECT_EQ(*u.read_record(), "last");
  EXPECT_FALSE(u.read_record().has_value());
}

TEST_F(Units, StepBackRereadsTheRecordAndStaysAtTheEndAfterEndOfFile) {
  dir.write("s.txt", "one\ntwo\n");
  rt::Unit& u = rt::open(3, "s.txt", rt::Status::Old);
  u.step_back();  // at the first record: nothing to undo
  EXPECT_EQ(*u.read_record(), "one");
  u.step_back();
  EXPECT_EQ(*u.read_record(), "one");
  EXPECT_EQ(*u.read_record(), "two");
  EXPECT_TRUE(u.eof());
  EXPECT_FALSE(u.read_record().has_value());
  u.step_back();  // undoes the read that met the end, not the last record
  EXPECT_TRUE(u.eof());
  EXPECT_FALSE(u.read_record().has_value());
  u.step_back();
  u.step_back();  // now back over "two"
  EXPECT_EQ(*u.read_record(), "two");
  u.rewind();
  EXPECT_EQ(*u.read_record(), "one");
}

TEST_F(Units, EndOfFileInANextRecordNamesTheFileAndLine) {
  dir.write("e.pop", "x\n");
  rt::Unit& u = rt::open(22, "e.pop", rt::Status::Old);
  u.next_record();
  EXPECT_EQ(fatal_message([&] { u.next_record(); }),
            "Error reading file 'e.pop', line 2: end of file");
}

TEST_F(Units, WritesEndLinesWithCrLfAndJoinNonAdvancingItems) {
  rt::Unit& u = rt::open(46, "out.16", rt::Status::Replace);
  u.write_line("head");
  u.write_partial("   1");
  u.write_partial("   2");
  EXPECT_EQ(u.line_in_hand(), "   1   2");
  u.write_line("!");
  u.write_line();
  u.write_partial("open");
  rt::close(46);  // closing ends the line in hand
  EXPECT_EQ(dir.read("out.16"), "head\r\n   1   2!\r\n\r\nopen\r\n");
}

TEST_F(Units, AppendAccessAddsAfterTheLastRecord) {
  dir.write("log.txt", "first\nno line end");
  rt::open(30, "log.txt", rt::Status::Unknown, rt::Access::Append).write_line("added");
  rt::close(30);
  EXPECT_EQ(dir.read("log.txt"), "first\nno line end\r\nadded\r\n");
}

// The text is read at the first read only: an append or a write from the start reads nothing,
// so its cost does not grow with the file.
TEST_F(Units, OnlyAReadLoadsTheText) {
  dir.write("lazy.txt", "one\n");
  rt::Unit& appended = rt::open(32, "lazy.txt", rt::Status::Old, rt::Access::Append);
  dir.write("lazy.txt", "one\ntwo\n");  // changed after the open: nothing was read at the open
  appended.write_line("three");
  rt::close(32);
  EXPECT_EQ(dir.read("lazy.txt"), "one\ntwo\nthree\r\n");

  rt::Unit& replaced = rt::open(33, "lazy.txt", rt::Status::Old);
  replaced.write_line("new");
  rt::close(33);
  EXPECT_EQ(dir.read("lazy.txt"), "new\r\n");

  rt::Unit& read = rt::open(34, "lazy.txt", rt::Status::Old);
  dir.write("lazy.txt", "a\nb\r\nc");
  EXPECT_EQ(read.record_count(), 3u);
  EXPECT_EQ(read.next_record(), "a");
  EXPECT_EQ(read.next_record(), "b");
  read.step_back();
  EXPECT_EQ(read.next_record(), "b");
  EXPECT_EQ(*read.read_record(), "c");
  EXPECT_TRUE(read.eof());
  rt::close(34);
}

TEST_F(Units, SequentialWriteReplacesEverythingAfterTheCurrentRecord) {
  dir.write("w.txt", "keep\ndrop\ndrop too\n");
  rt::Unit& u = rt::open(31, "w.txt", rt::Status::Unknown);
  u.read_record();
  u.write_line("new");
  EXPECT_TRUE(u.eof());
  rt::close(31);
  EXPECT_EQ(dir.read("w.txt"), "keep\r\nnew\r\n");
}

// Written lines sit in a buffer until a flush or the close: a failure there is an error naming
// the file, never a silent loss, and the unit is closed all the same.
TEST_F(Units, AFlushOrCloseThatCannotWriteNamesTheFile) {
  const std::string too_large = "Error writing file '%s': File too large";
  const auto message = [&](const std::string& name) {
    std::string m = too_large;
    return m.replace(m.find("%s"), 2, name);
  };
  testsupport::FileSizeLimit limit(8);
  rt::open(31, "flushed.txt", rt::Status::Replace).write_line("more than eight bytes");
  EXPECT_EQ(fatal_message([] { rt::unit(31).flush(); }), message("flushed.txt"));
  rt::close(31, rt::Disposition::Delete);  // a file that goes loses nothing: no error

  rt::open(32, "closed.txt", rt::Status::Replace).write_partial("more than eight bytes");
  EXPECT_EQ(fatal_message([] { rt::close(32); }), message("closed.txt"));
  EXPECT_FALSE(rt::is_open(32));

  // Every unit is closed before the first failure is raised.
  rt::open(33, "first.txt", rt::Status::Replace).write_line("more than eight bytes");
  rt::open(34, "fits.txt", rt::Status::Replace).write_line("fits");
  rt::open(35, "second.txt", rt::Status::Replace).write_line("more than eight bytes");
  EXPECT_EQ(fatal_message([] { rt::close_all(); }), message("first.txt"));
  for (int u : {33, 34, 35}) EXPECT_FALSE(rt::is_open(u)) << u;
  EXPECT_EQ(dir.read("fits.txt"), "fits\r\n");

  rt::open(36, "fits.txt", rt::Status::Old, rt::Access::Append).write_line("more");
  EXPECT_EQ(fatal_message([] { rt::close_each({36}); }), message("fits.txt"));
}

TEST_F(Units, CloseKeepsOrDeletesAndReopeningClosesFirst) {
  rt::open(61, "bulk.dna", rt::Status::Replace).write_line("1");
  rt::close(61, rt::Disposition::Keep);
  EXPECT_EQ(dir.read("bulk.dna"), "1\r\n");
  rt::open(61, "bulk.dna", rt::Status::Old);
  rt::open(61, "other.dna", rt::Status::Replace).write_line("2");  // the first file is closed
  EXPECT_EQ(rt::unit(61).path(), "other.dna");
  rt::close(61, rt::Disposition::Delete);
  EXPECT_FALSE(rt::file_exists("other.dna"));
  EXPECT_TRUE(rt::file_exists("bulk.dna"));
  rt::close(61);  // closing a closed unit does nothing
  EXPECT_FALSE(rt::is_open(61));
  EXPECT_FALSE(rt::file_exists("."));  // a folder is not a file
}

TEST_F(Units, WritingAClosedUnitIsAnError) {
  EXPECT_THROW(rt::unit(77).write_line("x"), rt::Fatal);
}

}  // namespace
