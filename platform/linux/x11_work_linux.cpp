// The X server's idle time and window titles, through Xlib and libXss loaded at run time.
#include "platform/linux/x11_work_linux.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

#include <cstdlib>

namespace vaskor::linux_work {

struct X11Work::Api {
  void* x11 = nullptr;
  void* xss = nullptr;
  decltype(&XOpenDisplay) openDisplay = nullptr;
  decltype(&XCloseDisplay) closeDisplay = nullptr;
  decltype(&XDefaultRootWindow) root = nullptr;
  decltype(&XInternAtom) atom = nullptr;
  decltype(&XGetWindowProperty) property = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
  decltype(&XScreenSaverAllocInfo) allocInfo = nullptr;
  decltype(&XScreenSaverQueryInfo) queryInfo = nullptr;
  ~Api() {
    if (xss) dlclose(xss);
    if (x11) dlclose(x11);
  }
};

namespace {
template <class F>
bool Take(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(library, name));
  return f != nullptr;
}
}  // namespace

std::unique_ptr<X11Work> X11Work::Open() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  auto api = std::make_unique<Api>();
  api->x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (api->x11 == nullptr) return nullptr;
  if (!Take(api->x11, "XOpenDisplay", api->openDisplay) ||
      !Take(api->x11, "XCloseDisplay", api->closeDisplay) ||
      !Take(api->x11, "XDefaultRootWindow", api->root) ||
      !Take(api->x11, "XInternAtom", api->atom) ||
      !Take(api->x11, "XGetWindowProperty", api->property) || !Take(api->x11, "XFree", api->free)) {
    return nullptr;
  }
  // Without libXss the titles still come; the idle time does not.
  api->xss = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
  if (api->xss != nullptr && (!Take(api->xss, "XScreenSaverQueryExtension", api->queryExtension) ||
                              !Take(api->xss, "XScreenSaverAllocInfo", api->allocInfo) ||
                              !Take(api->xss, "XScreenSaverQueryInfo", api->queryInfo))) {
    api->queryInfo = nullptr;
  }
  Display* d = api->openDisplay(nullptr);
  if (d == nullptr) return nullptr;
  int event = 0, error = 0;
  if (api->queryInfo != nullptr && !api->queryExtension(d, &event, &error))
    api->queryInfo = nullptr;
  return std::unique_ptr<X11Work>(new X11Work(std::move(api), d));
}

X11Work::X11Work(std::unique_ptr<Api> api, void* display)
    : m_api(std::move(api)), m_display(display) {}

X11Work::~X11Work() { m_api->closeDisplay(static_cast<Display*>(m_display)); }

std::optional<std::int64_t> X11Work::IdleMs() {
  if (m_api->queryInfo == nullptr) return std::nullopt;
  Display* d = static_cast<Display*>(m_display);
  XScreenSaverInfo* info = m_api->allocInfo();
  if (info == nullptr) return std::nullopt;
  std::optional<std::int64_t> idle;
  if (m_api->queryInfo(d, m_api->root(d), info)) idle = static_cast<std::int64_t>(info->idle);
  m_api->free(info);
  return idle;
}

std::map<std::uint32_t, std::string> X11Work::Titles() {
  std::map<std::uint32_t, std::string> titles;
  Display* d = static_cast<Display*>(m_display);
  const auto get = [&](Window w, Atom name, Atom type, unsigned long max, unsigned char** data,
                       unsigned long* count, int* format) {
    Atom actual = 0;
    unsigned long after = 0;
    *data = nullptr;
    return m_api->property(d, w, name, 0, static_cast<long>(max), False, type, &actual, format,
                           count, &after, data) == Success &&
           *data != nullptr && actual == type;
  };
  const Atom clients = m_api->atom(d, "_NET_CLIENT_LIST", True);
  const Atom pidAtom = m_api->atom(d, "_NET_WM_PID", True);
  const Atom nameAtom = m_api->atom(d, "_NET_WM_NAME", True);
  const Atom utf8 = m_api->atom(d, "UTF8_STRING", True);
  if (clients == None || pidAtom == None) return titles;
  unsigned char* list = nullptr;
  unsigned long count = 0;
  int format = 0;
  if (!get(m_api->root(d), clients, XA_WINDOW, 4096, &list, &count, &format) || format != 32) {
    if (list) m_api->free(list);
    return titles;
  }
  const Window* windows = reinterpret_cast<const Window*>(list);
  for (unsigned long i = 0; i < count; ++i) {
    unsigned char* pid = nullptr;
    unsigned long n = 0;
    int f = 0;
    if (get(windows[i], pidAtom, XA_CARDINAL, 1, &pid, &n, &f) && n == 1 && f == 32) {
      const auto id = static_cast<std::uint32_t>(*reinterpret_cast<const unsigned long*>(pid));
      unsigned char* name = nullptr;
      unsigned long length = 0;
      int nf = 0;
      if ((nameAtom != None && utf8 != None &&
           get(windows[i], nameAtom, utf8, 1024, &name, &length, &nf)) ||
          get(windows[i], XA_WM_NAME, XA_STRING, 1024, &name, &length, &nf)) {
        if (nf == 8 && titles.find(id) == titles.end()) {
          titles[id] = std::string(reinterpret_cast<const char*>(name), length);
        }
      }
      if (name) m_api->free(name);
    }
    if (pid) m_api->free(pid);
  }
  m_api->free(list);
  return titles;
}

}  // namespace vaskor::linux_work
