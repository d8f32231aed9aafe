// The crop-growth lookup plug-in: reading the lookup-table file (generated here, 4235 rows), the
// class boundaries, the rescaling of the input traits, the TPE table, the best and worst values
// of the plug-in's trait, and every failure message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_GenotypeValues.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadPluginInput.h"
#include "Brlibm_UpdateGESystem.h"
#include "Brlibm_UpdatePluginGESystem.h"
#include "Brlibmp_CGLookupGenotypeValues.h"
#include "CGLookupData.h"
#include "ModelTestSystem.h"
#include "Population.h"
#include "TempDir.h"
#include "runtime/Stop.h"

namespace {

using namespace modeltest;

constexpr int kRows = 4235;

// The file's value of row r in environment type e (1..3): distinct, exact in float, extremes
// away from the first and last rows.
float table_value(int r, int e) { return float((r * 37 + e * 1013) % kRows - 2000) + 0.25f * float(e); }

struct FileOptions {
  std::string head = "! crop-growth lookup table\n\n";
  std::string inputs = "1 2\n 3, 4   extra text\n";
  std::string between = "! output\n";
  std::string output = "5\n";
  std::string before_rows = "\n! rows\n";
  int rows = kRows;
  std::string inside_rows;  // a record placed after row 10
};

std::string lookup_file(const FileOptions& o = {}) {
  std::ostringstream out;
  out << o.head << o.inputs << o.between << o.output << o.before_rows;
  for (int r = 1; r <= o.rows; ++r) {
    if (r == 1) {  // a short row continues on the next record
      out << table_value(r, 1) << " " << table_value(r, 2) << "\r\n" << table_value(r, 3) << "\r\n";
    } else if (r == 2) {  // values after the third are ignored
      out << table_value(r, 1) << "," << table_value(r, 2) << "," << table_value(r, 3) << ", 999999\n";
    } else {
      out << table_value(r, 1) << " " << table_value(r, 2) << " " << table_value(r, 3) << "\n";
    }
    if (r == 10) out << o.inside_rows;
  }
  out << "not read\n";
  return out.str();
}

// Five traits (inputs 1..4, output 5), one additive two-allele gene per input trait, and the
// plug-in records given.
void lookup_system(std::vector<float> freq, int num_traits = 5,
                   std::vector<PluginLayout> plugins = {PluginLayout{101, 5, "lookup.txt"}}) {
  SystemLayout layout;
  layout.freq = std::move(freq);
  layout.num_traits = num_traits;
  for (int t = 1; t <= std::min(num_traits, 4); ++t) layout.genes.push_back(GeneLayout{2, {t}});
  layout.plugins = std::move(plugins);
  build_system(layout);
}

std::string fatal_message(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Fatal& e) {
    return e.what();
  }
  return "(no error)";
}

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST(CGLookup, ClassBoundariesLieJustBelowEqualSteps) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({0.5f, 0.5f});
  BRLIB_READPLUGININPUT();
  const CGLookupData& d = cglookup_data();
  ASSERT_EQ(d.NumLookupRows, kRows);
  const std::vector<std::vector<float>> expected = {
      {9.0908089f, 18.181719f, 27.272627f, 36.363537f, 45.454445f, 54.545357f, 63.636265f, 72.727173f, 81.818085f, 90.908989f},
      {14.285614f, 28.571329f, 42.857044f, 57.142757f, 71.428474f, 85.714188f},
      {19.999901f, 39.999901f, 59.999901f, 79.999901f},
  };
  for (int k = 1; k <= 4; ++k) {
    const auto& want = expected[std::size_t(k == 4 ? 0 : k - 1)];
    ASSERT_EQ(d.ClassBounds(k).size(), want.size());
    for (int j = 1; j <= int(want.size()); ++j) {
      EXPECT_FLOAT_EQ(d.ClassBounds(k)(j), want[std::size_t(j - 1)]) << "input " << k << " boundary " << j;
      const float step = float(j) * (100.0f / float(d.InputClasses(k)));
      EXPECT_EQ(d.ClassBounds(k)(j), step - 0.0001f);
    }
  }
}

