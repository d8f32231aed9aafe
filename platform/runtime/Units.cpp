/*
 * Keeps a process-wide table of numbered units, each created on first mention and never removed,
 * and does the work behind each unit's open, read, write and close. Reading loads the whole file
 * once into text_, indexes its records in starts_ and walks them with a cursor. Writing opens a C
 * file on the same path, either truncating it or appending. Close writes any line in hand, closes
 * and optionally deletes the file, and resets the unit so it can be opened again.
 */
#include "runtime/Units.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "runtime/Stop.h"

namespace rt {

namespace {

// A function-local static, built on first use; entries are only ever added, by unit().
std::map<int, std::unique_ptr<Unit>>& table() {
  static std::map<int, std::unique_ptr<Unit>> units;
  return units;
}

// Appends to bytes in 64 KiB chunks; false when the file cannot be opened or a read error ended
// the loop.
bool read_bytes(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Whether the file's last byte is something other than LF (a last line without its end).
bool last_byte(const std::string& path, bool& open_line) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  open_line = false;
  // On an empty file the seek fails, so open_line stays false.
  if (std::fseek(f, -1, SEEK_END) == 0) open_line = std::fgetc(f) != '\n';
  std::fclose(f);
  return true;
}

}  // namespace

Unit::~Unit() {
  try {
    if (open_) do_close(Disposition::Keep);
  } catch (const Fatal&) {
    // A write error while the process ends has nowhere left to go.
  }
}

void Unit::load() const {
  if (loaded_) return;
  // Set before reading, so the file is read at most once per open.
  loaded_ = true;
  if (!read_bytes(path_, text_)) stop("Error reading file '" + path_ + "': it cannot be read");
  // A record ends at LF; a last line without a line end is a record, a final line end adds none.
  starts_.clear();
  // A last line without LF gets its end marker at text_.size() + 1, as if a line end followed it.
  // Example: "a\nb" gives starts_ {0, 2, 4}, two records; "a\n" gives {0, 2}, one record; an empty
  // file gives {0}, none.
  std::size_t start = 0;
  while (start < text_.size()) {
    starts_.push_back(start);
    const std::size_t end = text_.find('\n', start);
    if (end == std::string::npos) {
      start = text_.size() + 1;
      break;
    }
    start = end + 1;
  }
  starts_.push_back(start);
  starts_.shrink_to_fit();
  // An append unit starts past the last record, so its reads meet end of file at once.
  if (access_ == Access::Append) cursor_ = starts_.size() - 1;
}

std::size_t Unit::record_count() const {
  // A unit being written reports no records, so every read meets end of file.
  if (!open_ || writing_) return 0;
  load();
  return starts_.size() - 1;
}

std::string_view Unit::record(std::size_t i) const {
  const std::size_t start = starts_[i];
  // starts_[i + 1] - 1 is the LF, or text_.size() for an unended last line; a CR before it is
  // dropped too, so CR LF and LF files read alike.
  std::size_t len = starts_[i + 1] - 1 - start;
  if (len > 0 && text_[start + len - 1] == '\r') --len;
  return std::string_view(text_).substr(start, len);
}

std::optional<std::string> Unit::read_record() {
  if (!open_ || writing_ || cursor_ >= record_count()) {
    hit_end_ = true;
    return std::nullopt;
  }
  hit_end_ = false;
  return std::string(record(cursor_++));
}

const std::string& Unit::next_record() {
  if (!open_) stop("Error reading unit " + std::to_string(number_) + ": the unit is not open");
  if (writing_ || cursor_ >= record_count()) {
    hit_end_ = true;
    read_error(int(writing_ ? 0 : record_count()) + 1, "end of file");
  }
  hit_end_ = false;
  current_.assign(record(cursor_++));
  return current_;
}

void Unit::step_back() {
  if (hit_end_) {
    hit_end_ = false;  // the read that met the end is undone; the unit stays at its end
    return;
  }
  if (cursor_ > 0) --cursor_;
}

void Unit::rewind() {
  cursor_ = 0;
  hit_end_ = false;
}

void Unit::drop_text() {
  // Swapping with empty objects releases the memory, which clear would keep.
  std::string().swap(text_);
  std::vector<std::size_t>().swap(starts_);
  std::string().swap(current_);
  cursor_ = 0;
}

void Unit::read_error(int line, std::string_view what) const {
  stop("Error reading file '" + path_ + "', line " + std::to_string(line) + ": " +
       std::string(what));
}

void Unit::start_writing() {
  if (!open_) stop("Error writing unit " + std::to_string(number_) + ": the unit is not open");
  if (writing_) return;
  // Nothing read: a sequential write starts the file again, an append adds to its end. After
  // reads, a sequential write replaces everything after the current record.
  std::size_t kept_records = 0;
  bool append = access_ == Access::Append;
  bool end_open_line = append && open_line_;
  // After a load the cursor decides: at the end the writes append, otherwise the file is truncated
  // and the records before the cursor are written back. Example: cursor 1 of three records
  // rewrites only record 0.
  if (loaded_) {
    append = cursor_ >= starts_.size() - 1;
    kept_records = append ? 0 : cursor_;
    end_open_line = append && !text_.empty() && text_.back() != '\n';
  }
  file_ = std::fopen(path_.c_str(), append ? "ab" : "wb");
  if (!file_) stop("Error writing file '" + path_ + "': it cannot be opened for writing");
  writing_ = true;
  for (std::size_t i = 0; i < kept_records; ++i) {
    // The kept records come from text_, so this runs before drop_text releases it.
    put(record(i));
    put("\r\n");
  }
  if (end_open_line) put("\r\n");
  drop_text();
  // Marked loaded so no later read reloads the file now being written.
  loaded_ = true;
}

std::string Unit::write_failure() const {
  return "Error writing file '" + path_ + "': " + std::strerror(errno);
}

void Unit::put(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) stop(write_failure());
}

