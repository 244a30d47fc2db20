// The desktop's presses and a window's cover on X11 (see x11_presses_qt.h), through Qt's own
// connection and the copy of libxcb that Qt's X11 platform has loaded. The raw presses are
// selected with the X Input extension's XISelectEvents, sent as a plain request: libxcb-xinput
// is no library the program needs for that one request.
#include "platform/qt/x11_presses_qt.h"

#include <dlfcn.h>
#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>

namespace vaskor::qt {
namespace {

constexpr std::uint8_t kGenericEvent = 35;
constexpr std::uint8_t kVisibilityNotify = 15;
constexpr std::uint8_t kXISelectEvents = 46;
constexpr std::uint16_t kXIRawButtonPress = 15;
constexpr std::uint16_t kXIAllMasterDevices = 1;
constexpr std::uint8_t kVisibilityUnobscured = 0;

// The fixed part of a raw button event (xinput's RawButtonPress).
struct RawButtonEvent {
  std::uint8_t responseType, extension;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint16_t eventType, deviceId;
  std::uint32_t time, detail;
};

struct VisibilityEvent {
  std::uint8_t responseType, pad;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint8_t state;
};

xcb_extension_t g_xinput = {"XInputExtension", 0};

class X11PressWatch final : public X11Presses, public QAbstractNativeEventFilter {
 public:
  bool Load();
  void Watch(xcb_window_t window) override;
  void Forget(xcb_window_t window) override { m_windows.erase(window); }
  forms::PressHistory Before(xcb_window_t window, std::uint32_t time) override;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;