TEST(CGLookup, ReadsTraitListsRowsAndTheWeightedTPETable) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  // Plug-in record 1 names the file although only record 2 is an active lookup plug-in.
  lookup_system({0.3f, 0.9f}, 6, {PluginLayout{7, 6, "lookup.txt"}, PluginLayout{101, 5, "missing.txt"}});
  BRLIB_READPLUGININPUT();
  const CGLookupData& d = cglookup_data();
  EXPECT_EQ(d.InputTraits(1), 1);
  EXPECT_EQ(d.InputTraits(4), 4);
  EXPECT_EQ(d.OutputTraits(1), 5);
  for (int r = 1; r <= kRows; ++r) {
    for (int e = 1; e <= 3; ++e) ASSERT_EQ(d.LookupTable(1, e, r), table_value(r, e)) << "row " << r;
    // Two environment types: the third value is read but not weighted in.
    float tpe = 0.0f;
    tpe = float(double(tpe) + double(0.3f) * double(table_value(r, 1)));
    tpe = float(double(tpe) + double(0.9f) * double(table_value(r, 2)));
    ASSERT_EQ(d.LookupTable(1, 4, r), tpe) << "row " << r;
  }
  EXPECT_FALSE(std::filesystem::exists("missing.txt"));
}

TEST(CGLookup, UpdateSetsTheWholeTablesExtremesForEveryPluginTrait) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({0.25f, 0.25f, 0.5f}, 6, {PluginLayout{101, 5, "lookup.txt"}, PluginLayout{101, 6, "x"}, PluginLayout{101, 3, "x", 0}});
  BRLIB_READPLUGININPUT();
  GESystem& ges = ge_system();
  ges.BestValue(3, 1) = 42.0f;
  BRLIB_UPDATEPLUGINGESYSTEM();
  const CGLookupData& d = cglookup_data();
  for (int slot = 1; slot <= 4; ++slot) {
    float best = -1e30f, worst = 1e30f;
    for (int r = 1; r <= kRows; ++r) {
      best = std::max(best, d.LookupTable(1, slot, r));
      worst = std::min(worst, d.LookupTable(1, slot, r));
    }
    for (int t : {5, 6}) {
      EXPECT_EQ(ges.BestValue(t, slot), best) << "trait " << t << " column " << slot;
      EXPECT_EQ(ges.WorstValue(t, slot), worst) << "trait " << t << " column " << slot;
    }
  }
  EXPECT_EQ(ges.BestValue(3, 1), 42.0f);  // the inactive plug-in's trait is untouched
}

// A population of `size` individuals, all AA, evaluated in the given environment types.
struct Evaluation {
  Population pop;
  PopulationValues values;
  Array2<float> output;
  Evaluation(int size, const std::vector<int>& slot_ets) {
    pop.PopSize = size;
    BRLIB_INITIALISE(1, pop);
    pop.Genotype.fill(1);
    values.NumEnvSlots = int(slot_ets.size());
    values.EnvSlotET.make(1, size, 1, values.NumEnvSlots, 0);
    for (int i = 1; i <= size; ++i)
      for (int s = 1; s <= values.NumEnvSlots; ++s) values.EnvSlotET(i, s) = slot_ets[std::size_t(s - 1)];
    output.make(1, size, 1, values.NumEnvSlots, -777.0f);
  }
  void run() { BRLIBP_CGLOOKUPGENOTYPEVALUES(pop, output, values); }
};

// Expected table value for input values x (already in percent) in environment type e.
float expected_value(const std::vector<float>& x, int e) {
  const CGLookupData& d = cglookup_data();
  int cls[5];
  for (int k = 1; k <= 4; ++k) {
    cls[k] = 1;
    for (int j = 1; j < d.InputClasses(k); ++j)
      if (d.ClassBounds(k)(j) < x[std::size_t(k - 1)]) ++cls[k];
  }
  const int row = (((cls[1] - 1) * 7 + (cls[2] - 1)) * 5 + (cls[3] - 1)) * 11 + cls[4];
  return table_value(row, e);
}

struct ClassCase {
  const char* name;
  std::vector<float> x;    // value of each input trait (its range 0..100 in every environment type)
  std::vector<int> classes;
};

