#pragma once
// A generator of large inputs for the engine's reading benchmark: one G-E system (chromosomes x
// genes per chromosome biallelic genes, each acting on one of the traits with explicit values in
// every environment type) and one population of specified individuals, written as an engine
// input file, and the same system and population as a G-E system file and a population file,
// so that the engine's reading can be held against the library's readers of the same size.

#include <cstdio>
#include <string>

namespace benchgen {

struct LargeSystem {
  int chromosomes = 10;
  int genes_per_chromosome = 512;
  int traits = 2;
  int ets = 3;
  int individuals = 1000;

  int genes() const { return chromosomes * genes_per_chromosome; }
  int trait_of(int g) const { return 1 + (g - 1) % traits; }
  int chromosome_of(int g) const { return 1 + (g - 1) / genes_per_chromosome; }
  // Allele of individual i on homologue h at gene g: a fixed pattern of 1s and 2s.
  static int allele(int i, int g, int h) { return 1 + ((i * 7 + g * 3 + h) % 5 == 0 ? 1 : 0); }
};

inline const char* kVersion = "*** Version 2.2.04  - 27th June 2003 ***";

class Writer {
public:
  explicit Writer(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {}
  ~Writer() {
    if (f_) std::fclose(f_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool ok() const { return f_ != nullptr; }
  Writer& operator<<(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f_);
    return *this;
  }
  Writer& operator<<(int v) { return *this << std::to_string(v); }

private:
  std::FILE* f_;
};

// One homologue as a digit row, a blank before each chromosome but the first.
inline std::string digit_row(const LargeSystem& sys, int i, int h) {
  std::string row;
  row.reserve(std::size_t(sys.genes() + sys.chromosomes));
  for (int g = 1; g <= sys.genes(); ++g) {
    if (g > 1 && sys.chromosome_of(g) != sys.chromosome_of(g - 1)) row += ' ';
    row += char('0' + LargeSystem::allele(i, g, h));
  }
  return row;
}

inline std::string values(int g, int e) {
  return std::to_string(g % 7) + ".5 " + std::to_string(e) + ".25 -1.0";
}

inline bool write_engine_input(const LargeSystem& sys, const std::string& path) {
  Writer w(path);
  if (!w.ok()) return false;
  w << kVersion << "\n! generated\nlarge\n! models\n1\n! seed\n0\n! genes\n" << sys.genes() << "\n! ETs\n"
    << sys.ets << "\n! traits\n" << sys.traits << "\n! names\n0 0 0 0 0 0 0\n! environment types\n";
  for (int e = 1; e <= sys.ets; ++e) w << e << "\n" << (e == sys.ets ? "0.34" : "0.33") << "\n";
  w << "! traits\n";
  for (int t = 1; t <= sys.traits; ++t) {
    w << t << "\n2 2 2\n";
    for (int e = 1; e <= sys.ets; ++e) w << "1.0 0.5 0.0\n";
  }
  w << "! genes\n";
  for (int g = 1; g <= sys.genes(); ++g) {
    const bool first_of_chromosome = g == 1 || sys.chromosome_of(g) != sys.chromosome_of(g - 1);
    w << g << "\n" << sys.chromosome_of(g) << (first_of_chromosome ? " 0.5" : " 0.01") << " 2 1\n";
    w << sys.trait_of(g) << " 1 1 0 " << values(g, 1) << "\n";
    for (int e = 2; e <= sys.ets; ++e) w << e << " 1 0 " << values(g, e) << "\n";
  }
  w << "! populations\n1\n1\n1\nlarge\n" << sys.individuals << "\n3\n";
  for (int i = 1; i <= sys.individuals; ++i)
    w << i << "\nplant" << i << "\n" << digit_row(sys, i, 1) << "\n" << digit_row(sys, i, 2) << "\n";
  w << "! diagnostics\n0 0\n";
  return true;
}

// The same system as a G-E system file (its target genotypes left as all allele 1).
inline bool write_ge_system(const LargeSystem& sys, const std::string& path) {
  Writer w(path);
  if (!w.ok()) return false;
  w << kVersion << "\n\n! switches\n 0 0 0 0 0\n! models, seed\n 1 0\n! names\n 0 0 0 0 0 0 0\n! counts\n"
    << sys.genes() << " " << sys.ets << " " << sys.traits << " 0 0\n";
  for (int e = 1; e <= sys.ets; ++e) w << "\n" << e << "\n" << (e == sys.ets ? "0.34" : "0.33") << "\n";
  w << "\n0\n 0 0 0 0\n";
  for (int t = 1; t <= sys.traits; ++t) {
    std::string genes, slots;
    int n = 0;
    for (int g = 1; g <= sys.genes(); ++g)
      if (sys.trait_of(g) == t) {
        genes.append(" ").append(std::to_string(g));
        slots.append(" 1");
        ++n;
      }
    w << "\n" << t << "\n" << n << " " << n << " 0 0\n" << genes << "\n" << slots << "\n" << genes << "\n\n2 2 2\n";
    for (int e = 1; e <= sys.ets; ++e) w << "1.0 0.5 0.0\n";
  }
  for (int g = 1; g <= sys.genes(); ++g) {
    const bool first_of_chromosome = g == 1 || sys.chromosome_of(g) != sys.chromosome_of(g - 1);
    w << "\n" << g << "\n" << sys.chromosome_of(g) << (first_of_chromosome ? " 0.5" : " 0.01") << " 2 1 1\n";
    w << sys.trait_of(g) << " 1 1 0 0 0 " << values(g, 1) << "\n";
    for (int e = 2; e <= sys.ets; ++e) w << e << " 1 0 0 0 " << values(g, e) << "\n";
  }
  for (int set = 1; set <= 2; ++set) {
    w << "\n! target genotypes\n";
    const std::string ones(std::size_t(sys.genes()), '1');
    for (int e = 1; e <= sys.ets + 1; ++e) w << "\n" << ones << "\n" << ones << "\n";
    w << "\n";
    for (int t = 0; t <= sys.traits; ++t) {
      for (int e = 1; e <= sys.ets + 1; ++e) w << " 0.0";
      w << "\n";
    }
  }
  return true;
}

// The population as a population file of named individuals.
inline bool write_population(const LargeSystem& sys, const std::string& path) {
  Writer w(path);
  if (!w.ok()) return false;
  w << kVersion << "\n\n! type\n 3\n\n! name\nlarge\n\n! genes, alleles\n" << sys.genes() << "\n";
  for (int g = 1; g <= sys.genes(); ++g) w << " 2";
  w << "\n\n! size\n" << sys.individuals << "\n\n! individuals\n";
  for (int i = 1; i <= sys.individuals; ++i)
    w << "plant" << i << "\n" << digit_row(sys, i, 1) << "\n" << digit_row(sys, i, 2) << "\n\n";
  return true;
}

}  // namespace benchgen
