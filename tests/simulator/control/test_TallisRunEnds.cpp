// The program run as a process that is stopped before its end: by a fatal error, a signal, a
// closed console or a full disk. Every way out keeps the records already made, says why in the
// run log and on the console, and leaves no bulk file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Bounded.h"
#include "IndexFaultCheck.h"
#include "Tallis_Main.h"
#include "TallisProgramTest.h"
#include "runtime/Console.h"

namespace {

namespace fs = std::filesystem;
using testsupport::crlf_lines;
using testsupport::existing_results;
using testsupport::results_but;
using Lines = std::vector<std::string>;

// The program started in a folder without waiting for it, standard input at its end; its console
// comes back through a pipe. With a file limit, no file may grow beyond that many bytes, as on a
// full disk.
class Child {
public:
  explicit Child(const fs::path& folder, std::optional<rlim_t> file_limit = {}) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(pipe_ends[1], 1);
      dup2(pipe_ends[1], 2);
      close(pipe_ends[0]);
      if (file_limit) {
        const rlimit limit{*file_limit, *file_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
      execl(TALLIS_PROGRAM, TALLIS_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_ends[1]);
    reader_ = std::thread([this, in = pipe_ends[0]] {
      char buffer[4096];
      ssize_t n;
      while ((n = read(in, buffer, sizeof buffer)) > 0) console_.append(buffer, std::size_t(n));
      close(in);
    });
  }
  ~Child() {
    if (status_ == kRunning) {
      kill(pid_, SIGKILL);
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void send(int signal) const { kill(pid_, signal); }
  // Waits for the end: the exit status, or minus the signal that ended the program.
  int wait() {
    if (status_ != kRunning) return status_;
    int raw = 0;
    waitpid(pid_, &raw, 0);
    reader_.join();
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return status_;
  }
  Lines console() {
    wait();
    return crlf_lines(console_);
  }

private:
  static constexpr int kRunning = 1000;
  pid_t pid_ = -1;
  int status_ = kRunning;
  std::thread reader_;
  std::string console_;
};

// The record rows of a result file: rows whose first field is a model number, keyed by their
// row start (model, strategy, run, cycle), in the order met.
std::vector<std::pair<std::string, int>> records(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  for (const std::string& row : crlf_lines(text)) {
    if (row.size() < 64 || row.find_first_not_of(' ') == std::string::npos ||
        !std::isdigit(static_cast<unsigned char>(row[row.find_first_not_of(' ')])))
      continue;
    const std::string key = row.substr(0, 64);
    if (out.empty() || out.back().first != key) out.emplace_back(key, 0);
    ++out.back().second;
  }
  return out;
}

// The row start of a record as the result files write it.
std::string row_start(int model, int strategy, int run, int cycle) {
  std::string out;
  for (int v : {model, strategy, run, cycle}) out += std::string(16 - std::to_string(v).size(), ' ') + std::to_string(v);
  return out;
}

constexpr int kRowsPerFitRecord = 3;  // the TPE and the two environment types of markers.ges

class TallisRunEnds : public testsupport::TallisProgramTest {
protected:
  // The fixture example with so many runs that it is still going when a test stops it.
  void long_example() {
    example();
    std::string zmp = dir.read("good.zmp");
    zmp.replace(zmp.find(" 2  3  2  4 "), 12, " 2  300  2  4 ");
    dir.write("good.zmp", zmp);
  }
  // Waits until ".fit" holds `count` records; false after a minute without them.
  bool wait_for_records(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (records(dir.read("run1.fit")).size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  bool bulk_files_left() const {
    return dir.exists("run1.bulkbefore.dna") || dir.exists("run1.bulkafter.dna");
  }
  // Every record of ".fit" has all its rows, and the file ends with a line end.
  void expect_whole_records() const {
    const std::string fit = dir.read("run1.fit");
    EXPECT_TRUE(fit.ends_with("\r\n"));
    for (const auto& [key, rows] : records(fit)) EXPECT_EQ(rows, kRowsPerFitRecord) << key;
  }
};

// A seed-source-1 generation leaves its bulk files on disk until the run's close-down.
std::string with_bulk_files(std::string zmp) {
  zmp.replace(zmp.find(" 2 0 Cross1"), 11, " 2 1 Cross1");
  return zmp;
}

// A fatal error once the result files are open, at start-up or in the middle of the simulation,
// goes to the run log as well as the console and closes down as the error exit does: the
// switched-off files and the bulk files go, the records already made stay.
TEST_F(TallisRunEnds, AFatalErrorGoesToTheRunLogAndClosesDown) {
  example();
  const std::string ges = dir.read("markers.ges");
  dir.write("markers.ges", ges.substr(0, ges.size() / 2));
  Child truncated(dir.path());
  EXPECT_EQ(truncated.wait(), 1);
  const Lines console = truncated.console();
  ASSERT_FALSE(console.empty());
  EXPECT_TRUE(console.back().starts_with("Error reading file 'markers.ges', line ")) << console.back();
  EXPECT_EQ(run_log().back(), console.back());
  // Nothing of the strategy file was read: every switched-off file goes.
  EXPECT_EQ(existing_results(dir), results_but({".var", ".13", ".14", ".15", ".his", ".rog", ".coe", ".pou"}));

  // The crossing block, read again at the start of every run, is removed while the run goes.
  long_example();
  dir.write("good.zmp", with_bulk_files(dir.read("good.zmp")));
  Child removed(dir.path());
  ASSERT_TRUE(wait_for_records(2));
  fs::remove(dir.path() / "cb.pop");
  EXPECT_EQ(removed.wait(), 1);
  const Lines removed_console = removed.console();
  ASSERT_FALSE(removed_console.empty());
  EXPECT_EQ(removed_console.back(), "Population input file does not exist!");
  EXPECT_EQ(run_log().back(), removed_console.back());
  EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));
  EXPECT_FALSE(bulk_files_left());
  EXPECT_GE(records(dir.read("run1.fit")).size(), 2u);
  expect_whole_records();
}

// The bulk files go with the run that made them, also when its last model is skipped: on a G-E
// system of two models with random gene effects, only model 1 has individuals above the
// threshold that strategy 1 sets for the master lists.
TEST_F(TallisRunEnds, BulkFilesGoWhenTheLastModelIsSkipped) {
  example();
  dir.copy("random-models.ges");
  dir.copy("random-models.pop");
  dir.write("Tallis.mio", "random-models.ges\nrandom-models.pop\ngood.zmp\nrun1\n");
  std::string zmp = with_bulk_files(dir.read("good.zmp"));
  zmp.replace(zmp.find(" 1  1 T 0.5"), 11, " 1  1 TV 15.8");
  dir.write("good.zmp", zmp);
  EXPECT_EQ(run().status, 0);
  Lines skipped;
  for (const std::string& line : run_log())
    if (line.find("skipped") != std::string::npos) skipped.push_back(line);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_TRUE(std::regex_search(skipped[0], std::regex("Model +2 +skipped"))) << skipped[0];
  EXPECT_FALSE(records(dir.read("run1.fit")).empty());
  EXPECT_FALSE(bulk_files_left());
}

// A run killed without warning keeps every record that ended before: each record's rows reach
// the files when it ends.
TEST_F(TallisRunEnds, EveryEndedRecordIsOnDisk) {
  long_example();
  Child child(dir.path());
  ASSERT_TRUE(wait_for_records(3));
  child.send(SIGKILL);
  EXPECT_EQ(child.wait(), -SIGKILL);
  EXPECT_GE(records(dir.read("run1.fit")).size(), 3u);
  expect_whole_records();
}

// SIGINT and SIGTERM end the run after the record in progress: its rows are the last of every
// per-record file, the run log and the console say which record that was, and the close-down
// runs as after any error.
TEST_F(TallisRunEnds, SigintAndSigtermEndTheRunAfterTheRecordInProgress) {
  const std::regex said(R"(--Run ended by (SIG\w+) after the record of model (\d+), strategy (\d+), run (\d+), )"
                        R"(cycle (\d+): the rows made so far are kept)");
  for (const auto& [signal, name] : {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(name);
    long_example();
    dir.write("good.zmp", with_bulk_files(dir.read("good.zmp")));
    fs::remove(dir.path() / "run1.fit");  // the records waited for are this run's
    Child child(dir.path());
    ASSERT_TRUE(wait_for_records(2));
    child.send(signal);
    EXPECT_EQ(child.wait(), 1);
    const Lines console = child.console();
    ASSERT_FALSE(console.empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(console.back(), m, said)) << console.back();
    EXPECT_EQ(m[1], name);
    EXPECT_EQ(run_log().back(), console.back());
    const std::string last = row_start(std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]));
    for (const char* file : {"run1.fit", "run1.fre", "run1.fix", "run1.ham"}) {
      const auto kept = records(dir.read(file));
      ASSERT_FALSE(kept.empty()) << file;
      EXPECT_EQ(kept.back().first, last) << file;
    }
    expect_whole_records();
    EXPECT_EQ(dir.read("run1.fit").find("Mean"), std::string::npos);
    EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));
    EXPECT_FALSE(bulk_files_left());
  }
}

// A console that is closed early (the program piped into `head -1`) does not end the run.
TEST_F(TallisRunEnds, AClosedConsoleDoesNotEndTheRun) {
  example();
  const std::string command = "cd '" + dir.path().string() + "' && { '" TALLIS_PROGRAM
                              "' < /dev/null; echo $? > status; } | head -1 > console.out";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("status"), "0\n");
  EXPECT_EQ(crlf_lines(dir.read("console.out")), Lines{" Tallis.mio file read successfully!"});
  const Lines log = run_log();
  EXPECT_NE(std::find(log.begin(), log.end(), " Simulation completed successfully!"), log.end());
  EXPECT_NE(dir.read("run1.fit").find("StandardError"), std::string::npos);
}