TEST(CGLookup, InputClassesFromTheRescaledValues) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({0.2f, 0.3f, 0.5f});
  BRLIB_READPLUGININPUT();
  const CGLookupData& d = cglookup_data();
  const float b1 = d.ClassBounds(1)(3), b2 = d.ClassBounds(2)(1), b3 = d.ClassBounds(3)(4), b4 = d.ClassBounds(4)(10);
  const std::vector<ClassCase> cases = {
      {"at a boundary: the lower class", {b1, b2, b3, b4}, {3, 1, 4, 10}},
      {"just above a boundary", {std::nextafter(b1, 200.0f), std::nextafter(b2, 200.0f), std::nextafter(b3, 200.0f),
                                 std::nextafter(b4, 200.0f)}, {4, 2, 5, 11}},
      {"100 and beyond: the last class", {100.0f, 100.0f, 150.0f, 100.0f}, {11, 7, 5, 11}},
      {"0 and negative: class 1", {0.0f, -5.0f, -1000.0f, 0.0f}, {1, 1, 1, 1}},
      {"exactly 100 j / n stays above the boundary", {100.0f / 11.0f, 200.0f / 7.0f, 20.0f, 50.0f}, {2, 3, 2, 6}},
  };
  GESystem& ges = ge_system();
  for (int t = 1; t <= 4; ++t)
    for (int e = 1; e <= 3; ++e) {
      ges.BestValue(t, e) = 100.0f;
      ges.WorstValue(t, e) = 0.0f;
    }
  for (const ClassCase& cc : cases) {
    SCOPED_TRACE(cc.name);
    for (int t = 1; t <= 4; ++t)
      for (int e = 1; e <= 3; ++e) ges.Genes(t).GenoValue(1, e, 1) = cc.x[std::size_t(t - 1)];
    ge_system_changed();
    Evaluation ev(2, {3, 1, 2});
    ev.run();
    const int row = (((cc.classes[0] - 1) * 7 + (cc.classes[1] - 1)) * 5 + (cc.classes[2] - 1)) * 11 + cc.classes[3];
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(ev.output(i, 1), table_value(row, 3));
      EXPECT_EQ(ev.output(i, 2), table_value(row, 1));
      EXPECT_EQ(ev.output(i, 3), table_value(row, 2));
    }
  }
}

TEST(CGLookup, RescalesToPercentOfEachEnvironmentTypesRange) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({0.5f, 0.5f});
  BRLIB_READPLUGININPUT();
  GESystem& ges = ge_system();
  // Trait 1: range 20..70 in environment type 1, -10..10 in 2. Trait 2: equal best and worst
  // (no range: the lowest class). Trait 3 has no gene at all (value 0). Trait 4: 0..1000.
  ges.WorstValue(1, 1) = 20.0f, ges.BestValue(1, 1) = 70.0f;
  ges.WorstValue(1, 2) = -10.0f, ges.BestValue(1, 2) = 10.0f;
  for (int e = 1; e <= 2; ++e) {
    ges.WorstValue(2, e) = ges.BestValue(2, e) = 3.0f;
    ges.WorstValue(3, e) = -50.0f, ges.BestValue(3, e) = 50.0f;
    ges.WorstValue(4, e) = 0.0f, ges.BestValue(4, e) = 1000.0f;
  }
  ges.Traits(3).NumAdditiveGenes = 0;
  for (int e = 1; e <= 2; ++e) {
    ges.Genes(1).GenoValue(1, e, 1) = 45.0f;  // 50 % in type 1, 275 % in type 2
    ges.Genes(2).GenoValue(1, e, 1) = 3.0f;
    ges.Genes(3).GenoValue(1, e, 1) = 49.0f;  // not counted: the trait lists no gene
    ges.Genes(4).GenoValue(1, e, 1) = 455.0f;  // 45.5 %
  }
  Evaluation ev(3, {1, 2});
  ev.run();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(ev.output(i, 1), expected_value({50.0f, 0.0f, 50.0f, 45.5f}, 1));
    EXPECT_EQ(ev.output(i, 2), expected_value({275.0f, 0.0f, 50.0f, 45.5f}, 2));
  }
  EXPECT_EQ(expected_value({50.0f, 0.0f, 50.0f, 45.5f}, 1),
            table_value((((6 - 1) * 7 + 0) * 5 + (3 - 1)) * 11 + 6, 1));
}

TEST(CGLookup, PluginOutputReachesThePluginTraitThroughGenotypeValues) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({1.0f});
  GESystem& ges = ge_system();
  ges.PluginSwitch = 1;
  ges.Genes(1).GenoValue(1, 1, 2) = 10.0f;  // trait 1: 0 (AA) .. 10 (Aa)
  BRLIB_READPLUGININPUT();
  BRLIB_UPDATEGESYSTEM();  // target genotypes for the input traits, then the plug-in's extremes
  EXPECT_EQ(ges.BestValue(1, 1), 10.0f);
  const CGLookupData& d = cglookup_data();
  float best = -1e30f;
  for (int r = 1; r <= kRows; ++r) best = std::max(best, d.LookupTable(1, 1, r));
  EXPECT_EQ(ges.BestValue(5, 1), best);

  Evaluation ev(2, {1});
  ev.pop.Genotype(2, 1, 2) = 2;  // individual 2 is Aa at gene 1: 100 % of trait 1's range
  PopulationValues& v = ev.values;
  v.NumValueTraits = 1;
  v.ValueTraits.make(1, 1, 5);
  v.GValue.make(1, 2, 1, 1, 1, 1, 0.0f);
  BRLIB_GENOTYPEVALUES(ev.pop, v);
  // Traits 2 to 4 have no range (best = worst = 0): class 1.
  EXPECT_EQ(v.GValue(1, 1, 1), table_value(1, 1));
  EXPECT_EQ(v.GValue(2, 1, 1), table_value((11 - 1) * 7 * 5 * 11 + 1, 1));
}

