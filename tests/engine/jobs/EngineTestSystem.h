#pragma once
// Small G-E systems for the engine's build-step tests, given as the compact text of a G-E
// system file (no comment lines, empty trait lists, zero targets) and read through the
// library's reader, so that every table is made as the engine's readers make it.

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "GESystem.h"
#include "runtime/Stop.h"

namespace enginetest {

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_all(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The message of the fatal error that f ends with, or a marker when it ends normally.
inline std::string fatal_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "(no fatal error)";
}

struct TestTrait {
  int within_type = 2;
  int among_type = 2;
  std::vector<float> within;  // per environment type (0 when shorter)
  std::vector<float> among;
};

struct TestSystem {
  int models = 1;
  int seed = 0;
  std::vector<float> et_freqs = {1.0f};
  std::vector<TestTrait> traits = {TestTrait{}};
  // Per gene: the chromosome line "chromosome recomb alleles aoi slots" and its rows, e.g.
  // "1 0.5 2 1 1\n1 1 1 0 0 0 10 8 6\n".
  std::vector<std::string> genes;
  // Per network: the lines after its number (genes count, genes, combinations, trait, fitness
  // type, ET count, ETs, values).
  std::vector<std::string> networks;
  // Per plug-in: the lines after its number (type, file, genes count, genes, trait, ET count, ETs).
  std::vector<std::string> plugins;

  std::string text() const {
    const int ets = int(et_freqs.size());
    std::ostringstream o;
    o << "*** Version 2.2.04  - 27th June 2003 ***\n0 0 0 0 0\n" << models << " " << seed << "\n0 0 0 0 0 0 0\n"
      << genes.size() << " " << ets << " " << traits.size() << " " << networks.size() << " " << plugins.size()
      << "\n";
    for (int e = 0; e < ets; ++e) o << e + 1 << "\n" << et_freqs[std::size_t(e)] << "\n";
    o << "0\n0 0 0 0\n";
    for (std::size_t t = 0; t < traits.size(); ++t) {
      const TestTrait& tr = traits[t];
      o << t + 1 << "\n0 0 0 0\n" << tr.within_type << " " << tr.among_type << " 2\n";
      for (std::size_t e = 0; e < std::size_t(ets); ++e)
        o << (e < tr.within.size() ? tr.within[e] : 0.0f) << " " << (e < tr.among.size() ? tr.among[e] : 0.0f)
          << " 0\n";
    }
    for (std::size_t g = 0; g < genes.size(); ++g) o << g + 1 << "\n" << genes[g];
    for (std::size_t k = 0; k < networks.size(); ++k) o << k + 1 << "\n" << networks[k];
    for (std::size_t p = 0; p < plugins.size(); ++p) o << p + 1 << "\n" << plugins[p];
    // Both target sets empty: every allele row of zeros, every value 0.
    for (int set = 0; set < 2; ++set) {
      o << "! targets\n";
      for (int e = 0; e <= ets; ++e) o << std::string(genes.size(), '0') << "\n" << std::string(genes.size(), '0') << "\n";
      for (std::size_t t = 0; t <= traits.size(); ++t) {
        for (int e = 0; e <= ets; ++e) o << " 0";
        o << "\n";
      }
    }
    return o.str();
  }

  // Replaces the process's G-E system by this one (written to `path` in the working folder).
  void load(const std::string& path = "test.ges") const {
    write_all(path, text());
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::GESystemRecord));
    brlib::BRLIB_READGESYSTEM(path);
  }
};

}  // namespace enginetest
