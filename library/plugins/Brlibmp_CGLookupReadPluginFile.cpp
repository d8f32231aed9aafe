#include "Brlibmp_CGLookupReadPluginFile.h"

#include <string>

#include "Brlibm_NextInput.h"
#include "CGLookupData.h"
#include "GESystem.h"
#include "Text.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

CGLookupData& cglookup_data() {
  static CGLookupData data;
  return data;
}

int cglookup_row(const CGLookupData& data, int c1, int c2, int c3, int c4) {
  const auto& n = data.InputClasses;
  return (((c1 - 1) * n(2) + (c2 - 1)) * n(3) + (c3 - 1)) * n(4) + c4;
}

namespace {

// Ends the program with the plug-in's message, followed on a CR LF line by the run-time's account
// of the read.
template <class Read>
void read_or_stop(const char* message, Read&& read) {
  try {
    read();
  } catch (const rt::Fatal& error) {
    rt::stop(std::string(message) + "\r\n" + error.what());
  }
}

// Step 1: fixed sizes, empty tables and the class boundaries just below equal steps of 100 / n.
void BRLIBP_CGLOOKUPREADPLUGINFILE1() {
  CGLookupData& d = cglookup_data();
  d = CGLookupData{};
  d.NumLookupETs = 3;
  d.NumInputTraits = 4;
  d.NumOutputTraits = 1;
  d.NumLookupRows = 4235;
  d.InputClasses.make(1, d.NumInputTraits);
  d.InputClasses(1) = 11;
  d.InputClasses(2) = 7;
  d.InputClasses(3) = 5;
  d.InputClasses(4) = 11;
  d.InputTraits.make(1, d.NumInputTraits, 0);
  d.OutputTraits.make(1, d.NumOutputTraits, 0);
  d.LookupTable.make(1, d.NumOutputTraits, 1, d.NumLookupETs + 1, 1, d.NumLookupRows, 0.0f);
  d.ClassBounds.make(1, d.NumInputTraits);
  for (int k = 1; k <= d.NumInputTraits; ++k) {
    const int n = d.InputClasses(k);
    const float step = 100.0f / float(n);
    Array1<float>& bounds = d.ClassBounds(k);
    bounds.make(1, n - 1);
    for (int j = 1; j <= n - 1; ++j) {
      const float at = float(j) * step;
      bounds(j) = at - 0.0001f;
    }
  }
}

// Step 2: the trait lists and the table rows; the TPE table is the ETFreq-weighted sum of the
// file's environment types that the G-E system has.
void BRLIBP_CGLOOKUPREADPLUGINFILE2() {
  CGLookupData& d = cglookup_data();
  const GESystem& ges = ge_system();
  const std::string name(trim_right(ges.Plugins(1).PluginFile));

  // A missing file is an error of its own: nothing is created in its place.
  if (!rt::file_exists(name) || !rt::try_open(kLookupUnit, name, rt::Status::Old))
    rt::stop("Plugin Error: Cannot open Crop Growth Lookup table\r\nFile '" + name + "' cannot be opened");
  rt::Unit& unit = rt::unit(kLookupUnit);

  try {
    read_or_stop("Plugin Error: Cannot read input trait list", [&] {
      BRLIB_NEXTINPUT(kLookupUnit);
      rt::read_list(unit, d.InputTraits);
    });
    read_or_stop("Plugin Error: Cannot read output trait list", [&] {
      BRLIB_NEXTINPUT(kLookupUnit);
      rt::read_list(unit, d.OutputTraits);
    });
    read_or_stop("Plugin Error: Cannot read Crop Growth Lookup table", [&] {
      BRLIB_NEXTINPUT(kLookupUnit);
      const int tpe = d.NumLookupETs + 1;
      const int weighted_ets = ges.NumETs < d.NumLookupETs ? ges.NumETs : d.NumLookupETs;
      for (int r = 1; r <= d.NumLookupRows; ++r) {
        float v1 = 0.0f, v2 = 0.0f, v3 = 0.0f;
        rt::read_list(unit, v1, v2, v3);
        d.LookupTable(1, 1, r) = v1;
        d.LookupTable(1, 2, r) = v2;
        d.LookupTable(1, 3, r) = v3;
        for (int e = 1; e <= weighted_ets; ++e) {
          const double added = double(ges.ETs(e).ETFreq) * double(d.LookupTable(1, e, r));
          d.LookupTable(1, tpe, r) = float(double(d.LookupTable(1, tpe, r)) + added);
        }
      }
    });
  } catch (...) {
    rt::close(kLookupUnit);
    throw;
  }
  rt::close(kLookupUnit, rt::Disposition::Keep);
}

// Step 3: the table's fixed sizes against the G-E system, and the file's trait numbers.
void BRLIBP_CGLOOKUPREADPLUGINFILE3() {
  const CGLookupData& d = cglookup_data();
  const GESystem& ges = ge_system();
  if (ges.NumTraits < d.NumInputTraits + d.NumOutputTraits)
    rt::stop("Plugin Error: Number of traits defined in the *.BDL is too low");
  if (ges.NumETs > d.NumLookupETs)
    rt::stop("Plugin Error: Number of environment types defined in the *.BDL is too high");
  for (int k = 1; k <= d.NumInputTraits; ++k) {
    for (int o = 1; o <= d.NumOutputTraits; ++o) {
      if (d.InputTraits(k) == d.OutputTraits(o))
        rt::stop("Plugin Error: Input traits cannot be defined as output traits");
    }
  }
  // The input traits index the trait table and the target values in every genotype-value call.
  const std::string name(trim_right(ges.Plugins(1).PluginFile));
  const auto check = [&](int trait, const char* kind) {
    if (trait < 1 || trait > ges.NumTraits)
      rt::stop(std::string("Plugin Error: ") + kind + " trait " + std::to_string(trait) +
               " of Crop Growth Lookup table '" + name + "' is not a trait of the G-E system (1.." +
               std::to_string(ges.NumTraits) + ")");
  };
  for (int k = 1; k <= d.NumInputTraits; ++k) check(d.InputTraits(k), "input");
  for (int o = 1; o <= d.NumOutputTraits; ++o) check(d.OutputTraits(o), "output");
}

}  // namespace

void BRLIBP_CGLOOKUPREADPLUGINFILE() {
  BRLIBP_CGLOOKUPREADPLUGINFILE1();
  BRLIBP_CGLOOKUPREADPLUGINFILE2();
  BRLIBP_CGLOOKUPREADPLUGINFILE3();
}

}  // namespace brlib
