#pragma once
// The bulk files of a seed-source-1 generation: "bulkbefore" holds, per family, the plants the
// next further round propagates; "bulkafter" receives each round's progeny after within-family
// selection. Both are text files of integers read free-format:
//
//   the number of entries
//   per entry: its number of plants n on a line of its own, then (when n > 0) its n x NumGenes
//   x 2 allele numbers, plant fastest, then gene, then homologue, over as many lines as needed.
//
// Entry k belongs to family k of the families array; an entry of size 0 (an emptied family) has
// no allele numbers. Files are read and written one entry at a time, so only one entry is ever
// in memory.

#include <cstdio>
#include <string>

#include "Families.h"
#include "Population.h"

namespace tallis {

enum class BulkFile { Before, After };

// The file's name: the run's output base name followed by ".bulkbefore.dna" or ".bulkafter.dna",
// beside the result files; "bulkbefore.dna" or "bulkafter.dna" when the base name is blank.
std::string bulk_file_name(BulkFile which);

// Writes a bulk file from scratch (any earlier file of the name is replaced).
class BulkFileWriter {
public:
  explicit BulkFileWriter(const std::string& path);
  ~BulkFileWriter();
  BulkFileWriter(const BulkFileWriter&) = delete;
  BulkFileWriter& operator=(const BulkFileWriter&) = delete;

  void write_count(int entries);
  // One entry: the population's PopSize and its genotypes.
  void write_entry(const brlib::Population& family);
  // One entry: family f of the families array.
  void write_entry(const Families& families, int f);
  // Writes out what is buffered and closes the file, keeping it; a failed write ends the program.
  void close();

private:
  void put_line(const std::string& text);
  void put_number_line(int value);
  template <class Allele>
  void put_genotypes(int n, int num_genes, Allele allele);

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
};

// Reads a bulk file that must exist; every read error names the file and the line.
class BulkFileReader {
public:
  explicit BulkFileReader(const std::string& path);
  ~BulkFileReader();
  BulkFileReader(const BulkFileReader&) = delete;
  BulkFileReader& operator=(const BulkFileReader&) = delete;

  // The number of entries (first item of the file).
  int read_count();
  // The number of plants of the next entry, at most what the rest of the file can hold.
  int read_size();
  // The allele numbers of the entry whose size was just read into `family`: its PopSize is set
  // and its genotype array made; each allele must be one of its gene's alleles.
  void read_genotypes(brlib::Population& family);

  const std::string& path() const { return path_; }
  // Ends the program with "Error reading file '<path>', line <n>: <what>" for the line last read.
  [[noreturn]] void error(const std::string& what) const;

private:
  // A free-format read starts on a new line; its values may run over further lines.
  void start_item();
  long long next_value();
  bool next_line();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string line_;
  std::size_t pos_ = 0;
  int line_number_ = 0;
  long long file_bytes_ = 0;
};

// Deletes both bulk files of the run, where they exist (every close-down of a run).
void remove_bulk_files();

// The bulk file of the families array: their count, then each family's size and genotypes.
void write_bulk_file(const std::string& path, const Families& families);

}  // namespace tallis