// The output table is zeroed once per call, and every active plug-in of the trait adds it,
// whatever its type: a plug-in of another type after the lookup adds the lookup's output again.
TEST(CGLookup, OutputTableIsClearedOncePerCallAndAddedByEveryPluginOfTheTrait) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  struct Case {
    const char* name;
    std::vector<PluginLayout> plugins;
    float times;
  };
  const std::vector<Case> cases = {
      {"lookup only", {PluginLayout{101, 5, "lookup.txt"}}, 1.0f},
      {"lookup, then another type", {PluginLayout{101, 5, "lookup.txt"}, PluginLayout{7, 5, "x"}}, 2.0f},
      {"another type, then the lookup", {PluginLayout{7, 5, "lookup.txt"}, PluginLayout{101, 5, "x"}}, 1.0f},
      {"lookup, then an inactive one", {PluginLayout{101, 5, "lookup.txt"}, PluginLayout{7, 5, "x", 0}}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookup_system({0.5f, 0.5f}, 5, c.plugins);
    BRLIB_READPLUGININPUT();
    Evaluation ev(2, {2, 1});  // input traits without range: class 1 everywhere, row 1
    PopulationValues& v = ev.values;
    v.NumValueTraits = 1;
    v.ValueTraits.make(1, 1, 5);
    v.GValue.make(1, 2, 1, 1, 1, 2, 0.0f);
    BRLIB_GENOTYPEVALUES(ev.pop, v);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(v.GValue(i, 1, 1), c.times * table_value(1, 2));
      EXPECT_EQ(v.GValue(i, 1, 2), c.times * table_value(1, 1));
    }
  }
}

// Both switches: effects, targets and TPE lists, then the targets again and the plug-in update.
// The second target run sets the alleles of interest again, over what the TPE lists derived.
TEST(CGLookup, UpdateWithRandomModelsAndPluginsRunsTheTargetsTwice) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  for (int plugin_switch : {0, 1}) {
    SCOPED_TRACE("PluginSwitch " + std::to_string(plugin_switch));
    lookup_system({1.0f});
    GESystem& ges = ge_system();
    ges.RandomModelsSwitch = 1;  // no slot has a random effect type: nothing is drawn
    ges.PluginSwitch = plugin_switch;
    ges.GESeed = 12345;
    // Gene 1: Aa is best (TPE target (1,2)); allele 2 does best on average (1.6 against 1).
    ges.Genes(1).GenoValue(1, 1, 2) = 1.0f;
    ges.Genes(1).GenoValue(1, 1, 3) = 0.6f;
    BRLIB_READPLUGININPUT();
    BRLIB_UPDATEGESYSTEM();
    EXPECT_EQ(ges.TargetGenotype(2, 1, 1), 1);
    EXPECT_EQ(ges.TargetGenotype(2, 1, 2), 2);
    ASSERT_EQ(ges.Traits(1).NumTPEEntities, 1);
    EXPECT_EQ(ges.Genes(1).BackgroundAllele, 2);
    EXPECT_EQ(ges.Genes(1).AlleleOfInterest, plugin_switch == 0 ? 2 : 1);
    float best = -1e30f;
    for (int r = 1; r <= kRows; ++r) best = std::max(best, cglookup_data().LookupTable(1, 4, r));
    EXPECT_EQ(ges.BestValue(5, 2), plugin_switch == 0 ? 0.0f : best);
  }
}

TEST(CGLookup, EnvironmentSlotsMissingStopInsteadOfReadingOutside) {
  testsupport::TempDir dir;
  dir.write("lookup.txt", lookup_file());
  lookup_system({1.0f});
  BRLIB_READPLUGININPUT();
  Evaluation ev(3, {1, 1});
  PopulationValues& v = ev.values;
  v.EnvSlotET.make(1, 3, 1, 1, 1);  // one slot where two are evaluated
  v.NumValueTraits = 1;
  v.ValueTraits.make(1, 1, 5);
  v.GValue.make(1, 3, 1, 1, 1, 2, 0.0f);
  EXPECT_THROW(BRLIB_GENOTYPEVALUES(ev.pop, v), rt::Fatal);
}

