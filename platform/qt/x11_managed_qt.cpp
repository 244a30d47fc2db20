// The window manager's WM_STATE of a window (see x11_managed_qt.h). An unmapped window is not
// always lost: the window manager unmaps the windows of the desktops not shown, and those it
// iconifies, while it still manages them; one it does not manage has no state, or a withdrawn
// one. libxcb is taken from the copy that Qt's X11 platform has loaded, as for the taskbar
// states (x11_taskbar_qt.cpp).
#include "platform/qt/x11_managed_qt.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vaskor::qt {
namespace {

constexpr std::uint32_t kWithdrawnState = 0;

class X11WmState {
 public:
  static X11WmState& Get() {
    static X11WmState x11;
    return x11;
  }

  std::optional<bool> Managed(xcb_window_t window) const {
    if (!m_ok) return std::nullopt;
    const auto cookie = m_getProperty(m_connection, 0, window, m_wmState, m_wmState, 0, 2);
    xcb_get_property_reply_t* reply = m_getPropertyReply(m_connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    bool managed = false;
    if (reply->format == 32 && reply->type == m_wmState && m_valueLength(reply) >= 4) {
      std::uint32_t state = 0;
      std::memcpy(&state, m_value(reply), sizeof state);
      managed = state != kWithdrawnState;
    }
    std::free(reply);
    return managed;
  }

 private:
  X11WmState() {
    auto* native =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = native ? native->connection() : nullptr;
    if (!m_connection) return;
    void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    auto internAtom = reinterpret_cast<decltype(&xcb_intern_atom)>(dlsym(lib, "xcb_intern_atom"));
    auto internAtomReply =
        reinterpret_cast<decltype(&xcb_intern_atom_reply)>(dlsym(lib, "xcb_intern_atom_reply"));
    m_getProperty = reinterpret_cast<decltype(m_getProperty)>(dlsym(lib, "xcb_get_property"));
    m_getPropertyReply =
        reinterpret_cast<decltype(m_getPropertyReply)>(dlsym(lib, "xcb_get_property_reply"));
    m_value = reinterpret_cast<decltype(m_value)>(dlsym(lib, "xcb_get_property_value"));
    m_valueLength =
        reinterpret_cast<decltype(m_valueLength)>(dlsym(lib, "xcb_get_property_value_length"));
    if (!internAtom || !internAtomReply || !m_getProperty || !m_getPropertyReply || !m_value ||
        !m_valueLength)
      return;
    const char name[] = "WM_STATE";
    const auto cookie = internAtom(m_connection, 0, sizeof name - 1, name);
    if (xcb_intern_atom_reply_t* reply = internAtomReply(m_connection, cookie, nullptr)) {
      m_wmState = reply->atom;
      std::free(reply);
    }
    m_ok = m_wmState != XCB_ATOM_NONE;
  }

  bool m_ok = false;
  xcb_connection_t* m_connection = nullptr;
  decltype(&xcb_get_property) m_getProperty = nullptr;
  decltype(&xcb_get_property_reply) m_getPropertyReply = nullptr;
  decltype(&xcb_get_property_value) m_value = nullptr;
  decltype(&xcb_get_property_value_length) m_valueLength = nullptr;
  xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

}  // namespace

std::optional<bool> ManagedOnX11(QWidget* widget) {
  if (!widget || !widget->windowHandle()) return std::nullopt;
  return X11WmState::Get().Managed(static_cast<xcb_window_t>(widget->winId()));
}

}  // namespace vaskor::qt
