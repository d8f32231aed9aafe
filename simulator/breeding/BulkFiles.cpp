/*
 * Writes and reads the bulk files as CR LF text of integers, one entry at a time. The writer
 * gathers whole lines in a string buffer and writes it out once it reaches 64 KiB and again at
 * close; any failed write or close ends the program through rt::stop. The reader holds one line at
 * a time, scans values across line ends and counts lines for its messages. A writer's caller gives
 * write_count, then one write_entry per family, then close; a reader's caller gives read_count,
 * then for each entry read_size and read_genotypes, which takes the number of plants from
 * family.PopSize.
 */
#include "BulkFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Brlibm_Initialise.h"
#include "FileTables.h"
#include "GESystem.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

// An entry's allele numbers go 40 to a line; its last line may hold fewer.
constexpr int kValuesPerLine = 40;
// Lines are only ever added whole, so the buffer is written out after the line that takes it to
// 65536 bytes or more.
constexpr std::size_t kFlushBytes = 1 << 16;

}  // namespace

std::string bulk_file_name(BulkFile which) {
  const std::string file = which == BulkFile::Before ? "bulkbefore.dna" : "bulkafter.dna";
  const std::string base = brlib::trim_name(brlib::file_tables().OutputBaseName);
  // A base name of "run1" gives "run1.bulkbefore.dna".
  return base.empty() ? file : base + "." + file;
}

void remove_bulk_files() {
  for (BulkFile which : {BulkFile::Before, BulkFile::After}) {
    std::error_code ignored;
    // The error_code overload makes a missing file no error, and nothing throws.
    std::filesystem::remove(bulk_file_name(which), ignored);
  }
}

// --- writing -----------------------------------------------------------------------------

BulkFileWriter::BulkFileWriter(const std::string& path) : path_(path) {
  // Binary mode writes the CR LF of each line as it stands, with no translation of line ends.
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) rt::stop("Error opening file '" + path + "': " + std::strerror(errno));
}

BulkFileWriter::~BulkFileWriter() {
  if (file_) std::fclose(file_);
}

// Every line gets CR LF here; a short fwrite of the buffer ends the program.
void BulkFileWriter::put_line(const std::string& text) {
  buffer_ += text;
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushBytes) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      rt::stop("Error writing file '" + path_ + "'");
    buffer_.clear();
  }
}

void BulkFileWriter::write_count(int entries) { put_number_line(entries); }

void BulkFileWriter::put_number_line(int value) {
  // Each number line starts with a blank: 12 is written as " 12".
  std::string text(1, ' ');
  text += std::to_string(value);
  put_line(text);
}

template <class Allele>
void BulkFileWriter::put_genotypes(int n, int num_genes, Allele allele) {
  // The size line comes first, even for n = 0, which then has no allele lines because the plant
  // loop is empty.
  put_number_line(n);
  std::string line;
  int on_line = 0;
  // Homologue outermost, then gene, then plant, as the reader expects. With n = 3 and 20 genes,
  // 120 values fill three lines of 40.
  for (int h = 1; h <= 2; ++h)
    for (int g = 1; g <= num_genes; ++g)
      for (int i = 1; i <= n; ++i) {
        line += ' ';
        // The int cast writes a one-byte allele as a number, not as a character.
        line += std::to_string(int(allele(i, g, h)));
        if (++on_line == kValuesPerLine) {
          put_line(line);
          line.clear();
          on_line = 0;
        }
      }
  if (on_line > 0) put_line(line);
}

void BulkFileWriter::write_entry(const brlib::Population& family) {
  // A negative PopSize is written as 0 plants.
  const int n = family.PopSize > 0 ? family.PopSize : 0;
  put_genotypes(n, brlib::ge_system().NumGenes, [&](int i, int g, int h) { return family.Genotype(i, g, h); });
}

void BulkFileWriter::write_entry(const Families& families, int f) {
  put_genotypes(families.PopSize(f), families.num_genes(),
                [&](int i, int g, int h) { return families.Genotype(f, i, g, h); });
}

void BulkFileWriter::close() {
  if (!file_) return;
  // The rest of the buffer is written, and the file is closed even when that write failed; file_
  // is cleared first so the destructor never closes it again.
  const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  buffer_.clear();
  if (!written || !closed) rt::stop("Error writing file '" + path_ + "'");
}

void write_bulk_file(const std::string& path, const Families& families) {
  BulkFileWriter out(path);
  out.write_count(families.count());
  for (int f = 1; f <= families.count(); ++f) out.write_entry(families, f);
  out.close();
}

// --- reading -----------------------------------------------------------------------------

