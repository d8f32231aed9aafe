#pragma once
// Drives real windows from inside the program's own message loops: steps run one after another
// from a timer, each waiting until its condition holds. A step that never becomes ready ends
// the test program with its name rather than leaving it waiting for ever.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

namespace testsupport {

class UiScript {
public:
  UiScript() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  UiScript& then(std::string what, std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    return *this;
  }
  void start() { timer_.start(10); }
  bool done() const { return steps_.empty(); }

private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void tick() {
    if (steps_.empty()) return;
    if (!steps_.front().ready()) {
      if (++waited_ > 2000) {  // 20 seconds
        std::fprintf(stderr, "UiScript: step never became ready: %s\n", steps_.front().what.c_str());
        std::abort();
      }
      return;
    }
    waited_ = 0;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // An action may open a modal dialog: the later steps keep running from its loop.
    step.act();
    if (steps_.empty()) timer_.stop();
  }
  QTimer timer_;
  std::deque<Step> steps_;
  int waited_ = 0;
};

// The modal dialog in front, as T (nullptr when there is none or it is of another kind).
template <class T>
T* modal() {
  return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Accepts the file dialog in front with these names typed into its name field.
inline void choose_files(QFileDialog* dialog, const QString& typed) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  edit->setText(typed);
  QMetaObject::invokeMethod(dialog, "accept");
}

inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Saves a picture of the window into the build folder.
inline void save_shot(QWidget* w, const std::string& name) {
  w->grab().save(QString::fromStdString(std::string(BRINDLE_SHOTS_DIR) + "/" + name));
}

}  // namespace testsupport
