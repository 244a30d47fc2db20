// X11 taskbar and pager states (see x11_taskbar_qt.h).
#include "platform/qt/x11_taskbar_qt.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vaskor::qt {
namespace {

// X11: taskbars and pagers leave out a window whose _NET_WM_STATE holds SKIP_TASKBAR and
// SKIP_PAGER; a tool window transient for Qt's hidden group leader is listed all the same by
// some, left out by others (a utility window, or one transient for another, counts as a part
// of its main window). Qt has no call for these, so they go onto the window through Qt's own
// connection. libxcb's functions are taken from the copy Qt's X11 platform has loaded: on any
// other platform there is nothing to do, and the program needs no X11 library of its own.
class X11Taskbar {
 public:
  static X11Taskbar& Get() {
    static X11Taskbar x11;
    return x11;
  }
  bool ok() const { return m_ok; }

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
    Replace(window, m_state, states);
  }

  void SetNormalType(xcb_window_t window) {
    const std::vector<xcb_atom_t> normal{m_normalType};
    if (Atoms(window, m_type) == normal) return;
    Replace(window, m_type, normal);
  }

  // A window manager follows the property's changes on a mapped window.
  void DropTransientFor(xcb_window_t window) {
    m_deleteProperty(m_connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    m_flush(m_connection);
  }

 private:
  X11Taskbar() {
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = native ? native->connection() : nullptr;
    if (!m_connection) return;
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    m_internAtom = reinterpret_cast<decltype(m_internAtom)>(dlsym(lib, "xcb_intern_atom"));
    m_internAtomReply =
        reinterpret_cast<decltype(m_internAtomReply)>(dlsym(lib, "xcb_intern_atom_reply"));
    m_getProperty = reinterpret_cast<decltype(m_getProperty)>(dlsym(lib, "xcb_get_property"));
    m_getPropertyReply =
        reinterpret_cast<decltype(m_getPropertyReply)>(dlsym(lib, "xcb_get_property_reply"));
    m_value = reinterpret_cast<decltype(m_value)>(dlsym(lib, "xcb_get_property_value"));
    m_valueLength =
        reinterpret_cast<decltype(m_valueLength)>(dlsym(lib, "xcb_get_property_value_length"));
    m_changeProperty =
        reinterpret_cast<decltype(m_changeProperty)>(dlsym(lib, "xcb_change_property"));
    m_deleteProperty =
        reinterpret_cast<decltype(m_deleteProperty)>(dlsym(lib, "xcb_delete_property"));
    m_flush = reinterpret_cast<decltype(m_flush)>(dlsym(lib, "xcb_flush"));
    if (!m_internAtom || !m_internAtomReply || !m_getProperty || !m_getPropertyReply || !m_value ||
        !m_valueLength || !m_changeProperty || !m_deleteProperty || !m_flush)
      return;
    m_state = Atom("_NET_WM_STATE");
    m_skip[0] = Atom("_NET_WM_STATE_SKIP_TASKBAR");
    m_skip[1] = Atom("_NET_WM_STATE_SKIP_PAGER");
    m_type = Atom("_NET_WM_WINDOW_TYPE");
    m_normalType = Atom("_NET_WM_WINDOW_TYPE_NORMAL");
    m_ok = m_state && m_skip[0] && m_skip[1] && m_type && m_normalType;
  }

  xcb_atom_t Atom(const char* name) {
    const auto cookie =
        m_internAtom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = m_internAtomReply(m_connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  std::vector<xcb_atom_t> Atoms(xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    const auto cookie = m_getProperty(m_connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = m_getPropertyReply(m_connection, cookie, nullptr)) {
      if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(m_value(reply));
        atoms.assign(values, values + m_valueLength(reply) / 4);
      }
      std::free(reply);
    }
    return atoms;
  }

  void Replace(xcb_window_t window, xcb_atom_t property, const std::vector<xcb_atom_t>& atoms) {
    m_changeProperty(m_connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                     static_cast<std::uint32_t>(atoms.size()), atoms.data());
    m_flush(m_connection);
  }

  bool m_ok = false;
  xcb_connection_t* m_connection = nullptr;
  decltype(&xcb_intern_atom) m_internAtom = nullptr;
  decltype(&xcb_intern_atom_reply) m_internAtomReply = nullptr;
  decltype(&xcb_get_property) m_getProperty = nullptr;
  decltype(&xcb_get_property_reply) m_getPropertyReply = nullptr;
  decltype(&xcb_get_property_value) m_value = nullptr;
  decltype(&xcb_get_property_value_length) m_valueLength = nullptr;
  decltype(&xcb_change_property) m_changeProperty = nullptr;
  decltype(&xcb_delete_property) m_deleteProperty = nullptr;
  decltype(&xcb_flush) m_flush = nullptr;
  xcb_atom_t m_state = XCB_ATOM_NONE;
  xcb_atom_t m_skip[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
  xcb_atom_t m_type = XCB_ATOM_NONE;
  xcb_atom_t m_normalType = XCB_ATOM_NONE;
};

xcb_window_t WindowOf(QWidget* widget) { return static_cast<xcb_window_t>(widget->winId()); }

}  // namespace

void SkipTaskbarOnX11(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (x11.ok()) x11.SetSkip(WindowOf(widget), true);
}

void ListToolWindowOnX11BeforeMap(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (!x11.ok()) return;
  x11.SetSkip(WindowOf(widget), false);
  x11.SetNormalType(WindowOf(widget));
}

void ListToolWindowOnX11AfterMap(QWidget* widget) {
  X11Taskbar& x11 = X11Taskbar::Get();
  if (x11.ok()) x11.DropTransientFor(WindowOf(widget));
}

}  // namespace vaskor::qt
