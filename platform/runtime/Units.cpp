#include "runtime/Units.h"

#include <filesystem>
#include <map>
#include <memory>

#include "runtime/Stop.h"

namespace rt {

namespace {

std::map<int, std::unique_ptr<Unit>>& table() {
  static std::map<int, std::unique_ptr<Unit>> units;
  return units;
}

// Splits a file's bytes into records at LF, removing one trailing CR of each; a last line
// without a line end is a record, a final line end adds none.
std::vector<std::string> split_records(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t stop = end == std::string::npos ? bytes.size() : end;
    std::size_t len = stop - start;
    if (len > 0 && bytes[start + len - 1] == '\r') --len;
    records.emplace_back(bytes, start, len);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return records;
}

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

}  // namespace

Unit::~Unit() {
  try {
    if (open_) do_close(Disposition::Keep);
  } catch (const Fatal&) {
    // A write error while the process ends has nowhere left to go.
  }
}

std::optional<std::string> Unit::read_record() {
  if (!open_ || writing_ || cursor_ >= records_.size()) {
    hit_end_ = true;
    return std::nullopt;
  }
  hit_end_ = false;
  return records_[cursor_++];
}

const std::string& Unit::next_record() {
  if (!open_) stop("Error reading unit " + std::to_string(number_) + ": the unit is not open");
  if (writing_ || cursor_ >= records_.size()) {
    hit_end_ = true;
    read_error(int(records_.size()) + 1, "end of file");
  }
  hit_end_ = false;
  return records_[cursor_++];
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

void Unit::read_error(int line, std::string_view what) const {
  stop("Error reading file '" + path_ + "', line " + std::to_string(line) + ": " +
       std::string(what));
}

void Unit::start_writing() {
  if (!open_) stop("Error writing unit " + std::to_string(number_) + ": the unit is not open");
  if (writing_) return;
  // A sequential write replaces everything after the current record.
  if (cursor_ < records_.size()) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_) {
      for (std::size_t i = 0; i < cursor_; ++i) {
        std::fwrite(records_[i].data(), 1, records_[i].size(), file_);
        std::fwrite("\r\n", 1, 2, file_);
      }
    }
  } else {
    file_ = std::fopen(path_.c_str(), "ab");
    if (file_ && open_line_) std::fwrite("\r\n", 1, 2, file_);
  }
  if (!file_) stop("Error writing file '" + path_ + "': it cannot be opened for writing");
  records_.clear();
  records_.shrink_to_fit();
  cursor_ = 0;
  writing_ = true;
}

void Unit::put(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    stop("Error writing file '" + path_ + "'");
}

void Unit::write_line(std::string_view text) {
  start_writing();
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
  if (file_) std::fflush(file_);
}

std::string Unit::do_open(const std::string& path, Status status, Access access) {
  if (open_) do_close(Disposition::Keep);
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (exists && !std::filesystem::is_regular_file(path, ec)) return "it is not a file";
  if (status == Status::Old && !exists) return "the file does not exist";
  if (status == Status::New && exists) return "the file exists already";
  std::string bytes;
  if (status == Status::Replace || !exists) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "the file cannot be created";
    std::fclose(f);
  } else if (!read_bytes(path, bytes)) {
    return "the file cannot be read";
  }
  records_ = split_records(bytes);
  open_line_ = !bytes.empty() && bytes.back() != '\n';
  path_ = path;
  open_ = true;
  hit_end_ = false;
  writing_ = false;
  pending_.clear();
  cursor_ = access == Access::Append ? records_.size() : 0;
  return {};
}

void Unit::do_close(Disposition disposition) {
  if (!open_) return;
  if (!pending_.empty()) write_line();  // closing ends the line in hand
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (disposition == Disposition::Delete) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  open_ = false;
  writing_ = false;
  hit_end_ = false;
  records_.clear();
  records_.shrink_to_fit();
  cursor_ = 0;
  path_.clear();
}

Unit& unit(int number) {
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
  return unit(number).do_open(path, status, access).empty();
}

void close(int number, Disposition disposition) {
  auto& units = table();
  auto it = units.find(number);
  if (it != units.end()) it->second->do_close(disposition);
}

void close_all() {
  for (auto& [number, u] : table()) u->do_close(Disposition::Keep);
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