// A write that fails (here a file past the size limit, as on a full disk) ends the run with a
// message naming the file, in the middle of the simulation or when the last lines of a file
// reach it at the close.
TEST_F(TallisRunEnds, AWriteThatFailsEndsTheRunNamingTheFile) {
  example();
  // Variance and history output off: ".fit", with its means written last, is the largest file.
  std::string zmp = dir.read("good.zmp");
  zmp.replace(zmp.find(" 0  0  0  1  1  0  1  random"), 28, " 0  0  0  0  1  0  0  random");
  dir.write("good.zmp", zmp);
  ASSERT_EQ(run().status, 0);
  std::map<std::string, std::uintmax_t> sizes;
  for (const std::string& e : testsupport::kResultExtensions)
    if (dir.exists("run1" + e)) sizes[e] = fs::file_size(dir.path() / ("run1" + e));
  const auto largest = std::max_element(sizes.begin(), sizes.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
  ASSERT_EQ(largest->first, ".fit");

  struct Case {
    const char* name;
    rlim_t limit;
    bool completed;  // the simulation ran to its end before the write failed
  };
  for (const Case& c : {Case{"in the middle", 4000, false}, Case{"at the close", rlim_t(largest->second - 1), true}}) {
    SCOPED_TRACE(c.name);
    Child child(dir.path(), c.limit);
    EXPECT_EQ(child.wait(), 1);
    const Lines console = child.console();
    ASSERT_FALSE(console.empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(console.back(), m, std::regex("Error writing file '(run1\\.\\w+)': File too large")))
        << console.back();
    EXPECT_EQ(fs::file_size(dir.path() / m[1].str()), c.limit);
    if (c.completed) EXPECT_EQ(m[1], "run1.fit");
    const Lines log = run_log();
    EXPECT_EQ(log.back(), console.back());
    EXPECT_EQ(std::find(log.begin(), log.end(), " Simulation completed successfully!") != log.end(), c.completed);
    EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe", ".var", ".13", ".14", ".15", ".his"}));
  }
}

// An index outside its table in the middle of the simulation (met here on the console at the end
// of the third cycle) is a fault of the program, not of the inputs, but the run ends as after a
// fatal error: the message is the last line of the run log, the close-down removes the bulk files
// and the switched-off files, the records already made stay, and the exit status is 1.
TEST_F(TallisRunEnds, AnIndexFaultEndsTheRunThroughTheErrorCloseDown) {
  // Meets the fault on the third "EndOfCycle"; the console goes on in `after`, since the stream
  // that passed the fault on stays bad.
  class FaultingConsole : public std::stringbuf {
  public:
    explicit FaultingConsole(std::ostream& after) : after_(after) {}

  protected:
    std::streamsize xsputn(const char* text, std::streamsize n) override {
      if (std::string_view(text, std::size_t(n)).find("EndOfCycle") != std::string_view::npos && ++cycles_ == 3) {
        rt::set_console(&after_);
        brlib::Array1<int> none;
        none(1);
      }
      return std::stringbuf::xsputn(text, n);
    }

  private:
    std::ostream& after_;
    int cycles_ = 0;
  };
  std::ostringstream after;
  FaultingConsole buffer(after);
  std::ostream console(&buffer);
  console.exceptions(std::ios::badbit);  // what the buffer raises reaches the program
  example();
  dir.write("good.zmp", with_bulk_files(dir.read("good.zmp")));
  testsupport::expect_index_faults(1);
  rt::set_console(&console);
  const int status = tallis::TALLIS_MAIN();
  rt::set_console(nullptr);
  EXPECT_EQ(status, 1);
  const std::string message = "--Internal fault of the program: index 1 outside 1..0, and the program stops!";
  EXPECT_EQ(run_log().back(), message);
  EXPECT_EQ(crlf_lines(after.str()).back(), message);
  EXPECT_FALSE(bulk_files_left());
  EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));
  EXPECT_GE(records(dir.read("run1.fit")).size(), 2u);
  expect_whole_records();
  EXPECT_EQ(dir.read("run1.fit").find("Mean"), std::string::npos);
}

}  // namespace
