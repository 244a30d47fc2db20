// X11 window properties read, written and taken away (see x11_properties_qt.h). Qt has no call
// for the properties the window manager, taskbars and pagers read, so they go through Qt's own
// connection. libxcb's functions are taken from the copy Qt's X11 platform has loaded: on any
// other platform there is nothing to do, and the program needs no X11 library of its own.
#include "platform/qt/x11_properties_qt.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace vaskor::qt {

// Loads the libxcb entry points on the first call and hands out one shared object, or null. That
// outcome is kept for the life of the process, failure included, so the first call must come after
// the application object exists. Queries (Atom, Read32, RootWidth) send a request and block until
// its reply arrives, while writes have no reply to wait for and end in a flush instead. The
// methods call the loaded pointers unchecked, which holds because Get gives out the object only
// when Load found them all.
X11Properties* X11Properties::Get() {
  static X11Properties* const x11 = [] {
    static X11Properties loaded;
    return loaded.Load() ? &loaded : nullptr;
  }();
  return x11;
}

bool X11Properties::Load() {
  // The interface is null on a platform other than X11. The connection stays Qt's, so it is never
  // closed here.
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  m_connection = native ? native->connection() : nullptr;
  if (!m_connection) return false;
  // RTLD_NOLOAD gives a handle only to a library already in the process. The handle is not closed,
  // which keeps the function pointers valid.
  void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return false;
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
  m_configure = reinterpret_cast<decltype(m_configure)>(dlsym(lib, "xcb_configure_window"));
  m_getGeometry = reinterpret_cast<decltype(m_getGeometry)>(dlsym(lib, "xcb_get_geometry"));
  m_getGeometryReply =
      reinterpret_cast<decltype(m_getGeometryReply)>(dlsym(lib, "xcb_get_geometry_reply"));
  m_getSetup = reinterpret_cast<decltype(m_getSetup)>(dlsym(lib, "xcb_get_setup"));
  m_roots = reinterpret_cast<decltype(m_roots)>(dlsym(lib, "xcb_setup_roots_iterator"));
  return m_internAtom && m_internAtomReply && m_getProperty && m_getPropertyReply && m_value &&
         m_valueLength && m_changeProperty && m_deleteProperty && m_flush && m_configure &&
         m_getGeometry && m_getGeometryReply && m_getSetup && m_roots;
}

xcb_atom_t X11Properties::Atom(const char* name) {
  // The 0 (only_if_exists) has the server create a name it does not know yet. The length leaves
  // out the terminating null: 8 for "WM_STATE".
  const auto cookie =
      m_internAtom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = m_internAtomReply(m_connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  // xcb replies are malloc'd and belong to the caller; free accepts the null of a failed request.
  std::free(reply);
  return atom;
}

std::optional<std::vector<std::uint32_t>> X11Properties::Read32(xcb_window_t window,
                                                                xcb_atom_t property,
                                                                xcb_atom_t type,
                                                                std::uint32_t maxItems) {
  // The length is counted in 32-bit units, so maxItems passes unscaled: 2 asks for at most 8
  // bytes. The first 0 keeps the property after reading.
  const auto cookie = m_getProperty(m_connection, 0, window, property, type, 0, maxItems);
  xcb_get_property_reply_t* reply = m_getPropertyReply(m_connection, cookie, nullptr);
  if (!reply) return std::nullopt;
  std::vector<std::uint32_t> items;
  // A missing property still gets a reply, with format 0 and no type, and so ends as an empty list
  // rather than nullopt.
  if (reply->format == 32 && reply->type == type) {
    // The length is in bytes: 8 bytes make 2 items.
    items.resize(static_cast<std::size_t>(m_valueLength(reply)) / sizeof(std::uint32_t));
    if (!items.empty())
      std::memcpy(items.data(), m_value(reply), items.size() * sizeof(std::uint32_t));
  }
  std::free(reply);
  return items;
}

void X11Properties::Replace32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                              const std::vector<std::uint32_t>& items) {
  // The count is of 32-bit items, not bytes. An empty list leaves the property present with no
  // items, unlike Delete.
  m_changeProperty(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                   static_cast<std::uint32_t>(items.size()), items.data());
  m_flush(m_connection);
}

void X11Properties::Delete(xcb_window_t window, xcb_atom_t property) {
  m_deleteProperty(m_connection, window, property);
  m_flush(m_connection);
}

void X11Properties::PlaceInDevicePixels(xcb_window_t window, int x, int y, int width, int height) {
  // WM_NORMAL_HINTS (ICCCM 4.1.2.3): flags, x, y, width, height, min, max, increments,
  // aspects, base size, gravity; program-specified position, size, minimum and maximum.
  constexpr std::uint32_t kPPosition = 4, kPSize = 8, kPMinSize = 16, kPMaxSize = 32;
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  // The hints go before the resize, so a window manager that applies size limits already has the
  // new ones. Minimum and maximum are both w by h, which fixes the size; the last nine fields have
  // no flag set and are ignored. A negative x or y keeps its bit pattern through the cast.
  Replace32(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
            {kPPosition | kPSize | kPMinSize | kPMaxSize, static_cast<std::uint32_t>(x),
             static_cast<std::uint32_t>(y), w, h, w, h, w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // The values must follow the order of the mask bits, lowest first: x, y, width, height.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w,
                                  h};
  m_configure(m_connection, window,
              XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                  XCB_CONFIG_WINDOW_HEIGHT,
              values);
  m_flush(m_connection);
}

int X11Properties::RootWidth() {
  const xcb_screen_t* screen = m_roots(m_getSetup(m_connection)).data;
  if (!screen) return 0;
  // Asked afresh each time, because the size in the connection's setup data dates from connecting
  // and misses later screen changes.
  const auto cookie = m_getGeometry(m_connection, screen->root);
  xcb_get_geometry_reply_t* reply = m_getGeometryReply(m_connection, cookie, nullptr);
  const int width = reply ? reply->width : 0;
  std::free(reply);
  return width;
}

// The widget must not be null. X ids fit in 32 bits, so narrowing Qt's wider WId loses nothing.
xcb_window_t X11WindowOf(QWidget* widget) { return static_cast<xcb_window_t>(widget->winId()); }

}  // namespace vaskor::qt
