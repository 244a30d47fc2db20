// The parts of a Qt window that its files share: what the window keeps of each control and
// timer, the top-level widget, the filter that takes the controls' mouse events, and the
// makers of the control kinds (controls_qt.cpp).
#pragma once

#include <QButtonGroup>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>

#include "platform/forms.h"
#include "platform/qt/forms_qt.h"
#include "platform/qt/surface_qt.h"

namespace vaskor::qt {

struct ControlEntry {
  const forms::ControlDesign* design = nullptr;
  QPointer<QWidget> widget;
  QPointer<QtSurface> surface;
  bool wasChecked = false;  // an option button's state when the press began
};

struct TimerEntry {
  const forms::TimerDesign* design = nullptr;
  QTimer* timer = nullptr;
  bool enabled = false;
};

// The top-level widget of a window: its close, keys, mouse, showing and framing go to the
// window.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(QtWindow* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QtWindow* m_owner;
};

// Receives the controls' mouse events for their window; also the context of every connection
// the window makes, so that deleting it disconnects them all.
class Receiver : public QObject {
 public:
  explicit Receiver(QtWindow* owner) : m_owner(owner) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QtWindow* m_owner;
};

// What a control's maker is given.
struct MakeContext {
  QtWindow& window;
  QObject* receiver;  // context of the connections and the mouse filter
  QWidget* parent;
  const forms::ControlDesign& design;
  QRect rect;  // the design's rectangle in pixels of the parent
  int twipsPerPixel;
  ControlEntry& entry;
  std::map<std::string, QButtonGroup*>& groups;  // one exclusive group per container
};

// Makes the widget of the design's kind, placed and parented; its common properties (name,
// font, colours, enabled) are set by the caller.
QWidget* MakeControlWidget(const MakeContext& context);
// The list box's widget (list_qt.cpp).
QWidget* MakeListBox(const MakeContext& context);

}  // namespace vaskor::qt