 private:
  struct Press {
    std::uint32_t time = 0;
    int x = 0, y = 0;
    bool seen = false;
  };
  struct Cover {
    bool now = false;
    std::optional<qint64> last;  // on m_clock
  };
  void SelectRawPresses();

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  std::uint8_t m_xinput = 0;         // the extension's major opcode; 0: none
  std::array<Press, 4> m_presses{};  // newest last
  std::map<xcb_window_t, Cover> m_windows;
  QElapsedTimer m_clock;
  decltype(&xcb_get_extension_data) m_extensionData = nullptr;
  decltype(&xcb_send_request) m_sendRequest = nullptr;
  decltype(&xcb_query_pointer) m_queryPointer = nullptr;
  decltype(&xcb_query_pointer_reply) m_queryPointerReply = nullptr;
  decltype(&xcb_get_window_attributes) m_getAttributes = nullptr;
  decltype(&xcb_get_window_attributes_reply) m_getAttributesReply = nullptr;
  decltype(&xcb_change_window_attributes) m_changeAttributes = nullptr;
  decltype(&xcb_get_setup) m_getSetup = nullptr;
  decltype(&xcb_setup_roots_iterator) m_roots = nullptr;
  decltype(&xcb_flush) m_flush = nullptr;
};

bool X11PressWatch::Load() {
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  m_connection = native ? native->connection() : nullptr;
  if (!m_connection) return false;
  void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return false;
  const auto take = [lib](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    return fn != nullptr;
  };
  if (!(take(m_extensionData, "xcb_get_extension_data") &&
        take(m_sendRequest, "xcb_send_request") && take(m_queryPointer, "xcb_query_pointer") &&
        take(m_queryPointerReply, "xcb_query_pointer_reply") &&
        take(m_getAttributes, "xcb_get_window_attributes") &&
        take(m_getAttributesReply, "xcb_get_window_attributes_reply") &&
        take(m_changeAttributes, "xcb_change_window_attributes") &&
        take(m_getSetup, "xcb_get_setup") && take(m_roots, "xcb_setup_roots_iterator") &&
        take(m_flush, "xcb_flush")))
    return false;
  const xcb_screen_iterator_t screens = m_roots(m_getSetup(m_connection));
  if (!screens.rem) return false;
  m_root = screens.data->root;
  m_clock.start();
  SelectRawPresses();
  QCoreApplication::instance()->installNativeEventFilter(this);
  return true;
}

void X11PressWatch::SelectRawPresses() {
  const xcb_query_extension_reply_t* xinput = m_extensionData(m_connection, &g_xinput);
  if (!xinput || !xinput->present) return;
  m_xinput = xinput->major_opcode;
  // XISelectEvents on the root for the master pointers. Qt's own selection on the root is for
  // all devices, which this one leaves as it is.
  struct {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t window;
    std::uint16_t masks, pad;
    std::uint16_t deviceId, maskLength;
    std::uint32_t mask;
  } request{0, kXISelectEvents, 0, m_root, 1, 0, kXIAllMasterDevices, 1, 1u << kXIRawButtonPress};
  iovec parts[4]{};
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_protocol_request_t info{1, &g_xinput, kXISelectEvents, 1};
  m_sendRequest(m_connection, 0, parts + 2, &info);
  m_flush(m_connection);
}

void X11PressWatch::Watch(xcb_window_t window) {
  if (m_windows.count(window)) return;
  m_windows[window] = {};
  // Added to what Qt selects on the window.
  xcb_get_window_attributes_reply_t* attributes =
      m_getAttributesReply(m_connection, m_getAttributes(m_connection, window), nullptr);
  if (!attributes) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  std::free(attributes);
  m_changeAttributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
  m_flush(m_connection);
}

bool X11PressWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t kind = event->response_type & 0x7F;
  if (kind == kVisibilityNotify) {
    const auto* visibility = static_cast<const VisibilityEvent*>(message);
    auto it = m_windows.find(visibility->window);
    if (it == m_windows.end()) return false;
    Cover& cover = it->second;
    const bool covered = visibility->state != kVisibilityUnobscured;
    // Covered from now, or until now.
    if (covered || cover.now) cover.last = m_clock.elapsed();
    cover.now = covered;
  } else if (kind == kGenericEvent && m_xinput != 0) {
    const auto* raw = static_cast<const RawButtonEvent*>(message);
    // Buttons 4 to 7 are the wheel's steps.
    if (raw->extension != m_xinput || raw->eventType != kXIRawButtonPress ||
        (raw->detail >= 4 && raw->detail <= 7))
      return false;
    // A raw event tells no position: the pointer has not gone far since.
    Press press{raw->time, 0, 0, true};
    if (xcb_query_pointer_reply_t* at =
            m_queryPointerReply(m_connection, m_queryPointer(m_connection, m_root), nullptr)) {
      press.x = at->root_x;
      press.y = at->root_y;
      std::free(at);
    }
    std::rotate(m_presses.begin(), m_presses.begin() + 1, m_presses.end());
    m_presses.back() = press;
  }
  return false;
}

forms::PressHistory X11PressWatch::Before(xcb_window_t window, std::uint32_t time) {
  forms::PressHistory history;
  for (std::size_t i = m_presses.size(); i-- > 1;) {
    if (!m_presses[i].seen || m_presses[i].time != time) continue;
    const Press& previous = m_presses[i - 1];
    if (previous.seen) {
      history.msSincePreviousPress = static_cast<std::uint32_t>(time - previous.time);
      history.dx = m_presses[i].x - previous.x;
      history.dy = m_presses[i].y - previous.y;
    }
    break;
  }
  if (auto it = m_windows.find(window); it != m_windows.end()) {
    if (it->second.now) {
      history.msSinceCovered = 0;
    } else if (it->second.last) {
      history.msSinceCovered = m_clock.elapsed() - *it->second.last;
    }
  }
  return history;
}

}  // namespace

X11Presses* X11Presses::Get() {
  static X11Presses* const x11 = [] {
    static X11PressWatch* loaded = new X11PressWatch;  // lives with the application
    return loaded->Load() ? static_cast<X11Presses*>(loaded) : nullptr;
  }();
  return x11;
}

}  // namespace vaskor::qt
