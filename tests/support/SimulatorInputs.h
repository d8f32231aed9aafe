#pragma once
// Simulator inputs of any size, written as real files (a G-E system file, a crossing-block
// population file of specified individuals and the settings file), and the simulator's start-up
// and close-down driven in process, for the statistical tests and the benchmarks.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_UpdateGESystem.h"
#include "GESystem.h"
#include "Tallis_CloseFiles.h"
#include "Tallis_CloseFmanage.h"
#include "Tallis_ClosePellam.h"
#include "Tallis_InitialiseResults.h"
#include "Tallis_ReadMIO.h"
#include "Tallis_ReadZMP.h"
#include "Tallis_Simulation.h"
#include "Tallis_WriteTitles.h"
#include "TallisFiles.h"

namespace siminputs {

inline const char* kVersion = "*** Version 2.2.04  - 27th June 2003 ***";

// A G-E system of two-allele genes without markers, networks or names. Gene g acts on trait
// 1 + (g - 1) mod traits, additively: value(g, e) for the first homozygote, half of it for the
// heterozygote, 0 for the second homozygote. Genes are spread evenly over the chromosomes;
// neighbours on a chromosome recombine with `recombination`.
struct GESystemLayout {
  int models = 1;  // without random models every model is the same system: replicates
  int genes = 50;
  int chromosomes = 1;
  float recombination = 0.5f;
  int traits = 1;
  int ets = 1;
  float within_error = 1.0f;  // variances, the same for every trait and environment type
  float among_error = 0.0f;
  std::function<float(int g, int e)> value = [](int, int) { return 1.0f; };

  int trait_of(int g) const { return 1 + (g - 1) % traits; }
  int chromosome_of(int g) const { return 1 + (g - 1) * chromosomes / genes; }
};

class File {
public:
  explicit File(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
    if (!f_) throw std::runtime_error("cannot write " + path);
  }
  ~File() { std::fclose(f_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File& operator<<(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), f_);
    return *this;
  }
  File& operator<<(int v) { return *this << std::to_string(v); }
  File& operator<<(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(v));
    return *this << std::string(text);
  }

private:
  std::FILE* f_;
};

inline void write_ge_system(const GESystemLayout& sys, const std::string& path) {
  File w(path);
  w << kVersion << "\n\n! switches\n 0 0 0 0 0\n! models, seed\n " << sys.models
    << " 0\n! names\n 0 0 0 0 0 0 0\n! counts\n"
    << sys.genes << " " << sys.ets << " " << sys.traits << " 0 0\n";
  // Equal frequencies, the last taking what the written others leave so that they add up to 1.
  const float share = float(int(1e6f / float(sys.ets))) * 1e-6f;
  for (int e = 1; e <= sys.ets; ++e)
    w << "\n" << e << "\n" << (e < sys.ets ? share : 1.0f - float(sys.ets - 1) * share) << "\n";
  w << "\n0\n 0 0 0 0\n";
  for (int t = 1; t <= sys.traits; ++t) {
    std::string genes, slots;
    int n = 0;
    for (int g = 1; g <= sys.genes; ++g)
      if (sys.trait_of(g) == t) {
        genes += ' ';
        genes += std::to_string(g);
        slots += " 1";
        ++n;
      }
    w << "\n" << t << "\n" << n << " " << n << " 0 0\n" << genes << "\n" << slots << "\n" << genes << "\n\n2 2 2\n";
    for (int e = 1; e <= sys.ets; ++e) w << sys.within_error << " " << sys.among_error << " 0.0\n";
  }
  for (int g = 1; g <= sys.genes; ++g) {
    const bool first = g == 1 || sys.chromosome_of(g) != sys.chromosome_of(g - 1);
    w << "\n" << g << "\n" << sys.chromosome_of(g) << " " << (first ? 0.5f : sys.recombination) << " 2 1 1\n";
    for (int e = 1; e <= sys.ets; ++e) {
      const float v = sys.value(g, e);
      if (e == 1) w << sys.trait_of(g) << " ";
      w << e << " 1 0 0 0 " << v << " " << 0.5f * v << " 0.0\n";
    }
  }
  // Target genotypes, best then worst: all allele 1, values 0.
  for (int set = 1; set <= 2; ++set) {
    w << "\n! target genotypes\n";
    const std::string ones(std::size_t(sys.genes), '1');
    for (int e = 1; e <= sys.ets + 1; ++e) w << "\n" << ones << "\n" << ones << "\n";
    w << "\n";
    for (int t = 0; t <= sys.traits; ++t) {
      for (int e = 1; e <= sys.ets + 1; ++e) w << " 0.0";
      w << "\n";
    }
  }
}

// A population file of `size` specified individuals; allele(i, g, h) is 1 or 2.
inline void write_population(int size, int genes, const std::function<int(int i, int g, int h)>& allele,
                             const std::string& path) {
  File w(path);
  w << kVersion << "\n\n! type\n 3\n\n! name\nstart\n\n! genes, alleles\n" << genes << "\n";
  for (int g = 1; g <= genes; ++g) w << " 2";
  w << "\n\n! size\n" << size << "\n\n! individuals\n";
  std::string row(std::size_t(genes), '1');
  for (int i = 1; i <= size; ++i) {
    w << "plant" << i << "\n";
    for (int h = 1; h <= 2; ++h) {
      for (int g = 1; g <= genes; ++g) row[std::size_t(g - 1)] = char('0' + allele(i, g, h));
      w << row << "\n";
    }
    w << "\n";
  }
}

// The settings file naming the three inputs, with result files `base`.*.
inline void write_settings(const std::string& ges, const std::string& pop, const std::string& zmp,
                           const std::string& base, const std::string& path = "Tallis.mio") {
  File w(path);
  w << "! inputs\n" << ges << "\n" << pop << "\n" << zmp << "\n\n! output base name\n" << base << "\n";
}

// The start-up of a simulation from "Tallis.mio" in the working folder, up to the result titles.
// Throws when the strategy file is refused (the run log says why).
inline void start_simulator() {
  tallis::TALLIS_READMIO(tallis::kSettingsFileName);
  brlib::BRLIB_READGESYSTEM();
  std::int32_t error = 0;
  tallis::TALLIS_READZMP(error);
  if (error != 0) throw std::runtime_error("strategy file refused");
  tallis::TALLIS_INITIALISERESULTS();
  tallis::TALLIS_WRITETITLES();
}

// Every model of the G-E system in turn, parents drawn at random; the number simulated.
inline int simulate_models() {
  int simulated = 0;
  for (int model = 1; model <= brlib::ge_system().NumModels; ++model) {
    brlib::BRLIB_UPDATEGESYSTEM();
    if (tallis::TALLIS_SIMULATION(model, tallis::kParentsFileUnit)) ++simulated;
  }
  return simulated;
}

// Closes and keeps the result files and releases the strategy set and the G-E system.
inline void close_simulator() {
  tallis::TALLIS_CLOSEFILES();
  tallis::TALLIS_CLOSEFMANAGE();
  tallis::TALLIS_CLOSEPELLAM();
  brlib::BRLIB_CLOSEDOWN(9);
}

}  // namespace siminputs
