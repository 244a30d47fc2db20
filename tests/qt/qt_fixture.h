// What the Qt backend's tests share: a form that records its events, the toolkit, and running
// the event loop until something has happened (or a generous limit has passed, which fails).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/qt/forms_qt.h"

namespace vaskor::testing {

// Runs the event loop until done() holds; false when it did not within limitMs.
inline bool Until(const std::function<bool()>& done, int limitMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs action from the event loop as soon as ready() holds, checked every few milliseconds;
// for acting inside a nested loop (a modal dialog, a message box, a menu).
inline void WhenReady(std::function<bool()> ready, std::function<void()> action) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, action] {
    if (!ready()) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start();
}

// The message box that is up now, or nullptr. Boxes are not application modal (the tray icon
// stays live beside them), so they are found among the windows on the screen.
inline QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  }
  return nullptr;
}

// A form whose handlers record what arrived.
class RecordingForm : public forms::Form {
 public:
  RecordingForm(forms::Toolkit& kit, const forms::WindowDesign& design) : Form(kit, design) {}

  struct MouseDown {
    std::string control;
    int button;
    float x, y;
  };
  std::vector<std::string> clicks;
  std::vector<int> closeOrigins;
  std::vector<MouseDown> mouseDowns;
  std::vector<forms::TrayEvent> trays;
  std::vector<std::string> ticks;
  std::vector<std::string> menuChoices;
  int menuOpenings = 0;
  std::function<void()> onMenuOpening;
  bool cancelClose = false;
  std::function<void(const std::string&)> onClick;
  std::function<void(const std::string&)> onTimer;

  qt::QtWindow& Qt() { return static_cast<qt::QtWindow&>(Window()); }

 protected:
  void Form_QueryUnload(bool& cancel, int origin) override {
    closeOrigins.push_back(origin);
    cancel = cancelClose;
  }
  void OnClick(const std::string& control) override {
    clicks.push_back(control);
    if (onClick) onClick(control);
  }
  void OnMouseDown(const std::string& control, int button, float x, float y) override {
    mouseDowns.push_back({control, button, x, y});
  }
  void OnTimer(const std::string& timer) override {
    ticks.push_back(timer);
    if (onTimer) onTimer(timer);
  }
  void OnMenuChosen(const std::string& item) override { menuChoices.push_back(item); }
  void OnTrayEvent(const forms::TrayEvent& event) override { trays.push_back(event); }
  void OnMenuOpening() override {
    ++menuOpenings;
    if (onMenuOpening) onMenuOpening();
  }
};

class QtTest : public ::testing::Test {
 protected:
  ~QtTest() override {
    // Windows deleted later by Qt go now, so that no test sees another's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  int Tpp() const { return kit.TwipsPerPixelX(); }

  qt::QtToolkit kit;
};

}  // namespace vaskor::testing
