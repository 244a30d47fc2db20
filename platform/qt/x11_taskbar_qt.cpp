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
// SKIP_PAGER; a tool window transient for Qt's hidden group leader is listed all the same.
// Qt has no call for these states, so they go onto the window through Qt's own connection
// just before it is mapped (the window manager reads them then, and Qt keeps states it
// finds). libxcb's functions are taken from the copy Qt's X11 platform has loaded: on any
// other platform there is nothing to do, and the program needs no X11 library of its own.
class X11TaskbarSkip {
 public:
  static void Apply(QWidget* widget) {
    static X11TaskbarSkip x11;
    if (x11.m_ok) x11.Set(static_cast<xcb_window_t>(widget->winId()));
  }

 private:
  X11TaskbarSkip() {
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
    m_flush = reinterpret_cast<decltype(m_flush)>(dlsym(lib, "xcb_flush"));
    if (!m_internAtom || !m_internAtomReply || !m_getProperty || !m_getPropertyReply || !m_value ||
        !m_valueLength || !m_changeProperty || !m_flush)
      return;
    m_state = Atom("_NET_WM_STATE");
    m_skip[0] = Atom("_NET_WM_STATE_SKIP_TASKBAR");
    m_skip[1] = Atom("_NET_WM_STATE_SKIP_PAGER");
    m_ok = m_state && m_skip[0] && m_skip[1];
  }

  xcb_atom_t Atom(const char* name) {
    const auto cookie =
        m_internAtom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = m_internAtomReply(m_connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  void Set(xcb_window_t window) {
    std::vector<xcb_atom_t> states;
    const auto cookie = m_getProperty(m_connection, 0, window, m_state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = m_getPropertyReply(m_connection, cookie, nullptr)) {
      if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(m_value(reply));
        states.assign(atoms, atoms + m_valueLength(reply) / 4);
      }
      std::free(reply);
    }
    bool changed = false;
    for (xcb_atom_t skip : m_skip) {
      if (std::find(states.begin(), states.end(), skip) != states.end()) continue;
      states.push_back(skip);
      changed = true;
    }
    if (!changed) return;
    m_changeProperty(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                     static_cast<std::uint32_t>(states.size()), states.data());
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
  decltype(&xcb_flush) m_flush = nullptr;
  xcb_atom_t m_state = XCB_ATOM_NONE;
  xcb_atom_t m_skip[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
};

}  // namespace

void SkipTaskbarOnX11(QWidget* widget) { X11TaskbarSkip::Apply(widget); }

}  // namespace vaskor::qt
