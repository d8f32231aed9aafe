#pragma once
// The progress log: every line the engine shows while it runs a batch comes from the numbered
// message catalogue through ENGINE_LOG, and goes to a progress sink: the progress window of
// the windowed engine, or a headless sink that keeps the text.

#include <string>
#include <string_view>

namespace engine {

// What ENGINE_OPENPROGRESS asks of the window that shows the log.
struct ProgressWindowSettings {
  std::string_view Title = "Processing *.BDL files";
  int Width = 800;
  int Height = 600;
  int WindowFlags = 129;
  int EditorKind = 3;
  int EditorFlags = 804;
  std::string_view SaveFilter = "BRINDLE processing file (*.bpf) |*.bpf|";
};

// Where the log goes. The window implementation lives with the windowed engine.
class ProgressSink {
public:
  virtual ~ProgressSink() = default;
  // A new progress window with an empty editor (one per batch run).
  virtual void open(const ProgressWindowSettings& settings) = 0;
  // Appends text (it carries its own CR LF line ends) at the end of the editor text, shows the
  // end and repaints at once.
  virtual void append(std::string_view text) = 0;
  // Waits for the user's close request, ignoring every other message, then closes the window.
  virtual void wait_close() = 0;
};

// Keeps the whole log as text; closing returns at once. The sink used when none is set.
class MemoryProgressSink : public ProgressSink {
public:
  void open(const ProgressWindowSettings&) override { text_.clear(); ++opened_; }
  void append(std::string_view text) override { text_ += text; }
  void wait_close() override { ++closed_; }

  const std::string& text() const { return text_; }
  int times_opened() const { return opened_; }
  int times_closed() const { return closed_; }

private:
  std::string text_;
  int opened_ = 0;
  int closed_ = 0;
};

// The sink that the log writes to from now on (nullptr: back to the built-in memory sink). The
// caller keeps the sink alive while it is set.
void set_progress_sink(ProgressSink* sink);
ProgressSink& progress_sink();

// Opens the progress window and logs "Processing...".
void ENGINE_OPENPROGRESS();

// Appends catalogue entry `code`, with the item number where the entry takes one.
void ENGINE_LOG(int code, int item = 0);

// The text that ENGINE_LOG appends for code and item (the job table supplies codes 2 and 4).
std::string engine_log_text(int code, int item = 0);

// A fatal error of the model library inside a job: a line end, the library's message on a
// line of its own and the processing-error line.
void log_library_error(std::string_view message);

}  // namespace engine
