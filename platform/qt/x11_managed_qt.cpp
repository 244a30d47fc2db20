// The window manager's WM_STATE of a window (see x11_managed_qt.h). An unmapped window is not
// always lost: the window manager unmaps the windows of the desktops not shown, and those it
// iconifies, while it still manages them; one it does not manage has no state, or a withdrawn
// one. The property is read through x11_properties_qt.h.
#include "platform/qt/x11_managed_qt.h"

#include <QWidget>
#include <cstdint>

#include "platform/qt/x11_properties_qt.h"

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
    if (!m_properties) return std::nullopt;
    // The state, then the icon window: the state is all that is asked here.
    const auto state = m_properties->Read32(window, m_wmState, m_wmState, 2);
    if (!state) return std::nullopt;
    return !state->empty() && state->front() != kWithdrawnState;
  }

 private:
  X11WmState() {
    X11Properties* properties = X11Properties::Get();
    if (!properties) return;
    m_wmState = properties->Atom("WM_STATE");
    if (m_wmState != XCB_ATOM_NONE) m_properties = properties;
  }

  X11Properties* m_properties = nullptr;  // null when the state cannot be asked
  xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

}  // namespace

std::optional<bool> ManagedOnX11(QWidget* widget) {
  if (!widget || !widget->windowHandle()) return std::nullopt;
  return X11WmState::Get().Managed(X11WindowOf(widget));
}

}  // namespace vaskor::qt