struct FailureCase {
  const char* name;
  FileOptions file;
  bool write_file;
  std::vector<float> freq;
  int num_traits;
  std::string message;
};

TEST(CGLookup, EveryFailureEndsWithItsMessage) {
  FileOptions version;
  version.head = "*** Version 2.2.04  - 27th June 2003 ***\n";
  FileOptions indented_comment;
  indented_comment.head = "  ! not a comment\n";
  FileOptions bad_output;
  bad_output.output = "five\n";
  FileOptions short_table;
  short_table.rows = kRows - 1;
  FileOptions comment_in_rows;
  comment_in_rows.inside_rows = "! comments are not allowed here\n";
  FileOptions letter_in_rows;
  letter_in_rows.inside_rows = "1 2 x\n";
  FileOptions same_trait;
  same_trait.output = "3\n";
  FileOptions input_zero;
  input_zero.inputs = "1 2 0 4\n";
  FileOptions input_above;
  input_above.inputs = "1 2 3 6\n";
  FileOptions output_above;
  output_above.output = "9\n";
  FileOptions real_trait;
  real_trait.inputs = "1 2 3.0 4\n";

  const std::vector<FailureCase> cases = {
      {"missing file", {}, false, {1.0f}, 5, "Plugin Error: Cannot open Crop Growth Lookup table"},
      {"version line first", version, true, {1.0f}, 5, "Plugin Error: Cannot read input trait list"},
      {"indented '!' is data", indented_comment, true, {1.0f}, 5, "Plugin Error: Cannot read input trait list"},
      {"real where a trait number belongs", real_trait, true, {1.0f}, 5, "Plugin Error: Cannot read input trait list"},
      {"output trait not a number", bad_output, true, {1.0f}, 5, "Plugin Error: Cannot read output trait list"},
      {"one row short", short_table, true, {1.0f}, 5, "Plugin Error: Cannot read Crop Growth Lookup table"},
      {"comment among the rows", comment_in_rows, true, {1.0f}, 5, "Plugin Error: Cannot read Crop Growth Lookup table"},
      {"letter among the rows", letter_in_rows, true, {1.0f}, 5, "Plugin Error: Cannot read Crop Growth Lookup table"},
      {"a read error comes before the checks", short_table, true, {1.0f}, 4, "Plugin Error: Cannot read Crop Growth Lookup table"},
      {"four traits", {}, true, {1.0f}, 4, "Plugin Error: Number of traits defined in the *.BDL is too low"},
      {"four environment types", {}, true, {0.25f, 0.25f, 0.25f, 0.25f}, 5,
       "Plugin Error: Number of environment types defined in the *.BDL is too high"},
      {"input trait is the output trait", same_trait, true, {1.0f}, 5, "Plugin Error: Input traits cannot be defined as output traits"},
      {"input trait 0", input_zero, true, {1.0f}, 5, "Plugin Error: input trait 0 of Crop Growth Lookup table 'lookup.txt'"},
      {"input trait above NumTraits", input_above, true, {1.0f}, 5, "Plugin Error: input trait 6 of Crop Growth Lookup table 'lookup.txt'"},
      {"output trait above NumTraits", output_above, true, {1.0f}, 5, "Plugin Error: output trait 9 of Crop Growth Lookup table 'lookup.txt'"},
  };
  for (const FailureCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    testsupport::TempDir dir;
    if (fc.write_file) dir.write("lookup.txt", lookup_file(fc.file));
    lookup_system(fc.freq, fc.num_traits);
    const std::string message = fatal_message([] { BRLIB_READPLUGININPUT(); });
    EXPECT_TRUE(starts_with(message, fc.message)) << message;
    // No empty file is left in place of a missing one.
    EXPECT_EQ(std::filesystem::exists("lookup.txt"), fc.write_file);
  }
}

TEST(CGLookup, ReadErrorsNameTheFileAndLine) {
  testsupport::TempDir dir;
  FileOptions letter_in_rows;
  letter_in_rows.inside_rows = "1 2 x\n";
  dir.write("lookup.txt", lookup_file(letter_in_rows));
  lookup_system({1.0f});
  const std::string message = fatal_message([] { BRLIB_READPLUGININPUT(); });
  EXPECT_NE(message.find("lookup.txt"), std::string::npos) << message;
  // Head 2 records, inputs 2, comment 1, output 1, 2 before the rows, row 1 on 2 records, rows
  // 2 to 10 on one each: the bad record is record 20.
  EXPECT_NE(message.find("line 20"), std::string::npos) << message;
}

}  // namespace
