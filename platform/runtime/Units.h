#pragma once
// Numbered units: text files opened on a number, read record by record with a cursor and a
// one-record step back, or written line by line with CR LF ends and non-advancing output.
// A unit open for reading holds the file's text once, with the offset of each record, and loads
// it only at its first read: a unit that is only written (replaced or appended to) never reads
// the file it writes.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Status of an open: Old = must exist; New = must not exist (created); Replace = created or
// emptied; Unknown = opened when it exists, else created.
enum class Status { Old, Unknown, New, Replace };
// Sequential starts at the first record; Append starts after the last (writes add to the file).
enum class Access { Sequential, Append };
// What close does with the file.
enum class Disposition { Keep, Delete };

class Unit {
public:
  explicit Unit(int number) : number_(number) {}
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit();

  int number() const { return number_; }
  bool is_open() const { return open_; }
  // The file name as given to open ("" when not open).
  const std::string& path() const { return path_; }

  // --- reading -------------------------------------------------------------------------
  // True when no record is left to read (the next read meets end of file).
  bool eof() const { return cursor_ >= record_count(); }
  // Number of records in the file as read at open.
  std::size_t record_count() const;
  // 1-based number of the record last read (0 before the first read); used in messages.
  int line() const { return int(cursor_); }
  // Next record as raw text, advancing; nullopt at end of file (the unit then stays at its end).
  std::optional<std::string> read_record();
  // Next record as raw text, advancing; a fatal read error at end of file. The reference stays
  // valid until the unit's next read.
  const std::string& next_record();
  // Moves back one record so the record just read is read again; at end of file after a read
  // met the end, the unit stays at its end; at the first record it does nothing.
  void step_back();
  // Back to the first record.
  void rewind();
  // Ends the program with "Error reading file '<path>', line <n>: <what>" for record n.
  [[noreturn]] void read_error(int line, std::string_view what) const;

  // --- writing -------------------------------------------------------------------------
  // Writes the line in hand (if any) followed by text, and ends the line with CR LF.
  void write_line(std::string_view text = {});
  // Non-advancing output: appends text to the line in hand, which stays open.
  void write_partial(std::string_view text);
  // The text of the line in hand (written non-advancing, not yet ended).
  const std::string& line_in_hand() const { return pending_; }
  // Pushes written lines to the file (close does this too); a failure ends the program with a
  // message naming the file.
  void flush();

  // Used by rt::open and rt::close: opening returns an error text ("" on success).
  std::string do_open(const std::string& path, Status status, Access access);
  void do_close(Disposition disposition);

private:
  // Reads the file's text and indexes its records, once per open (a const view may load it).
  void load() const;
  // Record i (0-based) without its line end and trailing CR.
  std::string_view record(std::size_t i) const;
  void start_writing();
  void put(std::string_view text);
  void drop_text();
  // "Error writing file '<path>': <reason>" for the failure that errno holds.
  std::string write_failure() const;

  int number_;
  bool open_ = false;
  std::string path_;
  Access access_ = Access::Sequential;
  mutable bool loaded_ = false;
  mutable std::string text_;                // the file's bytes as read at the first read
  mutable std::vector<std::size_t> starts_;  // start of each record in text_, then text_.size() + 1
  std::string current_;                     // the record last given by next_record
  mutable std::size_t cursor_ = 0;          // index of the next record to read
  bool hit_end_ = false;    // a read met end of file
  bool writing_ = false;    // written lines go to file_; reads then meet end of file
  bool open_line_ = false;  // the file's last record has no line end yet
  std::FILE* file_ = nullptr;
  std::string pending_;     // the line in hand of non-advancing output
};

// The unit with this number (a closed unit object when it was never opened).
Unit& unit(int number);
// Opens the file on the unit (a unit already open is closed first); ends the program with a
// message when the status cannot be met (Old and missing, New and present, not creatable).
Unit& open(int number, const std::string& path, Status status = Status::Unknown,
           Access access = Access::Sequential);
// Like open, but returns false instead of ending the program.
bool try_open(int number, const std::string& path, Status status = Status::Unknown,
              Access access = Access::Sequential);
// Closes the unit (an unopened unit: nothing happens); Delete removes the file. A kept file whose
// last lines cannot be written ends the program with a message naming it, the unit closed.
void close(int number, Disposition disposition = Disposition::Keep);
// Closes each of the units, keeping the files; a failure ends the program once all are closed.
void close_each(const std::vector<int>& numbers);
// Closes every open unit, keeping the files, as close_each does.
void close_all();
bool is_open(int number);
// True when a regular file of that name exists.
bool file_exists(const std::string& path);

}  // namespace rt
