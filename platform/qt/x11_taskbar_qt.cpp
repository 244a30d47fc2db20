// X11 taskbar and pager states (see x11_taskbar_qt.h).
#include "platform/qt/x11_taskbar_qt.h"

#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/x11_properties_qt.h"

namespace vaskor::qt {
namespace {

// X11: taskbars and pagers leave out a window whose _NET_WM_STATE holds SKIP_TASKBAR and
// SKIP_PAGER; a tool window transient for Qt's hidden group leader is listed all the same by
// some, left out by others (a utility window, or one transient for another, counts as a part
// of its main window). Qt has no call for these; they are written through x11_properties_qt.h.
class X11Taskbar {
 public:
  static X11Taskbar& Get() {
    static X11Taskbar x11;
    return x11;
  }
  bool ok() const { return m_properties != nullptr; }

  // The window manager reads the states when the window is mapped; Qt keeps states it finds.
  void SetSkip(xcb_window_t window, bool skip) {
    std::vector<xcb_atom_t> states = Atoms(window, m_state);
    const auto before = states.size();
    for (xcb_atom_t s : m_skip) {
      const bool has = std::find(states.begin(), states.end(), s) != states.end();
      if (skip && !has) states.push_back(s);
      if (!skip) states.erase(std::remove(states.begin(), states.end(), s), states.end());
    }
    if (states.size() == before) return;
    m_properties->Replace32(window, m_state, XCB_ATOM_ATOM, states);
  }

  void SetNormalType(xcb_window_t window) {
    const std::vector<xcb_atom_t> normal{m_normalType};
    if (Atoms(window, m_type) == normal) return;
    m_properties->Replace32(window, m_type, XCB_ATOM_ATOM, normal);
  }

  // A window manager follows the property's changes on a mapped window.
  void DropTransientFor(xcb_window_t window) {
    m_properties->Delete(window, XCB_ATOM_WM_TRANSIENT_FOR);
  }

 private:
  X11Taskbar() {
    X11Properties* properties = X11Properties::Get();
    if (!properties) return;
    m_state = properties->Atom("_NET_WM_STATE");
    m_skip[0] = properties->Atom("_NET_WM_STATE_SKIP_TASKBAR");
    m_skip[1] = properties->Atom("_NET_WM_STATE_SKIP_PAGER");
    m_type = properties->Atom("_NET_WM_WINDOW_TYPE");
    m_normalType = properties->Atom("_NET_WM_WINDOW_TYPE_NORMAL");
    if (m_state && m_skip[0] && m_skip[1] && m_type && m_normalType) m_properties = properties;
  }

  std::vector<xcb_atom_t> Atoms(xcb_window_t window, xcb_atom_t property) {
    return m_properties->Read32(window, property, XCB_ATOM_ATOM, 1024)
        .value_or(std::vector<xcb_atom_t>{});
  }

  X11Properties* m_properties = nullptr;  // null when the states cannot be written
  xcb_atom_t m_state = XCB_ATOM_NONE;
  xcb_atom_t m_skip[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
  xcb_atom_t m_type = XCB_ATOM_NONE;
  xcb_atom_t m_normalType = XCB_ATOM_NONE;
};

}  // namespace

// QUIRK(x11-wm): some taskbars (tint2, openbox's client list) list a Qt::Tool window transient
// for Qt's hidden group leader; the state that every one reads keeps it out.
void SkipTaskbarOnX11(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (x11.ok()) x11.SetSkip(X11WindowOf(widget), true);
}

// QUIRK(qt6.4): Qt maps a Qt::Tool window (mapping_qt.cpp) as a utility window transient for
// its hidden group leader, which taskbars leave out; such a window is listed as an ordinary one.
void ListToolWindowOnX11BeforeMap(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (!x11.ok()) return;
  x11.SetSkip(X11WindowOf(widget), false);
  x11.SetNormalType(X11WindowOf(widget));
}

void ListToolWindowOnX11AfterMap(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (x11.ok()) x11.DropTransientFor(X11WindowOf(widget));
}

}  // namespace vaskor::qt