void Unit::write_line(std::string_view text) {
  start_writing();
  // The line in hand goes first, so it and text form one line.
  if (!pending_.empty()) {
    put(pending_);
    pending_.clear();
  }
  put(text);
  put("\r\n");
}

void Unit::write_partial(std::string_view text) {
  start_writing();
  pending_ += text;
}

void Unit::flush() {
  if (file_ && std::fflush(file_) != 0) stop(write_failure());
}

std::string Unit::do_open(const std::string& path, Status status, Access access) {
  if (open_) do_close(Disposition::Keep);
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (exists && !std::filesystem::is_regular_file(path, ec)) return "it is not a file";
  if (status == Status::Old && !exists) return "the file does not exist";
  if (status == Status::New && exists) return "the file exists already";
  // Replace and a missing file both leave an empty file here.
  if (status == Status::Replace || !exists) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "the file cannot be created";
    std::fclose(f);
  } else if (!last_byte(path, open_line_)) {
    return "the file cannot be read";
  }
  if (status == Status::Replace || !exists) open_line_ = false;
  path_ = path;
  access_ = access;
  open_ = true;
  hit_end_ = false;
  writing_ = false;
  pending_.clear();
  drop_text();
  // The text is read at the first read; a unit that is only written never reads it.
  loaded_ = false;
  return {};
}

void Unit::do_close(Disposition disposition) {
  if (!open_) return;
  FirstFailure failure;
  // The line in hand and the fclose both report to failure, so the unit is reset even after a
  // failed write.
  failure.run([&] {
    if (!pending_.empty()) write_line();  // closing ends the line in hand
  });
  if (file_) {
    if (std::fclose(file_) != 0) failure.keep(Fatal(write_failure()));
    file_ = nullptr;
  }
  if (disposition == Disposition::Delete) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  open_ = false;
  writing_ = false;
  hit_end_ = false;
  pending_.clear();
  drop_text();
  loaded_ = false;
  path_.clear();
  // A file that is deleted loses nothing by a failed write.
  if (disposition == Disposition::Keep) failure.raise();
}

Unit& unit(int number) {
  // operator[] inserts an empty slot for a new number, which is filled at once.
  auto& slot = table()[number];
  if (!slot) slot = std::make_unique<Unit>(number);
  return *slot;
}

Unit& open(int number, const std::string& path, Status status, Access access) {
  Unit& u = unit(number);
  const std::string error = u.do_open(path, status, access);
  if (!error.empty())
    stop("Error opening file '" + path + "' on unit " + std::to_string(number) + ": " + error);
  return u;
}

bool try_open(int number, const std::string& path, Status status, Access access) {
  // The unit entry is created even when the open fails.
  return unit(number).do_open(path, status, access).empty();
}

void close(int number, Disposition disposition) {
  auto& units = table();
  auto it = units.find(number);
  if (it != units.end()) it->second->do_close(disposition);
}

void close_each(const std::vector<int>& numbers) {
  FirstFailure failure;
  for (int number : numbers) failure.run([&] { close(number); });
  failure.raise();
}

void close_all() {
  std::vector<int> numbers;
  // Gathers every number, including units never opened or already closed; closing those does
  // nothing.
  for (const auto& [number, u] : table()) numbers.push_back(number);
  close_each(numbers);
}

bool is_open(int number) {
  auto& units = table();
  auto it = units.find(number);
  return it != units.end() && it->second->is_open();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace rt
