/*
 * Reads a replay script once, in the constructor, into a queue of steps and two queues of selector
 * answers, then hands them out as the user's input while every real window call goes on to the
 * inner kit. Message steps come back from wait_message and poll_message in script order. Action
 * steps, which are typed text and the caller's commands, run inside that same call before the next
 * message is returned, so they take effect where the program next asks for input. File and
 * directory answers are taken from their own queues as selectors open, whatever the message steps
 * are doing.
 */
#include "winkit/ReplayKit.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "runtime/Console.h"
#include "runtime/Stop.h"

namespace winkit {

namespace {

// "\n" is a field's line end, "\0" the NUL of a multiple selection, "\\" a backslash.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before any other character, is copied as it is: a\tb stays
    // unchanged, while a\nb becomes a, CR, LF, b.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[i + 1];
      if (c == 'n' || c == '0' || c == '\\') {
        // The NUL needs std::string(1, '\0'), because the literal "\0" would append nothing.
        out += c == 'n' ? "\r\n" : c == '0' ? std::string(1, '\0') : "\\";
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

ReplayKit::ReplayKit(Kit& inner, const std::string& script_path, std::map<std::string, Command> commands)
    : inner_(inner), path_(script_path) {
  // Binary mode keeps each CR, so the line below can strip the CR of a CR LF line end itself.
  std::ifstream in(script_path, std::ios::binary);
  if (!in) rt::stop("Cannot open the replay script " + script_path);
  std::string line;
  // Every line is counted, skipped ones included, so an error names the line as the script's
  // author sees it.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::size_t word_end = line.find_first_of(" \t", start);
    const std::string word = line.substr(start, word_end - start);
    // Only the one blank after the word is dropped, so a type text or a selector answer keeps any
    // further leading blanks; number_in skips them on its own.
    const std::size_t rest_at = word_end == std::string::npos ? line.size() : word_end + 1;
    const std::string rest = line.substr(rest_at);
    auto fail = [&](const std::string& what) {
      rt::stop(script_path + " line " + std::to_string(number) + ": " + what);
    };
    // A number at the start of `s`; `text` (when asked for) gets what follows its blank.
    auto number_in = [&](const std::string& s, std::string* text = nullptr) {
      const char* end = s.data() + s.size();
      // For a blank string, find_first_not_of gives npos, and min turns that into the end, so
      // from_chars sees nothing and fails.
      const char* begin = s.data() + std::min(s.size(), s.find_first_not_of(" \t"));
      int value = 0;
      const auto [ptr, ec] = std::from_chars(begin, end, value);
      const std::string after(ptr, end);
      const bool blank = after.find_first_not_of(" \t") == std::string::npos;
      // With text wanted, the number must end the string or be followed by a blank; otherwise only
      // blanks may follow it. "5 hi" gives 5 and the text "hi", but "5x" fails.
      if (ec != std::errc() || (text ? !after.empty() && after[0] != ' ' && after[0] != '\t' : !blank))
        fail("'" + word + "' needs a number");
      // Only the single separating blank is removed, so "5  a" gives the text " a".
      if (text) *text = after.empty() ? after : after.substr(1);
      return value;
    };
    if (word == "button") {
      // The button id goes in the third member and the field id in the fourth, the same places
      // QtKit fills when it posts these messages.
      steps_.push_back({Message{MessageKind::PushButton, 0, number_in(rest)}, {}});
    } else if (word == "changed") {
      steps_.push_back({Message{MessageKind::FieldChanged, 0, 0, number_in(rest)}, {}});
    } else if (word == "close") {
      const bool root = rest.find_first_not_of(" \t") == std::string::npos;
      // A bare "close" is a request for window 0.
      steps_.push_back({Message{MessageKind::CloseRequest, root ? 0 : number_in(rest)}, {}});
    } else if (word == "none") {
      steps_.push_back({Message{MessageKind::None}, {}});
    } else if (word == "type") {
      std::string text;
      const int field = number_in(rest, &text);
      steps_.push_back(
          {std::nullopt, [this, field, typed = unescape(text)] { inner_.set_field_text(field, typed); }});
    } else if (word == "file" || word == "directory") {
      auto& answers = word == "file" ? files_ : dirs_;
      // An empty rest, either "file" alone or "file" with one trailing blank, records a selector
      // the user did not confirm.
      answers.push_back(rest.empty() ? std::nullopt : std::optional<std::string>(unescape(rest)));
    } else if (auto command = commands.find(word); command != commands.end()) {
      // The command gets its rest raw, without unescaping.
      steps_.push_back({std::nullopt, [run = command->second, rest] { run(rest); }});
    } else {
      fail("unknown step '" + word + "'");
    }
  }
}

// Runs action steps until it reaches a message step and returns that message; `who` names the
// caller in the message given if the script runs out.
Message ReplayKit::next(const char* who) {
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.action) {
      step.action();
      continue;
    }
    return *step.message;
  }
  rt::stop("The replay script " + path_ + " ran out at " + who);
}

Message ReplayKit::wait_message() {
  const Message m = next("a wait for a message");
  // "none" is only meaningful for a poll; a wait has to return a real message.
  if (m.kind == MessageKind::None)
    rt::stop("The replay script " + path_ + " has 'none' where the program waits");
  return m;
}

// The wait time is ignored and no time passes; the next step is returned at once.
Message ReplayKit::poll_message(int) { return next("a poll for a message"); }

void ReplayKit::message_box(const std::string& text, const std::string& title) {
  rt::console_line("box " + title + ": " + text);
}

std::optional<std::string> ReplayKit::answer(std::deque<std::optional<std::string>>& answers,
                                             const std::string& title) {
  if (answers.empty()) rt::stop("The replay script " + path_ + " has no answer for the selector " + title);
  std::optional<std::string> chosen = std::move(answers.front());
  answers.pop_front();
  return chosen;
}

std::optional<std::string> ReplayKit::select_file(const std::string&, int, const std::string&,
                                                  const std::string& title) {
  return answer(files_, title);
}

std::optional<std::string> ReplayKit::select_directory(int flags, const std::string& title) {
  std::optional<std::string> chosen = answer(dirs_, title);
  // The directory is changed through the inner kit, the same as QtKit does when the user picks a
  // folder with this flag.
  if (chosen && (flags & kDirectoryMakeCurrent)) inner_.change_directory(*chosen);
  return chosen;
}

}  // namespace winkit
