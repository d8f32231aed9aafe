/*
 * Tests the title lines written to each result file of a run. Each case reads a G-E system and the
 * "Tallis.mio" settings into a simulator folder, sets the output switches, writes the titles and
 * compares each "run1" file with lines built from right-justified 16-character fields. The cases
 * cover named traits and environment types, long names that get cut, files left untitled when
 * their output is off, and a system with no names, markers or crosses. Every title line ends in CR
 * LF.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Brlibm_ReadGESystem.h"
#include "SimulatorTestSupport.h"
#include "StrategySet.h"
#include "Tallis_ReadMIO.h"
#include "Tallis_WriteTitles.h"
#include "runtime/Units.h"

namespace {

// A text right-justified in 16 characters, cut to its first 16.
std::string f16(const std::string& text) {
  // "Yield" gets 11 leading spaces, a text of exactly 16 characters is unchanged, and a
  // 20-character text keeps only its first 16.
  return text.size() >= 16 ? text.substr(0, 16) : std::string(16 - text.size(), ' ') + text;
}
std::string fields(std::initializer_list<std::string> texts) {
  std::string line;
  for (const std::string& t : texts) line += f16(t);
  return line;
}
std::string repeat(const std::string& field, int times) {
  std::string line;
  for (int i = 0; i < times; ++i) line += field;
  return line;
}
// Four fields that open every titled row, 64 characters.
const std::string kRowStart = fields({"Model", "Strategy", "Run", "Cycle"});
const std::string kMating = fields({"NumFamilies", "FamilySize", "MatingTimes", "Environment", "Source"});

struct Settings {
  int composites, crosses, variance, history, rogers, population;
};

class WriteTitlesTest : public ::testing::Test {
protected:
  // The G-E system is read before the MIO file. The switches are set after TALLIS_READMIO and
  // before TALLIS_WRITETITLES, so the titles follow these values. close_all ends the writing so
  // the files can be read back.
  void write_titles(const std::string& ges_text, const Settings& s) {
    dir.copy("Tallis.mio");
    dir.copy("good.zmp");
    dir.write("markers.ges", ges_text);
    brlib::BRLIB_READGESYSTEM("markers.ges");
    tallis::TALLIS_READMIO("Tallis.mio");
    tallis::composite_traits().NumCompositeTraits = s.composites;
    tallis::CommonSettings& c = tallis::common_settings();
    c.NumCrosses = s.crosses;
    c.VarianceOutput = s.variance;
    c.SelectionHistoryOutput = s.history;
    c.RogersOutput = s.rogers;
    c.PopulationOutput = s.population;
    tallis::TALLIS_WRITETITLES();
    rt::close_all();
  }
  std::string file(const std::string& extension) const { return dir.read("run1" + extension); }
  // Copies the markers fixture under another name so its text can be edited before write_titles
  // writes it as "markers.ges".
  std::string markers_ges() const {
    dir.copy("markers.ges", "fixture.ges");
    return dir.read("fixture.ges");
  }

  testsupport::SimulatorFolder dir;
};

TEST_F(WriteTitlesTest, EveryTitleLineWithNamedTraitsAndEnvironmentTypes) {
  // Two composite traits, four crosses and every optional output switched on.
  write_titles(markers_ges(), {2, 4, 1, 1, 1, 1});
  const std::string eol = "\r\n";
  EXPECT_EQ(file(".fit"), kRowStart + fields({"Environment", " Yield", " Height", " YieldAD", " HeightAD", "101",
                                              "102", "MarkerScore"}) + eol);
  EXPECT_EQ(file(".fre"), kRowStart + fields({"Locus1", "Locus2", "Locus3", "Locus3", "Locus4", "Locus5", "Locus6",
                                              "Locus7"}) + eol);
  EXPECT_EQ(file(".fix"),
            kRowStart + fields({"Average", "Average", " Yield", " Yield", " Height", " Height"}) + eol +
                kRowStart + repeat(fields({"Favorable", "NonFavorable"}), 3) + eol);
  EXPECT_EQ(file(".ham"), kRowStart + fields({"Environment", "AllTraits", " Yield", " Height"}) + eol);
  EXPECT_EQ(file(".var"),
            kRowStart + f16("Trait") + repeat(f16(" Dry"), 6) + repeat(f16(" Wet"), 6) +
                repeat(f16("EstimatedByNCII"), 4) + eol + kRowStart + f16("Trait") +
                repeat(fields({"VarG(Obs)", "VarG(Theo.)", "VarADD", "VarDOM", "h2(NarrowSense)", "h2(BroadSense)"}), 2) +
                fields({"VarADD", "VarNonADD", "VarADDbyE", "VarNonADDbyE"}) + eol);
  const std::string history = file(".his");
  EXPECT_EQ(history, kRowStart + fields({"Individual", "FemaleParent", "MaleParent"}) +
                         " Selection_history_of_individuals_in_final_selected_population" + eol);
  // 64 characters of row start, 48 for the three titles, 62 for the text, then CR LF.
  EXPECT_EQ(history.size(), 174u + 2u);
  // With four crosses there is one 8-character field per cross, then one for "Sum".
  EXPECT_EQ(file(".rog"), kRowStart + fields({"Generation/Trt", "Generation/Trt"}) +
                              "       1       2       3       4     Sum" + eol);
  EXPECT_EQ(file(".pou"),
            kRowStart + fields({"Environment", "Individual"}) + repeat(f16(" Yield"), 3) + repeat(f16(" Height"), 3) +
                fields({"101", "101", "102", "102"}) + eol + kRowStart + fields({"Environment", "Individual"}) +
                repeat(fields({"GenotypicValue", "PhenotypicValue", "HammingDistance"}), 2) +
                repeat(fields({"GenotypicValue", "PhenotypicValue"}), 2) + eol);
  const std::string mating =
      kRowStart + kMating + repeat(f16(" Yield"), 8) + repeat(f16(" Height"), 8) + eol + kRowStart + kMating +
      repeat(fields({"Var(HalfSib)", "Var(FullSib)", "Var(BreedValue)", "Cov(Off_P1)", "Cov(Off_P2)", "Cov(Off_MidP)",
                     "Cov(HalfSib)", "Cov(FullSib)"}),
             2) +
      eol;
  // The three mating-design files share both title lines: eight fields per trait name, then the
  // eight statistics repeated for each trait.
  EXPECT_EQ(file(".13"), mating);
  EXPECT_EQ(file(".14"), mating);
  EXPECT_EQ(file(".15"), mating);
  EXPECT_EQ(file(".16"), kRowStart + "  Environment type for each test location in each generation" + eol);
  EXPECT_EQ(file(".pox"), fields({"Model", "CrossID", "FemaleParent", "MaleParent", "BackcrossParent",
                                  "TopcrossParent", "DblcrossFemale", "DblcrossMale"}) + eol);
  // These files get no title line at all.
  for (const char* untitled : {".res", ".cro", ".err", ".coe"}) EXPECT_EQ(file(untitled), "") << untitled;
}

TEST_F(WriteTitlesTest, LongNamesAreCutAndSwitchedOffFilesGetNoTitle) {
  std::string ges = markers_ges();
  // 7 and 8 are the lengths of "\nYield\n" and "\nHeight\n".
  ges.replace(ges.find("\nYield\n"), 7, "\nYieldOfGrainPerHa\n");
  ges.replace(ges.find("\nHeight\n"), 8, "\nPlantHeightCms\n");
  // A Rogers setting of 2, unlike 1, leaves ".rog" without a title, as the loop below checks.
  write_titles(ges, {0, 0, 0, 0, 2, 0});
  // A 14-character name keeps the "A" of its AD title; 15 and more characters make both titles equal.
  EXPECT_EQ(file(".fit"), kRowStart + fields({"Environment", " YieldOfGrainPer", " PlantHeightCms", " YieldOfGrainPer",
                                              " PlantHeightCmsA", "MarkerScore"}) + "\r\n");
  for (const char* off : {".var", ".his", ".rog", ".pou", ".13", ".14", ".15"}) EXPECT_EQ(file(off), "") << off;
}

TEST_F(WriteTitlesTest, UnnamedSystemWithoutMarkersOrCrosses) {
  dir.copy("plain.ges", "fixture.ges");
  write_titles(dir.read("fixture.ges"), {0, 0, 0, 0, 1, 0});
  // With no trait name the trait field is blank, and the AD title is just "AD" right-justified.
  EXPECT_EQ(file(".fit"), kRowStart + f16("Environment") + std::string(16, ' ') + std::string(14, ' ') + "AD\r\n");
  EXPECT_EQ(file(".ham"), kRowStart + fields({"Environment", "AllTraits"}) + std::string(16, ' ') + "\r\n");
  // One locus field per gene of the three-gene system, none repeated.
  EXPECT_EQ(file(".fre"), kRowStart + fields({"Locus1", "Locus2", "Locus3"}) + "\r\n");
  // No crosses: the six titles followed at once by the field of "Sum", 104 characters.
  EXPECT_EQ(file(".rog"), kRowStart + fields({"Generation/Trt", "Generation/Trt"}) + "     Sum\r\n");
}

}  // namespace
