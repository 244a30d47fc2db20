// What the X server tells the work services: the time since the last keyboard or mouse input
// (the screen-saver extension) and the titles of the programs' windows (_NET_CLIENT_LIST with
// _NET_WM_PID). Xlib and libXss are loaded when first needed, so that the program runs
// without them (the input measure is then not offered); a connection of its own is kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vaskor::linux_work {

class X11Work {
 public:
  // None without a display or the libraries.
  static std::unique_ptr<X11Work> Open();
  ~X11Work();
  std::optional<std::int64_t> IdleMs();
  // Window titles by process id.
  std::map<std::uint32_t, std::string> Titles();

  struct Api;

 private:
  X11Work(std::unique_ptr<Api> api, void* display);
  std::unique_ptr<Api> m_api;
  void* m_display;
};

}  // namespace vaskor::linux_work
