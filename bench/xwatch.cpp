// The benchmark's stopwatch for start-up, seen from the X server as a user would see it:
// starts a program and reports, in milliseconds from just before its exec, when a new window
// is mapped inside the tray host's window (the icon docked) and, if asked, when a 16x14
// window is mapped flush in the top-right corner of the screen (Vaskor's corner button).
//   bench_xwatch TRAY-WINDOW CORNER(0|1) TIMEOUT-MS -- PROGRAM [ARGUMENTS...]
// Prints "pid N", "dock_ms X WINDOW" and "corner_ms Y" (or "timeout"), then stays until the
// program ends (the caller ends it by its pid) and exits with its status. The X server is
// polled about every millisecond.
//   bench_xwatch click X Y BUTTON WANT TIMEOUT-MS   (see Click)
#include <sys/select.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace {

xcb_connection_t* g_x = nullptr;

std::vector<xcb_window_t> Children(xcb_window_t w) {
  std::vector<xcb_window_t> out;
  xcb_query_tree_reply_t* r = xcb_query_tree_reply(g_x, xcb_query_tree(g_x, w), nullptr);
  if (!r) return out;
  xcb_window_t* c = xcb_query_tree_children(r);
  out.assign(c, c + xcb_query_tree_children_length(r));
  std::free(r);
  return out;
}

void Descendants(xcb_window_t w, std::set<xcb_window_t>& out) {
  for (xcb_window_t c : Children(w)) {
    out.insert(c);
    Descendants(c, out);
  }
}

bool Viewable(xcb_window_t w) {
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(g_x, xcb_get_window_attributes(g_x, w), nullptr);
  const bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return v;
}

// A viewable 16x14 window whose top-right corner is the screen's, at most two levels below
// a top-level window that was not there before the start.
bool CornerIn(xcb_window_t w, xcb_window_t root, int screenWidth, int depth) {
  if (!Viewable(w)) return false;
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(g_x, xcb_get_geometry(g_x, w), nullptr);
  if (!g) return false;
  const int width = g->width, height = g->height;
  std::free(g);
  if (width == 16 && height == 14) {
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        g_x, xcb_translate_coordinates(g_x, w, root, 0, 0), nullptr);
    const bool at = t && t->dst_x == screenWidth - 16 && t->dst_y == 0;
    std::free(t);
    if (at) return true;
  }
  if (depth == 0) return false;
  for (xcb_window_t c : Children(w))
    if (CornerIn(c, root, screenWidth, depth - 1)) return true;
  return false;
}

}  // namespace

// The stopwatch for what follows a click: real input through XTest (the pointer moved to X Y,
// then the button pressed and released; button 0 only moves it), timed from the press to the
// map notification of the first new top-level window of the kind wanted: "menu" an
// override-redirect one (a pop-up menu, Qt's and Wine's alike), "window" a managed one (the
// window manager's frame of a new window), or "unmap:WINDOW" that window unmapped.
// Prints "map_ms T WINDOW X Y WIDTH HEIGHT" (or "unmap_ms T", or "timeout").
int Click(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: bench_xwatch click X Y BUTTON WANT TIMEOUT-MS\n");
    return 2;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), button = std::atoi(argv[4]);
  const std::string_view want = argv[5];
  const long timeoutMs = std::atol(argv[6]);
  xcb_window_t gone = 0;
  if (want.substr(0, 6) == "unmap:") gone = std::strtoul(argv[5] + 6, nullptr, 0);
  const bool menu = want == "menu";
  g_x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_x)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data;
  const xcb_window_t root = screen->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(g_x, root, XCB_CW_EVENT_MASK, &mask);
  if (gone) {
    const uint32_t own = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(g_x, gone, XCB_CW_EVENT_MASK, &own);
  }
  xcb_test_fake_input(g_x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 0);
  // The move is through before the clock starts: what the pointer's arrival brings is not the
  // click's.
  std::free(xcb_get_input_focus_reply(g_x, xcb_get_input_focus(g_x), nullptr));
  usleep(30000);
  while (xcb_generic_event_t* e = xcb_poll_for_event(g_x)) std::free(e);

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (button > 0) {
    const auto b = static_cast<uint8_t>(button);
    xcb_test_fake_input(g_x, XCB_BUTTON_PRESS, b, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(g_x, XCB_BUTTON_RELEASE, b, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  xcb_flush(g_x);
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const int fd = xcb_get_file_descriptor(g_x);
  while (elapsed() < timeoutMs) {
    xcb_generic_event_t* e = xcb_poll_for_event(g_x);
    if (!e) {
      if (xcb_connection_has_error(g_x)) break;
      fd_set read;
      FD_ZERO(&read);
      FD_SET(fd, &read);
      timeval wait{0, 5000};
      select(fd + 1, &read, nullptr, nullptr, &wait);
      continue;
    }
    const uint8_t type = e->response_type & 0x7f;
    if (!gone && type == XCB_MAP_NOTIFY) {
      const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
      if (m->event == root && (m->override_redirect != 0) == menu) {
        const double ms = elapsed();
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(g_x, xcb_get_geometry(g_x, m->window), nullptr);
        std::printf("map_ms %.2f 0x%x %d %d %d %d\n", ms, m->window, g ? g->x : 0, g ? g->y : 0,
                    g ? g->width : 0, g ? g->height : 0);
        std::free(g);
        std::free(e);
        xcb_disconnect(g_x);
        return 0;
      }
    }
    if (gone && (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY)) {
      const auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
      if (u->window == gone) {
        std::printf("unmap_ms %.2f\n", elapsed());
        std::free(e);
        xcb_disconnect(g_x);
        return 0;
      }
    }
    std::free(e);
  }
  std::printf("timeout\n");
  xcb_disconnect(g_x);
  return 3;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "click") return Click(argc, argv);
  if (argc < 6 || std::string_view(argv[4]) != "--") {
    std::fprintf(stderr, "usage: bench_xwatch TRAY-WINDOW CORNER TIMEOUT-MS -- PROGRAM...\n");
    return 2;
  }
  const auto tray = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const bool wantCorner = std::atoi(argv[2]) != 0;
  const long timeoutMs = std::atol(argv[3]);
  g_x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(g_x)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data;
  const xcb_window_t root = screen->root;

  std::set<xcb_window_t> before;
  Descendants(tray, before);
  const std::vector<xcb_window_t> topBefore = Children(root);
  const std::set<xcb_window_t> topSet(topBefore.begin(), topBefore.end());

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's output is not the stopwatch's.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  std::fflush(stdout);
  auto elapsed = [&] {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };

  bool docked = false, cornered = !wantCorner;
  while (!(docked && cornered) && elapsed() < timeoutMs) {
    if (!docked) {
      std::set<xcb_window_t> now;
      Descendants(tray, now);
      for (xcb_window_t w : now) {
        if (before.count(w) || !Viewable(w)) continue;
        std::printf("dock_ms %.1f 0x%x\n", elapsed(), w);
        std::fflush(stdout);
        docked = true;
        break;
      }
    }
    if (!cornered) {
      for (xcb_window_t w : Children(root)) {
        if (topSet.count(w) || !CornerIn(w, root, screen->width_in_pixels, 2)) continue;
        std::printf("corner_ms %.1f\n", elapsed());
        std::fflush(stdout);
        cornered = true;
        break;
      }
    }
    usleep(1000);
  }
  if (!(docked && cornered)) std::printf("timeout\n");
  std::fflush(stdout);
  xcb_disconnect(g_x);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