BulkFileReader::BulkFileReader(const std::string& path) : path_(path) {
  // Binary mode keeps the CR of each line end; next_line strips it.
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) rt::stop("Error opening file '" + path + "': " + std::strerror(errno));
  std::error_code ec;
  file_bytes_ = static_cast<long long>(std::filesystem::file_size(path, ec));
  // The size bounds read_size; it is 0 when the file system cannot give it.
  if (ec) file_bytes_ = 0;
}

BulkFileReader::~BulkFileReader() {
  if (file_) std::fclose(file_);
}

void BulkFileReader::error(const std::string& what) const {
  rt::stop("Error reading file '" + path_ + "', line " + std::to_string(line_number_) + ": " + what);
}

bool BulkFileReader::next_line() {
  line_.clear();
  pos_ = 0;
  char chunk[4096];
  bool any = false;
  // fgets gives at most 4095 characters at a time, so a longer line is joined from several chunks
  // up to its newline; a last line without a newline still counts.
  while (std::fgets(chunk, sizeof chunk, file_)) {
    any = true;
    line_ += chunk;
    if (!line_.empty() && line_.back() == '\n') break;
  }
  if (!any) return false;
  ++line_number_;
  while (!line_.empty() && (line_.back() == '\n' || line_.back() == '\r')) line_.pop_back();
  return true;
}

void BulkFileReader::start_item() {
  // At end of file the line number is advanced so that the message names the line after the last.
  if (!next_line()) {
    ++line_number_;
    error("end of file");
  }
}

long long BulkFileReader::next_value() {
  for (;;) {
    // Blanks, tabs and commas all separate values, and an empty or blank line is passed over for
    // the next one.
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == ','))
      ++pos_;
    if (pos_ < line_.size()) break;
    if (!next_line()) {
      ++line_number_;
      error("end of file");
    }
  }
  std::size_t end = pos_;
  while (end < line_.size() && line_[end] != ' ' && line_[end] != '\t' && line_[end] != ',') ++end;
  const char* first = line_.data() + pos_;
  const char* last = line_.data() + end;
  // The token is never empty here; a leading '+' is skipped because from_chars refuses it.
  if (*first == '+') ++first;
  long long value = 0;
  const auto [stop, ec] = std::from_chars(first, last, value);
  // The whole token must be a decimal integer that fits in long long: "12x" and "1.5" are refused,
  // and the message shows the token as it stood, '+' included.
  if (ec != std::errc() || stop != last) error("'" + line_.substr(pos_, end - pos_) + "' is not an integer");
  pos_ = end;
  return value;
}

int BulkFileReader::read_count() {
  start_item();
  const long long n = next_value();
  // 0x7fffffff is the largest int.
  if (n < 0 || n > 0x7fffffff) error("the number of entries " + std::to_string(n) + " is out of range");
  return int(n);
}

int BulkFileReader::read_size() {
  start_item();
  const long long n = next_value();
  if (n < 0 || n > 0x7fffffff) error("the number of plants " + std::to_string(n) + " is out of range");
  // Each allele takes a digit and a separator: an entry larger than the rest of the file can hold
  // is refused before its genotypes are allocated.
  const long long genes = std::max(brlib::ge_system().NumGenes, 0);
  // ftell is just past the size line, so rest is the bytes still to read.
  const long long rest = std::max<long long>(file_bytes_ - std::ftell(file_), 0);
  // With 10 genes and 999 bytes left, at most (999 + 1) / 2 = 500 alleles fit, that is 500 / 20 =
  // 25 plants; an entry of 26 plants is refused.
  if (genes > 0 && n > (rest + 1) / 2 / (2 * genes))
    error("the " + std::to_string(n) + " plants of the entry need more alleles than the rest of the file holds");
  return int(n);
}

void BulkFileReader::read_genotypes(brlib::Population& family) {
  const brlib::GESystem& ge = brlib::ge_system();
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), family);
  if (ge.NumGenes < 1) return;  // no values were written, so no line to read
  // The alleles begin on a fresh line after the size line and may run over any number of lines.
  start_item();
  for (int h = 1; h <= 2; ++h)
    for (int g = 1; g <= ge.NumGenes; ++g) {
      const int alleles = ge.Genes(g).NumAlleles;
      for (int i = 1; i <= family.PopSize; ++i) {
        const long long a = next_value();
        // Each allele must lie in 1..NumAlleles of its gene; 0 is refused too.
        if (a < 1 || a > alleles)
          error("allele " + std::to_string(a) + " of gene " + std::to_string(g) + " is out of range");
        family.Genotype(i, g, h) = std::int8_t(a);
      }
    }
}

}  // namespace tallis
