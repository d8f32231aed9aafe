/*
 * Reads and checks the strategy file in file order: the composite traits, then the common
 * settings, then each strategy's generations and selection rounds. The values fill the shared
 * composite-trait set, common settings and strategy set. ZmpReader reads the file record by record
 * through its unit, and often steps back to read a record again once a leading count has sized an
 * array. Every failed check writes its lines to the run log, if there is one, and ends the read by
 * throwing CheckFailed. TALLIS_READZMP turns that into an error flag, peek_common_settings runs
 * only the first two parts silently on a second unit, and parents_in_range checks the parents
 * file's numbers after a successful read.
 */
#include "Tallis_ReadZMP.h"

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "Brlibm_NextInput.h"
#include "FileTables.h"
#include "GESystem.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"
#include "TallisFiles.h"
#include "runtime/Format.h"
#include "runtime/ListRead.h"
#include "runtime/Memory.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace tallis {

namespace {

// A check failed: its lines are in the run log.
struct CheckFailed {};

// The accepted spellings, each compared through text_is: propagation types for rounds other than
// those of generation 0 and the first round of generation 1, generation advance methods, and
// selection modes.
constexpr std::string_view kPropagationTypes[] = {"clone",    "random",    "self",     "noself",
                                                  "DH",       "backcross", "topcross", "doublecross"};
constexpr std::string_view kGenerationAdvances[] = {"pedigree", "bulk", "superbulk"};
constexpr std::string_view kSelectionModes[] = {"T", "B", "M", "R", "TV", "BV", "TN", "BN", "RN"};

// True when the field matches any entry of the array.
template <std::size_t N>
bool one_of(std::string_view field, const std::string_view (&values)[N]) {
  for (std::string_view v : values)
    if (text_is(field, v)) return true;
  return false;
}

// Message prefixes that each extend the one before, so a round's prefix names Strategy=,
// Generation= and Round= in that order.
std::string strategy_prefix(int s) { return rt::Line().A("Strategy=").I(2, s).str(); }
std::string generation_prefix(int s, int g) {
  return rt::Line().A(strategy_prefix(s)).A(" Generation=").I(2, g).str();
}
std::string round_prefix(int s, int g, int r) {
  return rt::Line().A(generation_prefix(s, g)).A(" Round=").I(2, r).str();
}

// Texts of the among- and within-family selection lines.
struct SelectionTexts {
  std::string_view cant_read_count, bad_count, cant_read_entries, bad_traits, no_markers, bad_modes;
};
// One message for each failure, passed by read_round to read_selection and the check_* calls, so
// the among- and within-family lists share the same code.
constexpr SelectionTexts kAmongTexts{
    "--ZMP error: can't read the number of traits for among family selection!",
    "--Invalid number of traits for among family selection!",
    "--ZMP error: can't read among family selection information!",
    "--Traits for among family selection out of range!",
    "--There is no marker for MAS for among family selection!",
    "--Selection modes for amomg family selected traits out of range!"};
constexpr SelectionTexts kWithinTexts{
    "--ZMP error: can't read the number of traits for within family selection!",
    "--Invalid number of traits for within family selection traits!",
    "--ZMP error: can't read within family selection information!",
    "--Traits for within family selection out of range!",
    "--There is no marker for MAS for within family selection!",
    "--Selection modes for within family selected traits out of range!"};

// Holds the unit being read, the optional run log, the G-E system, and two bounds measured from
// the whole file text at construction. The unit's position is the only state that moves, so the
// reads must follow file order: the settings first, then the parents check, then the strategies
// one by one.
class ZmpReader {
public:
  // Reads the strategy file open on the unit; without a run log (a peek) the checks fail silently.
  ZmpReader(int unit_number, rt::Unit* log)
      : unit_number_(unit_number),
        zmp_(rt::unit(unit_number_)),
        log_(log),
        ges_(brlib::ge_system()) {
    // The file is read a second time as whole text, apart from the unit, only to measure it: the
    // number of list values it could supply and the number of non-blank lines.
    std::ifstream in(zmp_.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file_values_ = rt::most_list_values(text);
    file_lines_ = data_lines(text);
  }

  void read() {
    read_settings();
    // The parents file is checked only when random_parents() is false. The strategies array is
    // sized from NumStrategies, which read_common_settings has already bounded by the file's size.
    if (!random_parents()) check_parents_file();
    StrategySet& set = pellam();
    set.Strategies.make(1, set.NumStrategies);
    for (int s = 1; s <= set.NumStrategies; ++s) read_strategy(s, set.Strategies(s));
  }

  // The composite traits and the common settings.
  void read_settings() {
    read_composite_traits();
    read_common_settings();
  }

private:
  // --- reporting ------------------------------------------------------------------------
  [[noreturn]] void fail(std::initializer_list<std::string_view> lines) {
    // Without a log the lines are dropped, but the throw still ends the read, which is how the
    // peek stops quietly.
    if (log_)
      for (std::string_view line : lines) log_->write_line(line);
    throw CheckFailed();
  }
  // Runs a read of the strategy file; a value of the wrong kind or the end of the file fails
  // with the message.
  template <class Read>
  void attempt(Read&& read, std::string_view message) {
    // Only rt::Fatal becomes a check failure; any other exception passes through unchanged.
    try {
      read();
    } catch (const rt::Fatal&) {
      fail({message});
    }
  }
  // The place of the record last read, for the checks that name it.
  std::string here() const {
    // zmp_.line() is taken when here() is called, so a check made after further reads needs the
    // string saved right after the read it names, as settings_line and round_line are.
    return " (" + zmp_.path() + ", line " + std::to_string(zmp_.line()) + ")";
  }
  // A count sizes its array before its values are read: one beyond the values that the whole
  // file can give (repeat counts included) cannot be met by them, and arrays beyond the machine's
  // memory would only exhaust it.
  void check_count(long long count, std::size_t element_bytes, std::string_view what) {
    // Example: for a file with 40 values, a count of 41 fails before any array is made.
    // saturating_product keeps a huge count times the element size from wrapping to a small number
    // that would pass the memory test. A count of zero or below passes both tests.
    const std::string named = "--ZMP error: " + std::string(what) + " (" + std::to_string(count) + ")";
    if (count > file_values_) fail({named + " exceeds what the file can hold!" + here()});
    if (count > 0 && rt::saturating_product(std::uint64_t(count), element_bytes) > rt::usable_memory())
      fail({named + " needs more memory than the machine has!" + here()});
  }
  // A count of records each read from lines of its own (composites, strategies, generations,
  // rounds): a repeat count gives values, not lines, so the file's lines bound it as well.
  void check_records(long long count, std::size_t element_bytes, std::string_view what) {
    check_count(count, element_bytes, what);
    // Example: a file of 3 data lines whose repeat counts give 20 values lets a count of 4 pass
    // check_count, but the count fails here because 4 records need 4 lines.
    if (count > file_lines_)
      fail({"--ZMP error: " + std::string(what) + " (" + std::to_string(count) + ") exceeds what the file can hold!" +
            here()});
  }
  // Lines holding anything but blanks: the reads pass over the others.
  static long long data_lines(std::string_view text) {
    // Example: for "a\n \r\nb" the blank middle line adds nothing, and the last line, which has no
    // newline, is counted by the return: 2.
    long long lines = 0;
    bool data = false;
    for (char c : text) {
      if (c == '\n') {
        lines += data;
        data = false;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        data = true;
      }
    }
    return lines + data;
  }
  // Each section of the file is entered through BRLIB_NEXTINPUT on this unit before its first
  // read.
  void next_input() { brlib::BRLIB_NEXTINPUT(unit_number_); }

  // --- composite traits and common settings ---------------------------------------------
  void read_composite_traits() {
    CompositeTraitSet& set = composite_traits();
    next_input();
    attempt([&] { rt::read_list(zmp_, set.NumCompositeTraits); },
            "--ZMP error: can't read the number of composite traits in ZMP file!");
    if (set.NumCompositeTraits < 0) fail({"--ZMP error: number of composite traits out of range!"});
    check_records(set.NumCompositeTraits, sizeof(CompositeTrait), "number of composite traits");
    // The count shares its record with the trait counts of the composites, so once the array
    // exists the record is read again from its start. The count goes into a local, then one
    // NumTraitIDs per composite follows. Example: "2 3 1" gives two composites of 3 and 1 traits.
    zmp_.step_back();
    set.CompositeTraits.make(1, set.NumCompositeTraits);
    attempt(
        [&] {
          int count = 0;
          rt::ListRead r(zmp_);
          r >> count;
          for (CompositeTrait& c : set.CompositeTraits) r >> c.NumTraitIDs;
        },
        "--ZMP error: can't read the number of traits in each composite trait in ZMP file!");

    next_input();
    for (int k = 1; k <= set.NumCompositeTraits; ++k) {
      CompositeTrait& c = set.CompositeTraits(k);
      // The size covers the two parallel arrays, TraitIDs and Weights, for each trait.
      check_count(c.NumTraitIDs, sizeof(std::int32_t) + sizeof(float), "number of traits of a composite trait");
      c.TraitIDs.make(1, c.NumTraitIDs);
      c.Weights.make(1, c.NumTraitIDs);
      attempt(
          [&] {
            int number = 0;
            // Each composite has its own record: its number, which is discarded, its kind, then
            // its trait IDs and as many weights.
            rt::read_list(zmp_, number, c.CompositeKind, c.TraitIDs, c.Weights);
          },
          rt::Line().A("--ZMP error: can't read the information for composite trait ").I(2, k));
      // A peek runs before the G-E system is read: what depends on it is left to the read itself.
      if (!log_) continue;
      // Trait ID 0 passes this range; check_composite accepts it only when markers are on.
      for (std::int32_t id : c.TraitIDs)
        if (id < 0 || id > ges_.NumTraits)
          fail({rt::Line().A("--ZMP error: Trait ID out of range for composite trait ").I(2, k)});
      check_composite(k, c);
    }
  }

  // Composites that the value tables of the breeding operations could not compute.
  void check_composite(int k, const CompositeTrait& c) {
    const std::string which = rt::Line().A("composite trait ").I(2, k).str();
    // The kind must be 1 to 5; kinds 4 and 5 also need at least two traits.
    if (c.CompositeKind < 1 || c.CompositeKind > 5)
      fail({"--ZMP error: kind of " + which + " out of range (1 to 5)!" + here()});
    for (std::int32_t id : c.TraitIDs)
      if (id == 0 && ges_.MarkerSwitch == 0)
        fail({"--ZMP error: there is no marker for the marker score in " + which + "!" + here()});
    if ((c.CompositeKind == 4 || c.CompositeKind == 5) && c.NumTraitIDs < 2)
      fail({"--ZMP error: marker-assisted " + which + " needs at least 2 traits!" + here()});
  }

  void read_common_settings() {
    StrategySet& set = pellam();
    CommonSettings& s = common_settings();
    next_input();
    attempt(
        [&] {
          // All the common settings are on one record, read in this order; the parents file name
          // is read as text of kTitleLength.
          rt::read_list(zmp_, set.NumStrategies, s.NumRuns, s.NumCycles, s.NumCrosses,
                        s.CrossingBlockUpdate, s.GESystemOutput, s.PopulationOutput,
                        s.SelectionHistoryOutput, s.RogersOutput, s.CorrelationOutput,
                        s.VarianceOutput, rt::text(s.ParentsFile, kTitleLength), s.NumRandomMating,
                        s.RandomMatedPopSize);
        },
        "--ZMP error: can't read common information in the ZMP file!");
    // Saved before next_input moves the unit, so the later cross and random-mating messages name
    // the settings record rather than the next one.
    const std::string settings_line = here();
    next_input();

    if (set.NumStrategies < 1)
      fail({rt::Line()
                .A("Number of strategies to be simulated=")
                .I(2, set.NumStrategies)
                .A("--Invalid Number of Pellam%Strategies!")});
    if (s.NumRuns < 1)
      fail({rt::Line().A("Number of runs=").I(2, s.NumRuns).A(
          "--Number of runs should be equal to or more than 1!")});
    if (s.NumCycles < 0)
      fail({rt::Line().A("Number of cycles=").I(2, s.NumCycles).A(
          "--Number of breeding cycles should be equal to or more than 0!")});
    // An indicator must be exactly 0 or 1.
    const auto zero_or_one = [&](std::int32_t value, std::string_view message) {
      if (value != 0 && value != 1) fail({message});
    };
    zero_or_one(s.CrossingBlockUpdate, "--Invalid value for the indicator of crossing block update!");
    zero_or_one(s.GESystemOutput, "--Invalid value for the indicator for GE system output!");
    zero_or_one(s.PopulationOutput, "--Invalid value for the indicator of population output!");
    zero_or_one(s.SelectionHistoryOutput,
                "--Invalid value for the indicator of selection history output!");
    zero_or_one(s.CorrelationOutput, "--Invalid value for the indicator for correlation output!");
    zero_or_one(s.VarianceOutput, "--Invalid value for the indicator for variance output!");
    if (s.NumRandomMating < 0) fail({"--Number random mating out of range!"});
    if (s.RandomMatedPopSize < 0) fail({"--Number random mated population size out of range!"});
    // A run would end later on these: no crosses to make, or random mating into nothing.
    if (s.NumCrosses < 1)
      fail({rt::Line().A("Number of crosses=").I(2, s.NumCrosses).str() +
            "--Number of crosses should be equal to or more than 1!" + settings_line});
    // Example: NumRandomMating=2 with RandomMatedPopSize=0 fails, while NumRandomMating=0 accepts
    // any size of 0 or more.
    if (s.NumRandomMating >= 1 && s.RandomMatedPopSize < 1)
      fail({rt::Line().A("Random mated population size=").I(2, s.RandomMatedPopSize).str() +
            "--Random mating needs a population size of 1 or more!" + settings_line});
    // Checked after the value checks, so those are reported first; read() then sizes the
    // strategies array from this count.
    check_records(set.NumStrategies, sizeof(Strategy), "number of strategies");
  }

  // --- parents file ---------------------------------------------------------------------
  void check_parents_file() {
    const std::string name = brlib::trim_name(common_settings().ParentsFile);
    // The existence test comes before rt::open, so a missing file gets its own message.
    if (!rt::file_exists(name)) fail({rt::list_line("--POX error: file doesn't exist! ", name)});
    rt::Unit& pox = rt::open(kParentsFileUnit, name, rt::Status::Old);
    try {
      // The first record is passed over. On an empty file this throws, and the first read of the
      // loop then reports incomplete data.
      rt::skip_read(pox);
    } catch (const rt::Fatal&) {
      // An empty file: the first record's read below meets its end.
    }
    const std::int32_t crosses = common_settings().NumCrosses;
    // Records must come in model-major order, 8 integers each. For 2 models and 3 crosses the
    // (model, cross) pairs must be 1 1, 1 2, 1 3, 2 1, 2 2, 2 3. A read that fails reports
    // incomplete data, and a mismatch reports the IDs.
    for (int m = 1; m <= ges_.NumModels; ++m) {
      for (int c = 1; c <= crosses; ++c) {
        int record[8] = {};
        bool read = true;
        try {
          rt::read_list(pox, std::span<int>(record));
        } catch (const rt::Fatal&) {
          read = false;
        }
        if (!read || record[0] != m || record[1] != c) {
          // Closed before fail throws, because the throw leaves the loop and skips the close at
          // the end.
          rt::close(kParentsFileUnit);
          fail({rt::list_line(read ? "--POX error: ModelID or CrossID incorrect! "
                                   : "--POX error: incomplete data! ",
                              name),
                rt::Line().X(4).A("Model=").I(8, m).A(" Cross=").I(8, c)});
        }
      }
    }
    rt::close(kParentsFileUnit);
  }

  // --- strategies -----------------------------------------------------------------------
  void read_strategy(int s, Strategy& strategy) {
    next_input();
    int number = 0;
    attempt(
        [&] {
          // The strategy record holds its number, which must equal its place s, its title and its
          // generation count.
          rt::read_list(zmp_, number, rt::text(strategy.Title, kTitleLength), strategy.NumGenerations);
        },
            strategy_prefix(s) +
                "--ZMP error: can't read strategy number, title, and/or number of generations!");
    if (number != s)
      fail({rt::Line().A(strategy_prefix(s)).A(" StrategyNumber=").I(2, number).A(
          "---The strategy number doesn't match the strategy!")});
    if (strategy.NumGenerations < 0)
      fail({rt::Line().A(strategy_prefix(s)).A(" NumGenerations=").I(2, strategy.NumGenerations).A(
          "--Invalid number of generations!")});
    check_records(strategy.NumGenerations, sizeof(Generation), "number of generations");
    // Generations are indexed from 0, so NumGenerations=2 gives three generations, 0, 1 and 2,
    // read in turn. Generation 0 is the one that check_propagation_type limits to clone or self.
    strategy.Generations.make(0, strategy.NumGenerations);
    next_input();
    for (int g = 0; g <= strategy.NumGenerations; ++g) read_generation(s, g, strategy.Generations(g));
    next_input();
    // read_strategy is reached only from read(), which TALLIS_READZMP calls with the run log, so
    // log_ is set here.
    log_->write_line(rt::Line().A("   Strategy").I(2, s).A(" read succesfully!"));
  }

  void read_generation(int s, int g, Generation& generation) {
    // NumRounds and SeedSource begin the generation's record, which its round 1 continues.
    attempt([&] { rt::read_list(zmp_, generation.NumRounds, generation.SeedSource); },
            generation_prefix(s, g) + "--ZMP error: can't read number of rounds and seed source!");
    if (generation.NumRounds < 1)
      fail({rt::Line().A(generation_prefix(s, g)).A(" NumRounds=").I(2, generation.NumRounds).A(
          "--Number of selection rounds should be equal to or more than 1!")});
    if (generation.SeedSource != 0 && generation.SeedSource != 1)
      fail({rt::Line()
                .A("Strategy=")
                .I(2, s)
                .A("Generation=")
                .I(2, g)
                .A(" NumRounds=")
                .I(2, generation.NumRounds)
                .A(" SeedSource=")
                .I(2, generation.SeedSource)
                .A("--The indicator for seed source can only be 0 or 1!")});
    check_records(generation.NumRounds, sizeof(SelectionRound), "number of selection rounds");
    generation.Rounds.make(1, generation.NumRounds);
    for (int r = 1; r <= generation.NumRounds; ++r) read_round(s, g, r, generation.Rounds(r));
  }

  void read_round(int s, int g, int r, SelectionRound& round) {
    const std::string prefix = round_prefix(s, g, r);
    // Round 1 shares its line with the generation's counts, which are read again with it.
    int rounds = 0, seed_source = 0;
    // Reads the leading items in both passes over the record, so the count pass and the
    // environment-type pass reach the same place for round 1 and for later rounds.
    const auto read_round_items = [&](rt::ListRead& read) {
      if (r == 1) read >> rounds >> seed_source;
      read >> rt::text(round.RoundName, kRoundTextLength) >>
          rt::text(round.PropagationType, kRoundTextLength) >>
          rt::text(round.GenerationAdvance, kRoundTextLength) >> round.PlotsPerLocation >>
          round.PlantsPerPlot;
    };
    // Round 1 starts back at the generation's record; a later round starts on a record of its own.
    if (r == 1) zmp_.step_back();
    attempt(
        [&] {
          rt::ListRead read(zmp_);
          read_round_items(read);
          read >> round.NumTestLocations;
        },
        prefix + "--ZMP error: can't read informataion for the selection round!");
    const std::string round_line = here();

    check_propagation_type(g, r, round, prefix);
    if (!one_of(round.GenerationAdvance, kGenerationAdvances))
      fail({rt::Line().A(prefix).A(" Generation advance=").A(round.GenerationAdvance).A(
          "--Generation advance method out of range!")});
    if (round.NumTestLocations < 1)
      fail({rt::Line().A(prefix).A(" Number of test locations=").I(2, round.NumTestLocations).A(
          "--Number of test locations must be a positive integer!")});
    // A family needs at least one plant at each test location.
    if (round.PlotsPerLocation < 1)
      fail({rt::Line().A(prefix).A(" Plots per location=").I(2, round.PlotsPerLocation).str() +
            "--Number of plots per location must be a positive integer!" + round_line});
    if (round.PlantsPerPlot < 1)
      fail({rt::Line().A(prefix).A(" Plants per plot=").I(2, round.PlantsPerPlot).str() +
            "--Number of plants per plot must be a positive integer!" + round_line});
    // Two int32 arrays of this length are made, hence twice the element size.
    check_count(round.NumTestLocations, 2 * sizeof(std::int32_t), "number of test locations");
    round.TestLocationETs.make(1, round.NumTestLocations, 0);
    round.UsedETs.make(1, round.NumTestLocations, 0);

    // The record is read again from its start now that the environment-type array is sized: the
    // leading items are passed again, the location count goes into a local, and then one
    // environment type per location follows.
    zmp_.step_back();
    attempt(
        [&] {
          int locations = 0;
          rt::ListRead read(zmp_);
          read_round_items(read);
          read >> locations >> round.TestLocationETs;
        },
        prefix + "--ZMP error: can't read environment types for test locations!");
    // Environment types 0 to NumETs are accepted.
    for (std::int32_t et : round.TestLocationETs)
      if (et < 0 || et > ges_.NumETs)
        fail({prefix + "--Environment types for test locations out of range!"});

    // Both selection lists are read before either is checked, so a read failure in the
    // within-family list is reported ahead of a range error in the among-family list.
    read_selection(round.AmongFamilySelection, prefix, kAmongTexts);
    read_selection(round.WithinFamilySelection, prefix, kWithinTexts);
    check_traits(round.AmongFamilySelection, prefix, kAmongTexts.bad_traits);
    check_traits(round.WithinFamilySelection, prefix, kWithinTexts.bad_traits);
    check_markers(round.AmongFamilySelection, prefix, kAmongTexts.no_markers);
    check_markers(round.WithinFamilySelection, prefix, kWithinTexts.no_markers);
    check_modes(round.AmongFamilySelection, prefix, kAmongTexts.bad_modes);
    check_modes(round.WithinFamilySelection, prefix, kWithinTexts.bad_modes);
  }

  void check_propagation_type(int g, int r, const SelectionRound& round, const std::string& prefix) {
    std::string_view options;
    bool accepted;
    // Generation 0 accepts clone or self, the first round of generation 1 accepts only
    // singlecross, and every other round accepts one of kPropagationTypes, so singlecross is
    // accepted nowhere else.
    if (g == 0) {
      options = "Options for Propagation Type: clone, self";
      accepted = text_is(round.PropagationType, "clone") || text_is(round.PropagationType, "self");
    } else if (g == 1 && r == 1) {
      options = "Options for Propagation Type: singlecross";
      accepted = text_is(round.PropagationType, "singlecross");
    } else {
      options =
          "Options for Propagation Type: clone, random, self, noself, DH, backcross, topcross, "
          "doublecross";
      accepted = one_of(round.PropagationType, kPropagationTypes);
    }
    // The options line goes to the log ahead of the error line.
    if (!accepted)
      fail({options, rt::Line().A(prefix).A(" Propagation Type=").A(round.PropagationType).A(
                         "--Propagation type out of range!")});
  }

  void read_selection(SelectionSpecification& selection, const std::string& prefix,
                      const SelectionTexts& texts) {
    // The count is read alone to size the array, then the record is stepped back and read again
    // with the entries. Example: "2 3 T 10 0 B 5" gives trait 3 with mode T and value 10, then
    // trait 0 with mode B and value 5.
    attempt([&] { rt::read_list(zmp_, selection.NumTraitIDs); }, prefix + std::string(texts.cant_read_count));
    if (selection.NumTraitIDs < 0) fail({prefix + std::string(texts.bad_count)});
    check_count(selection.NumTraitIDs, sizeof(SelectionEntry), "number of selection traits");
    selection.SelectedTraits.make(1, selection.NumTraitIDs);
    zmp_.step_back();
    attempt(
        [&] {
          int count = 0;
          rt::ListRead read(zmp_);
          read >> count;
          for (SelectionEntry& e : selection.SelectedTraits)
            read >> e.TraitID >> rt::text(e.SelectionMode, kSelectionModeLength) >> e.SelectionValue;
        },
        prefix + std::string(texts.cant_read_entries));
  }

  void check_traits(const SelectionSpecification& selection, const std::string& prefix,
                    std::string_view message) {
    // Composite traits are named by IDs above kCompositeTraitIDBase. With 2 composites, base+1 and
    // base+2 are accepted but base itself is not, and plain traits keep the range 0 to NumTraits.
    const std::int32_t last_composite = kCompositeTraitIDBase + composite_traits().NumCompositeTraits;
    for (const SelectionEntry& e : selection.SelectedTraits) {
      const bool trait = e.TraitID >= 0 && e.TraitID <= ges_.NumTraits;
      const bool composite = e.TraitID > kCompositeTraitIDBase && e.TraitID <= last_composite;
      if (!trait && !composite) fail({prefix + std::string(message)});
    }
  }

  void check_markers(const SelectionSpecification& selection, const std::string& prefix,
                     std::string_view message) {
    // With markers on, trait 0 is accepted; with MarkerSwitch 0, any entry naming trait 0 fails.
    if (ges_.MarkerSwitch != 0) return;
    for (const SelectionEntry& e : selection.SelectedTraits)
      if (e.TraitID == 0) fail({prefix + std::string(message)});
  }

  void check_modes(const SelectionSpecification& selection, const std::string& prefix,
                   std::string_view message) {
    for (const SelectionEntry& e : selection.SelectedTraits)
      if (!one_of(e.SelectionMode, kSelectionModes)) fail({prefix + std::string(message)});
  }

  int unit_number_;
  rt::Unit& zmp_;
  rt::Unit* log_;
  const brlib::GESystem& ges_;
  // Measured once in the constructor; check_count and check_records compare counts against them.
  long long file_values_ = 0;
  long long file_lines_ = 0;
};

}  // namespace

// Opens the file of input unit 3 under a second unit number, which leaves the main unit's position
// alone. With no log, the composite checks that depend on the G-E system are skipped. The settings
// read fills the shared sets, so the strategy set is released again whether the read passed or
// failed.
std::optional<CommonSettings> peek_common_settings() {
  constexpr int kPeekUnit = 24;  // the input unit after the strategy file's
  rt::open(kPeekUnit, rt::unit(brlib::file_tables().InputUnits(3)).path(), rt::Status::Old);
  std::optional<CommonSettings> settings;
  try {
    ZmpReader(kPeekUnit, nullptr).read_settings();
    // Copied out before the unit is closed and the strategy set is released.
    settings = common_settings();
  } catch (const CheckFailed&) {
  }
  rt::close(kPeekUnit);
  release_strategy_set();
  return settings;
}

// Reads the parents file again past its first record, in the model and cross order that
// check_parents_file enforced. record[0] and record[1] hold the model and cross, and record[1 + k]
// holds column k. Example: with pop_size 20, a used column holding 0 or 21 stops the scan, and
// columns that no strategy uses are not checked.
bool parents_in_range(std::int32_t pop_size) {
  const std::string name = brlib::trim_name(common_settings().ParentsFile);
  rt::Unit& pox = rt::open(kParentsFileUnit, name, rt::Status::Old);
  rt::skip_read(pox);
  for (int m = 1; m <= brlib::ge_system().NumModels; ++m) {
    for (int c = 1; c <= common_settings().NumCrosses; ++c) {
      int record[2 + kCrossParentColumns] = {};
      rt::read_list(pox, std::span<int>(record));
      for (int k = 1; k <= kCrossParentColumns; ++k) {
        const int parent = record[1 + k];
        const auto column = CrossParent(k);
        if (!cross_parent_column_used(column) || (parent >= 1 && parent <= pop_size)) continue;
        // The line is taken before the close, while the unit still holds it.
        const int line = pox.line();
        rt::close(kParentsFileUnit);
        run_log().write_line(rt::list_line(kParentsOutOfRange));
        run_log().write_line(rt::Line()
                                 .X(4)
                                 .A("Model=").I(8, m).A(" Cross=").I(8, c)
                                 .A(" " + std::string(cross_parent_column_name(column)) + "=" + std::to_string(parent))
                                 .str() +
                             " is not an individual of the crossing block (1 to " + std::to_string(pop_size) + ") (" +
                             name + ", line " + std::to_string(line) + ")");
        return false;
      }
    }
  }
  rt::close(kParentsFileUnit);
  return true;
}

void TALLIS_READZMP(std::int32_t& ErrorFlag) {
  ErrorFlag = 0;
  try {
    // The strategy file is on the third input unit. Only CheckFailed becomes the flag.
    ZmpReader(brlib::file_tables().InputUnits(3), &run_log()).read();
  } catch (const CheckFailed&) {
    ErrorFlag = 1;
  }
}

}  // namespace tallis
