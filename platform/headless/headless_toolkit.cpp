// The headless toolkit: the screen, the windows by name, timers, modal dialogs, boxes, menus
// and the tray (see headless.h).
#include <algorithm>
#include <utility>

#include "platform/headless/headless.h"

namespace vaskor::headless {

// --- toolkit -------------------------------------------------------------------------------

HeadlessToolkit::HeadlessToolkit() = default;

// Time is simulated: each press moves inputMs on by nextPressGapMs, which then falls back to
// kQuietGapMs, so a chosen gap holds for one press. A gap of 100 and presses at (10, 10) and (12,
// 9) give 100 ms, dx 2, dy -1. The first press returns a default history.
forms::PressHistory HeadlessToolkit::Pressed(int xPixel, int yPixel) {
  inputMs += std::exchange(nextPressGapMs, kQuietGapMs);
  forms::PressHistory history;
  if (m_lastPress) {
    history.msSincePreviousPress = inputMs - m_lastPress->ms;
    history.dx = xPixel - m_lastPress->x;
    history.dy = yPixel - m_lastPress->y;
  }
  m_lastPress = Press{inputMs, xPixel, yPixel};
  return history;
}

// The history is dropped, but the press is remembered, so the next one is measured from here.
void HeadlessToolkit::PressElsewhere(int xPixel, int yPixel) { Pressed(xPixel, yPixel); }
HeadlessToolkit::~HeadlessToolkit() = default;

void HeadlessToolkit::SetScreen(int widthPixels, int heightPixels, int twipsPerPixel) {
  m_screenW = widthPixels;
  m_screenH = heightPixels;
  m_tpp = twipsPerPixel;
}

void HeadlessToolkit::SetScreenOrigin(int leftPixels, int topPixels) {
  m_screenLeft = leftPixels;
  m_screenTop = topPixels;
}

HeadlessWindow* HeadlessToolkit::Find(const std::string& name) {
  for (auto* w : m_windows)
    if (w->design().name == name) return w;
  return nullptr;
}

// For callers that need the window to be open; Find returns null instead. The dereference relies
// on Fail not returning.
HeadlessWindow& HeadlessToolkit::Get(const std::string& name) {
  HeadlessWindow* w = Find(name);
  if (w == nullptr) Fail("window " + name + " is not open");
  return *w;
}

void HeadlessToolkit::FireTimers(int intervalMs) {
  // A copy: a tick may open or close windows.
  std::vector<HeadlessWindow*> windows = m_windows;
  for (auto* w : windows) {
    // An earlier tick may have destroyed this window, so its pointer is looked up in m_windows
    // before it is used. Windows opened by a tick are not in the copy and wait for the next call.
    if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end()) continue;
    for (const auto& t : w->design().timers) {
      if (t.intervalMs == intervalMs && w->alive()) w->FireTimer(t.name);
    }
  }
}

// Answers are used first in, first out, one per MessageBox; whileOpen runs while that box counts
// as open.
void HeadlessToolkit::Answer(int answer, std::function<void()> whileOpen) {
  m_answers.push_back({answer, std::move(whileOpen)});
}

// Each name has its own queue, and each RunModal of that name uses up one action.
void HeadlessToolkit::WhenModal(const std::string& name,
                                std::function<void(HeadlessWindow&)> action) {
  m_modalActions[name].push_back(std::move(action));
}

void HeadlessToolkit::Choose(std::string itemName, std::function<void()> whileOpen) {
  m_choices.push_back({std::move(itemName), std::move(whileOpen)});
}

// The caller owns the window; m_windows holds only a plain pointer to it. Each window gets its own
// handle, by which TrayWindow finds it later.
std::unique_ptr<forms::NativeWindow> HeadlessToolkit::CreateWindow(
    const forms::WindowDesign& design, forms::WindowEvents& events) {
  auto w = std::make_unique<HeadlessWindow>(*this, design, events, m_nextHandle);
  m_nextHandle += 0x10;
  m_windows.push_back(w.get());
  log.push_back("create " + design.name);
  return w;
}

// No event loop runs: the queued action is called directly and is expected to close the dialog. If
// it is still open, its name goes into abandonedModals and a user close is requested; a dialog
// that refuses even that is a failure. The cast requires a window made by this toolkit.
void HeadlessToolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  auto& window = static_cast<HeadlessWindow&>(dialog);
  const std::string name = window.design().name;
  log.push_back("modal " + name);
  auto& queue = m_modalActions[name];
  if (!queue.empty()) {
    // Taken off the queue before it runs, so a dialog of the same name opened inside the action
    // gets the next one.
    auto action = std::move(queue.front());
    queue.pop_front();
    action(window);
  }
  if (!closed()) {
    abandonedModals.push_back(name);
    if (window.alive()) window.RequestClose(forms::kCloseUser);
    if (!closed()) Fail("modal dialog " + name + " could not be closed");
  }
}

