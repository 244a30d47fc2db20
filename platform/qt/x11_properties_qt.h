// Window properties on X11 through Qt's own connection, for the Qt backend's X11 helpers (the
// window manager's WM_STATE, the taskbar states); see x11_properties_qt.cpp.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace vaskor::qt {

class X11Properties {
 public:
  // Null off X11, or where the functions it needs are not found.
  static X11Properties* Get();

  // XCB_ATOM_NONE when the server gives none.
  xcb_atom_t Atom(const char* name);

  // At most `maxItems` 32-bit items of the window's property: none when it is missing, of
  // another type than `type` or not of 32-bit items; nullopt when the server gave no answer.
  std::optional<std::vector<std::uint32_t>> Read32(xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type, std::uint32_t maxItems);

  // Each is sent at once (flushed).
  void Replace32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& items);
  void Delete(xcb_window_t window, xcb_atom_t property);
  // Places and sizes the window in the server's own pixels, its size fixed there in the
  // window manager's size hints too; sent at once.
  void PlaceInDevicePixels(xcb_window_t window, int x, int y, int width, int height);
  // The root window's width in the server's pixels; 0 when the server gave no answer.
  int RootWidth();

 private:
  X11Properties() = default;
  bool Load();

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
  decltype(&xcb_configure_window) m_configure = nullptr;
  decltype(&xcb_get_geometry) m_getGeometry = nullptr;
  decltype(&xcb_get_geometry_reply) m_getGeometryReply = nullptr;
  decltype(&xcb_get_setup) m_getSetup = nullptr;
  decltype(&xcb_setup_roots_iterator) m_roots = nullptr;
};

// The X11 window of a widget (made native if it was not).
xcb_window_t X11WindowOf(QWidget* widget);

}  // namespace vaskor::qt
