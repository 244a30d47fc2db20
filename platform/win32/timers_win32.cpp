// The timers of a Win32 window (see window_win32.h): window timers by design name; a
// second-aligned one is armed afresh from the clock at every tick (forms_rules.h).
#include <algorithm>

#include "platform/forms_rules.h"
#include "platform/win32/classes_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {
namespace {

int MillisecondsIntoSecond() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wMilliseconds;
}

}  // namespace

Win32Timer* Win32Window::FindTimer(const std::string& name) {
  for (auto& t : m_timers) {
    if (t.design.name == name) return &t;
  }
  return nullptr;
}

int Win32Window::ArmedDelayMs(const std::string& timer) const {
  for (const auto& t : m_timers) {
    if (t.design.name == timer) return t.armedMs;
  }
  return 0;
}

void Win32Window::Arm(Win32Timer& t) {
  if (!m_hwnd) return;
  t.armedMs = t.design.secondAligned
                  ? forms::SecondAlignedDelayMs(MillisecondsIntoSecond())
                  : std::max(t.design.intervalMs, static_cast<int>(USER_TIMER_MINIMUM));
  SetTimer(m_hwnd, t.id, static_cast<UINT>(t.armedMs), nullptr);
}

void Win32Window::SetTimerEnabled(const std::string& timer, bool enabled) {
  Win32Timer* t = FindTimer(timer);
  if (!t) Fail("no timer named", timer);
  if (t->enabled == enabled) return;
  t->enabled = enabled;
  if (enabled) {
    Arm(*t);
  } else if (m_hwnd) {
    KillTimer(m_hwnd, t->id);
  }
}

void Win32Window::OnTimer(UINT_PTR id) {
  if (id == kCoverTimer) {
    FollowCover();
    return;
  }
  if (id == kReturnTimer) {
    EndReturn();
    return;
  }
  const auto t = std::find_if(m_timers.begin(), m_timers.end(),
                              [id](const Win32Timer& timer) { return timer.id == id; });
  if (t == m_timers.end()) return;
  if (!t->enabled) {
    KillTimer(m_hwnd, id);
    return;
  }
  if (t->design.secondAligned) {
    // Read once: the early-tick rule and the next delay must see the same moment.
    const int ms = MillisecondsIntoSecond();
    t->armedMs = forms::SecondAlignedDelayMs(ms);
    SetTimer(m_hwnd, t->id, static_cast<UINT>(t->armedMs), nullptr);
    if (forms::SecondAlignedTickIsEarly(ms)) return;
  }
  m_events.Timer(t->design.name);
}

}  // namespace vaskor::win32