// Without a queued answer, a yes/no box returns cancel, any other returns OK, and unansweredBoxes
// goes up. The box enters boxes only after whileOpen, so a box opened meanwhile is listed before
// the outer one, although log has the outer one first.
int HeadlessToolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                                const std::string& title, unsigned style) {
  log.push_back("box " + text);
  const bool yesNo = (style & 0xF) == forms::kMbYesNo;
  int answer = yesNo ? forms::kIdCancel : forms::kIdOk;
  std::function<void()> whileOpen;
  if (!m_answers.empty()) {
    answer = m_answers.front().answer;
    // Moved out and popped before the call: with Yes and No queued, this box takes Yes and one
    // opened by whileOpen takes No.
    whileOpen = std::move(m_answers.front().whileOpen);
    m_answers.pop_front();
  } else {
    ++unansweredBoxes;
  }
  if (whileOpen) whileOpen();
  const std::string ownerName =
      owner ? static_cast<HeadlessWindow*>(owner)->design().name : std::string();
  boxes.push_back({text, title, style, answer, ownerName});
  return answer;
}

// Returns the chosen item's name, or an empty string if no choice is queued or the item is greyed.
// A name not found in the menu is returned as it is.
std::string HeadlessToolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const auto& w = static_cast<HeadlessWindow&>(owner);
  log.push_back("menu " + w.design().name);
  menus.push_back({w.design().name, menu});
  if (m_choices.empty()) return {};
  QueuedChoice choice = std::move(m_choices.front());
  m_choices.pop_front();
  // An index, not a reference: whileOpen may open another menu, and the growth of menus could move
  // its elements.
  const std::size_t shown = menus.size() - 1;
  // The outer menu is remembered and restored, so UpdatePopupMenu reaches the innermost open menu.
  // The greyed check comes after whileOpen and therefore sees the states updated meanwhile.
  const std::optional<std::size_t> outer = std::exchange(m_openMenu, shown);
  if (choice.whileOpen) choice.whileOpen();
  m_openMenu = outer;
  // A greyed item takes no click: the menu closes with no choice, as a real one would.
  if (const forms::MenuItem* item = forms::FindMenuItem(menus[shown].menu, choice.item);
      item && !item->enabled)
    return {};
  return choice.item;
}

namespace {

// Copies only the enabled state, matched by name, and only to items without children. Submenu
// headings and items absent from the update keep their state.
void TakeStates(forms::MenuItem& shown, const forms::MenuItem& update) {
  if (const forms::MenuItem* same = forms::FindMenuItem(update, shown.name);
      same && shown.items.empty())
    shown.enabled = same->enabled;
  for (forms::MenuItem& child : shown.items) TakeStates(child, update);
}

}  // namespace

// Does nothing unless a PopupMenu call is running its whileOpen. The change is made in the
// recorded menu, so menus ends up with the latest states.
void HeadlessToolkit::UpdatePopupMenu(const forms::MenuItem& menu) {
  if (!m_openMenu) return;
  log.push_back("menu update");
  TakeStates(menus[*m_openMenu].menu, menu);
}

// Each call is recorded, even one that fails; 0 is returned only for an add while trayAvailable is
// false.
std::int32_t HeadlessToolkit::ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) {
  trayCalls.push_back({message, record});
  return message == kNimAdd && !trayAvailable ? 0 : 1;
}

// Keeps the window's handle rather than a pointer, so TrayWindow can tell when that window is
// gone.
void HeadlessToolkit::SetTrayMenu(const TrayIconRecord& record, const forms::MenuItem& menu) {
  m_trayWindow = record.hWnd;
  trayMenu = menu;
}

HeadlessWindow& HeadlessToolkit::TrayWindow() {
  if (!trayMenu) Fail("no tray menu was given");
  for (HeadlessWindow* w : m_windows) {
    if (w->Handle() == m_trayWindow) return *w;
  }
  Fail("the tray icon's window is gone");
}

void HeadlessToolkit::ChooseFromTrayMenu(const std::string& item) {
  HeadlessWindow& window = TrayWindow();
  // A host sends no choice of a greyed item.
  if (const forms::MenuItem* found = forms::FindMenuItem(*trayMenu, item); found && !found->enabled)
    return;
  window.ChooseFromSystemMenu(item);
}

void HeadlessToolkit::OpenTrayMenu() { TrayWindow().OpenSystemMenu(); }

// Returns at once, as there is no message loop; timers tick through FireTimers.
int HeadlessToolkit::Run() { return 0; }

}  // namespace vaskor::headless
