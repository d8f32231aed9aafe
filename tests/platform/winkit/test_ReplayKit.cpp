// The script-driven kit: each step of its file becomes the message, typing or selector answer it
// names, on top of another kit; a bad line or a script that runs out ends with a message.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/Console.h"
#include "runtime/Stop.h"
#include "winkit/FakeKit.h"
#include "winkit/ReplayKit.h"

namespace {

using namespace winkit;

// Dialog 10 holds a single multi-line field, 9, which the type step writes into. The table is
// built once and shared by every fake kit.
ResourceTable one_dialog() {
  static const std::vector<DialogResource> dialogs = [] {
    FieldResource list;
    list.id = 9;
    list.kind = FieldKind::MultiLineEdit;
    return std::vector<DialogResource>{{10, "Dialog", 100, 100, {list}}};
  }();
  return {dialogs, {}};
}

class ReplayKitTest : public ::testing::Test {
protected:
  // The replay kit on the script, over the fake kit with dialog 10 loaded.
  ReplayKit& replay(const std::string& script, std::map<std::string, ReplayKit::Command> commands = {}) {
    // Each call writes a new script and replaces the previous replay kit. Loading dialog 10
    // through the replay kit reaches the fake, where the tests read typed text.
    dir.write("script.txt", script);
    kit_ = std::make_unique<ReplayKit>(fake, "script.txt", std::move(commands));
    kit_->load_dialog(10);
    return *kit_;
  }
  // The message of the rt::Fatal the call ends with.
  template <class F>
  std::string fatal(F call) {
    try {
      call();
    } catch (const rt::Fatal& e) {
      return e.what();
    }
    return "no error";
  }

  testsupport::TempDir dir;
  FakeKit fake{one_dialog()};
  std::unique_ptr<ReplayKit> kit_;
};

TEST_F(ReplayKitTest, EachStepBecomesItsMessageTypingOrAnswerInOrder) {
  std::vector<std::string> ran;
  ReplayKit& kit = replay(
      "# a comment, then a blank line\r\n\r\n"
      "button 1083\r\n"
      "changed 1006\n"
      "type 9 a.bdl\\nb\\\\c.bdl\n"
      "mark here\n"
      "none\n"
      "close\n"
      "close 4\n"
      "file example.wbl\n"
      "file\n"
      "file /data\\0one.bdl\\0two.bdl\n"
      "directory /tmp\n",
      {{"mark", [&](const std::string& rest) { ran.push_back(rest); }}});
  Message m = kit.wait_message();
  EXPECT_EQ(m.kind, MessageKind::PushButton);
  EXPECT_EQ(m.value1, 1083);
  m = kit.poll_message(50);
  EXPECT_EQ(m.kind, MessageKind::FieldChanged);
  EXPECT_EQ(m.value2, 1006);
  // The mark command runs only when the poll after it is asked for. That poll then returns None
  // from the none step.
  EXPECT_TRUE(ran.empty());  // a command runs in its place, when the next message is asked for
  EXPECT_EQ(kit.poll_message(50).kind, MessageKind::None);
  EXPECT_EQ(fake.text_of(10, 9), "a.bdl\r\nb\\c.bdl");
  EXPECT_EQ(ran, std::vector<std::string>{"here"});
  m = kit.wait_message();
  EXPECT_EQ(m.kind, MessageKind::CloseRequest);
  // A close step without a number asks to close window 0.
  EXPECT_EQ(m.window, 0);
  EXPECT_EQ(kit.wait_message().window, 4);

  EXPECT_EQ(kit.select_file("", 0, "", "Load"), "example.wbl");
  EXPECT_EQ(kit.select_file("", 0, "", "Load"), std::nullopt);
  // The explicit length of 21 keeps the embedded NULs, which would otherwise end the string
  // literal early.
  EXPECT_EQ(kit.select_file("", 0, "", "Load"), std::string("/data\0one.bdl\0two.bdl", 21));
  EXPECT_FALSE(kit.done());
  EXPECT_EQ(kit.select_directory(kDirectoryMakeCurrent, "Folder"), "/tmp");
  // With the make-current flag, the chosen folder is passed on to the fake kit, which records a
  // chdir event.
  EXPECT_EQ(fake.events().back(), "chdir /tmp");  // the folder becomes current through the kit
  EXPECT_TRUE(kit.done());
}

TEST_F(ReplayKitTest, MessageBoxesBecomeConsoleLines) {
  ReplayKit& kit = replay("");
  std::ostringstream console;
  rt::set_console(&console);
  kit.message_box("Cannot open file", "BRINDLE Batch File Error");
  rt::set_console(nullptr);
  // The box becomes one console line of the form "box title: text" ending in CR LF; the fake kit
  // shows no box.
  EXPECT_EQ(console.str(), "box BRINDLE Batch File Error: Cannot open file\r\n");
  EXPECT_TRUE(fake.boxes().empty());
}

TEST_F(ReplayKitTest, BadLinesAndAScriptThatRunsOutEndWithAMessage) {
  EXPECT_EQ(fatal([&] { replay("button 1\nbutton\n"); }), "script.txt line 2: 'button' needs a number");
  EXPECT_EQ(fatal([&] { replay("changed 10x\n"); }), "script.txt line 1: 'changed' needs a number");
  EXPECT_EQ(fatal([&] { replay("type x text\n"); }), "script.txt line 1: 'type' needs a number");
  EXPECT_EQ(fatal([&] { replay("\npress 1\n"); }), "script.txt line 2: unknown step 'press'");
  // A missing script fails at construction, before any step is read.
  EXPECT_EQ(fatal([&] { ReplayKit(fake, "missing.txt"); }), "Cannot open the replay script missing.txt");

  ReplayKit& kit = replay("none\n");
  // A none step answers a poll but not a wait. After it, the poll finds the script empty, and the
  // selector finds no file step naming its title.
  EXPECT_EQ(fatal([&] { kit.wait_message(); }),
            "The replay script script.txt has 'none' where the program waits");
  EXPECT_EQ(fatal([&] { kit.poll_message(0); }),
            "The replay script script.txt ran out at a poll for a message");
  EXPECT_EQ(fatal([&] { kit.select_file("", 0, "", "Load"); }),
            "The replay script script.txt has no answer for the selector Load");
}

}  // namespace
