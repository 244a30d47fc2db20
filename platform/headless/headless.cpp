// The headless forms backend (see headless.h).
#include "platform/headless/headless.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/forms_rules.h"

namespace vaskor::headless {
namespace {

// abort ends the process without unwinding, so no destructor runs; because this never returns,
// callers such as Control and Get can use the result of a lookup straight after their check.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "headless: %s\n", what.c_str());
  std::abort();
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once: C3 is counted and A9 is not.
std::size_t CodePoints(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Frame sizes in twips of the headless windows: a border on every side and a title bar.
constexpr int kFrame = 60;
// Added to the height only, on top of the two borders: a framed window is 120 twips wider and 420
// higher than its client area.
constexpr int kTitle = 300;

}  // namespace

// --- surface -------------------------------------------------------------------------------

HeadlessSurface::HeadlessSurface(float width, float height, int twipsPerPixel, forms::Rgb back,
                                 forms::Rgb fore)
    : m_width(width),
      m_height(height),
      m_tpp(twipsPerPixel),
      m_columns(std::max(0, forms::SurfaceTwipsToPixel(width, twipsPerPixel))),
      m_rows(std::max(0, forms::SurfaceTwipsToPixel(height, twipsPerPixel))),
      m_pixels(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), back),
      m_back(back),
      m_fore(fore) {}

// Pixels lie row after row, so with 10 columns pixel (3, 2) is element 23. The range check comes
// first because a column past the right edge would otherwise read from the next row.
forms::Rgb HeadlessSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_columns || y >= m_rows) return {};
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
                  static_cast<std::size_t>(x)];
}

void HeadlessSurface::SetForeColor(forms::Rgb color) {
  m_fore = color;
  ops.push_back({DrawOp::Kind::ForeColor, 0, 0, 0, 0, color, {}});
}

// Also takes the print position back to the origin. The recorded ops stay, so a test still sees
// what was drawn before the clear.
void HeadlessSurface::Clear() {
  m_x = m_y = 0;
  std::fill(m_pixels.begin(), m_pixels.end(), m_back);
  ops.push_back({DrawOp::Kind::Clear, 0, 0, 0, 0, m_back, {}});
}

// Any two opposite corners will do: they are sorted, turned into pixels and cut to the surface.
// The op keeps the corners as they were passed, even when the box lies wholly outside.
void HeadlessSurface::Box(float x1, float y1, float x2, float y2) {
  ops.push_back({DrawOp::Kind::Box, x1, y1, x2, y2, m_fore, {}});
  const int left = std::max(0, forms::SurfaceTwipsToPixel(std::min(x1, x2), m_tpp));
  const int top = std::max(0, forms::SurfaceTwipsToPixel(std::min(y1, y2), m_tpp));
  // The right and bottom edges are exclusive: corners that fall on pixels 2 and 5 fill columns 2,
  // 3 and 4, and equal ones fill nothing.
  const int right = std::min(m_columns, forms::SurfaceTwipsToPixel(std::max(x1, x2), m_tpp));
  const int bottom = std::min(m_rows, forms::SurfaceTwipsToPixel(std::max(y1, y2), m_tpp));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(x)] = m_fore;
    }
  }
}

float HeadlessSurface::TextWidth(const std::string& text) {
  return kTextCharWidth * static_cast<float>(CodePoints(text));
}

float HeadlessSurface::TextHeight(const std::string&) { return kTextHeight; }

void HeadlessSurface::SetCurrentPos(float x, float y) {
  m_x = x;
  m_y = y;
  ops.push_back({DrawOp::Kind::Position, x, y, 0, 0, m_fore, {}});
}

// The op is recorded before the position moves, so it holds where the text starts. Printing at
// (300, 195) then leaves the position at (0, 390), one line down at the left edge; a line feed
// inside the text adds no further line.
void HeadlessSurface::Print(const std::string& text) {
  ops.push_back({DrawOp::Kind::Print, m_x, m_y, 0, 0, m_fore, text});
  m_x = 0;
  m_y += TextHeight(text);
}

// --- window --------------------------------------------------------------------------------

HeadlessWindow::HeadlessWindow(HeadlessToolkit& kit, const forms::WindowDesign& design,
                               forms::WindowEvents& events, std::uint32_t handle)
    : m_kit(kit), m_design(design), m_events(events), m_handle(handle), m_caption(design.caption) {
  // Each state points into the design's control list, and the window holds the design by
  // reference, so the design must outlive the window and its list must not change meanwhile.
  for (const auto& c : design.controls) {
    ControlState state{&c, c.text, c.value, c.enabled, nullptr};
    if (c.kind == forms::Kind::PictureBox && c.picture == forms::Picture::None) {
      // The 3-D border takes two pixels on each side from the drawing area.
      const int edge = c.sunkenBorder ? 2 : 0;
      // At 15 twips per pixel a sunken border takes 2 * 2 * 15 = 60 twips off each dimension, so a
      // box 1500 wide draws on 1440.
      state.surface = std::make_unique<HeadlessSurface>(
          static_cast<float>(c.rect.width - 2 * edge * kit.TwipsPerPixelX()),
          static_cast<float>(c.rect.height - 2 * edge * kit.TwipsPerPixelY()), kit.TwipsPerPixelX(),
          c.backColor.value_or(HeadlessToolkit::kButtonFace), c.foreColor.value_or(forms::Rgb{}));
    }
    // emplace keeps the first entry, so a second control of the same name would get no state of
    // its own.
    m_controls.emplace(c.name, std::move(state));
  }
  // A separate pass, because fitting one text may look at the state of other controls, which must
  // all be in the map by then.
  for (std::size_t i = 0; i < design.controls.size(); ++i) FitText(i);
  for (const auto& t : design.timers) m_timers[t.name] = t.enabled;
  const bool framed = design.border != forms::Border::None;
  m_outer = {0, 0, design.clientWidth + (framed ? 2 * kFrame : 0),
             design.clientHeight + (framed ? 2 * kFrame + kTitle : 0)};
  // The design places the client area, while m_outer includes the frame: a client corner at (1000,
  // 1000) puts the outer corner at (940, 640). Without a position the window stays at (0, 0).
  if (design.clientPosition) {
    m_outer.left = design.clientPosition->x - (framed ? kFrame : 0);
    m_outer.top = design.clientPosition->y - (framed ? kFrame + kTitle : 0);
  }
}

// The toolkit lists its windows by raw pointer, so a window that was not closed takes itself off
// the list here. The toolkit must therefore still exist at that point.
HeadlessWindow::~HeadlessWindow() {
  if (m_alive) Destroy();
}

HeadlessWindow::ControlState& HeadlessWindow::Control(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) Fail("window " + m_design.name + " has no control " + name);
  return it->second;
}

// The cast is sound because the other overload only looks the name up and changes nothing.
const HeadlessWindow::ControlState& HeadlessWindow::Control(const std::string& name) const {
  return const_cast<HeadlessWindow*>(this)->Control(name);
}

// The new value is in place before the click is reported, so a handler that reads Value sees the
// result of the click.
void HeadlessWindow::ClickOn(const std::string& control) {
  if (!m_alive) Fail("click on closed window " + m_design.name);
  ControlState& c = Control(control);
  if (!c.enabled) return;
  if (c.design->kind == forms::Kind::OptionButton) {
    if (c.value) return;  // already selected: nothing changes, nothing to report
    // Option buttons in the same container form a group. The loop clears the clicked one too,
    // which is why it is set afterwards.
    for (auto& [name, other] : m_controls) {
      if (other.design->kind == forms::Kind::OptionButton &&
          other.design->container == c.design->container)
        other.value = false;
    }
    c.value = true;
  } else if (c.design->kind == forms::Kind::CheckBox) {
    c.value = !c.value;
  }
  m_events.Click(control);
}

// Replaces the whole text rather than adding to it, and reports no event to the window's handler.
void HeadlessWindow::Type(const std::string& control, const std::string& text) {
  Control(control).text = text;
}

// Takes the first match in design order. With no such button it returns nullptr, and Enter or Esc
// then does nothing.
const forms::ControlDesign* HeadlessWindow::ButtonWithRole(bool isDefault) const {
  for (const auto& c : m_design.controls) {
    if (c.kind == forms::Kind::CommandButton && (isDefault ? c.isDefault : c.isCancel)) return &c;
  }
  return nullptr;
}

// Going through ClickOn means a disabled default button ignores Enter just as it ignores the
// mouse.
void HeadlessWindow::PressEnter() {
  if (const auto* b = ButtonWithRole(true)) ClickOn(b->name);
}

void HeadlessWindow::PressEsc() {
  if (const auto* b = ButtonWithRole(false)) ClickOn(b->name);
}

// Only passes the request on: the result is the handler's answer, and nothing here destroys the
// window.
bool HeadlessWindow::RequestClose(int origin) {
  if (!m_alive) Fail("close request on closed window " + m_design.name);
  return m_events.CloseRequested(origin);
}

void HeadlessWindow::PressMouse(const std::string& control, int button, float x, float y) {
  // Called only for its check, so that a misspelt name aborts before any event is sent. An empty
  // name skips it.
  if (!control.empty()) Control(control);
  m_events.MouseDown(control, button, x, y);
  // The MouseDown handler may have destroyed the window, so m_alive is read again before the click
  // follows.
  if (button == forms::kLeftButton && !control.empty() && m_alive &&
      Control(control).design->kind == forms::Kind::PictureBox)
    m_events.Click(control);
}

// An unknown timer aborts, whereas TimerEnabled answers false for one. Firing does not disable the
// timer, so it can fire again on the next call.
bool HeadlessWindow::FireTimer(const std::string& timer) {
  auto it = m_timers.find(timer);
  if (it == m_timers.end()) Fail("window " + m_design.name + " has no timer " + timer);
  if (!m_alive || !it->second) return false;
  m_events.Timer(timer);
  return true;
}

bool HeadlessWindow::TimerEnabled(const std::string& timer) const {
  auto it = m_timers.find(timer);
  return it != m_timers.end() && it->second && m_alive;
}

HeadlessSurface& HeadlessWindow::SurfaceOf(const std::string& control) {
  ControlState& c = Control(control);
  if (!c.surface) Fail(control + " is not a drawing surface");
  return *c.surface;
}

void HeadlessWindow::Show() {
  if (!m_alive) Fail("show of destroyed window " + m_design.name);
  if (m_design.neverShown) Fail("the hidden window " + m_design.name + " was shown");
  m_shown = true;
  ++m_showCount;
  m_kit.log.push_back("show " + m_design.name);
}

// Closes the window but keeps the object: its texts and values can still be read afterwards, while
// Find and FireTimers no longer reach it. A second call does nothing and logs nothing.
void HeadlessWindow::Destroy() {
  if (!m_alive) return;
  m_alive = false;
  m_shown = false;
  for (auto& [name, on] : m_timers) on = false;
  auto& all = m_kit.m_windows;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  m_kit.log.push_back("destroy " + m_design.name);
}

void HeadlessWindow::Move(int left, int top) {
  m_outer.left = left;
  m_outer.top = top;
}

void HeadlessWindow::Resize(int width, int height) {
  m_outer.width = width;
  m_outer.height = height;
}

std::int32_t HeadlessWindow::SendToBottom() {
  ++m_bottomCalls;
  return 1;
}

// FitText works by design index, so the name is looked up again in the design. Only this control
// is fitted anew.
void HeadlessWindow::SetText(const std::string& control, const std::string& text) {
  Control(control).text = text;
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) {
    if (m_design.controls[i].name == control) FitText(i);
  }
}

forms::PixelSize HeadlessTextNeed(const std::string& text, forms::Kind kind, int width, int tpp,
                                  double scale) {
  int chars = 0;
  for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80 ? 1 : 0;
  const int charTwips = static_cast<int>(std::lround(HeadlessSurface::kTextCharWidth * scale));
  const int lineTwips = static_cast<int>(std::lround(HeadlessSurface::kTextHeight * scale));
  // Rounds up to whole pixels. The minimum of 1 also keeps the division by charPx below from
  // dividing by zero at a tiny scale.
  const int charPx = std::max(1, (charTwips + tpp - 1) / tpp);
  const int linePx = std::max(1, (lineTwips + tpp - 1) / tpp);
  if (kind != forms::Kind::Label) return {kMarkPx + chars * charPx, linePx};
  // At least one character per line, even in a label narrower than that, because the next line
  // divides by it. An empty label still takes one line.
  const int perLine = std::max(1, width / charPx);
  const int lines = std::max(1, (chars + perLine - 1) / perLine);
  return {std::min(chars, perLine) * charPx, lines * linePx};
}

// Settles the shown font size first and then the rectangle measured at that size. The result goes
// into the control's state and the design stays as it is.
void HeadlessWindow::FitText(std::size_t index) {
  const forms::ControlDesign& d = m_design.controls[index];
  if (!forms::GrowsToHoldText(d)) return;
  const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
  ControlState& state = Control(d.name);
  // Dropped first, so that `current` starts this control from its designed rectangle and not from
  // the fit of its previous text.
  state.fit.reset();
  // Gives the room control j takes up now: its fitted rectangle or else its designed one, narrowed
  // to its content for controls that grow with their text. Controls fitted earlier therefore count
  // at their new size.
  const auto current = [this, tx, ty](std::size_t j) {
    const forms::ControlDesign& other = m_design.controls[j];
    auto it = m_controls.find(other.name);
    const forms::PixelRect shown = it != m_controls.end() && it->second.fit
                                       ? *it->second.fit
                                       : forms::DesignedPixelRect(other, tx, ty);
    if (!forms::GrowsToHoldText(other) || it == m_controls.end()) return shown;
    return forms::ContentBox(
        other, shown,
        HeadlessTextNeed(it->second.text, other.kind, shown.width, tx, FontScale(other.name)));
  };
  if (d.font) {
    state.points = d.font->points;
    if (forms::KeepsToOneLine(d)) {
      const forms::PixelRect room = forms::TextRoom(m_design, index, tx, ty, current);
      // Each candidate size is measured by its ratio to the designed one: 6 points for a design of
      // 8 gives 0.75, so a character is 68 twips, or 5 pixels instead of 6. The width of 1 << 20
      // keeps a label from breaking, so the whole line is measured.
      state.points = forms::FittingPoints(d.font->points, room.width, [&](int points) {
        const double scale = static_cast<double>(points) / d.font->points;
        return HeadlessTextNeed(state.text, d.kind, 1 << 20, tx, scale).width;
      });
    }
  }
  // Must follow the choice of state.points, which FontScale reads.
  const double scale = FontScale(d.name);
  const forms::PixelRect fit = forms::FitToText(
      m_design, index, tx, ty,
      [&state, &d, tx, scale](int width) {
        return HeadlessTextNeed(state.text, d.kind, width, tx, scale);
      },
      current);
  // Left empty when the designed size holds the text, so ControlRect can return the designed twips
  // without a detour through pixels.
  if (fit != forms::DesignedPixelRect(d, tx, ty)) state.fit = fit;
}

std::string HeadlessWindow::Text(const std::string& control) const { return Control(control).text; }

// state.points is 0 for a control whose text was never fitted; its designed size then stands in.
int HeadlessWindow::FontPoints(const std::string& control) const {
  const ControlState& c = Control(control);
  return c.design->font ? (c.points > 0 ? c.points : c.design->font->points) : 0;
}

// A control without a usable design size measures at 1.0, which also avoids dividing by zero.
double HeadlessWindow::FontScale(const std::string& control) const {
  const ControlState& c = Control(control);
  if (!c.design->font || c.design->font->points <= 0) return 1.0;
  return static_cast<double>(FontPoints(control)) / c.design->font->points;
}

// Unlike ClickOn, this reports no click and works on disabled controls too. Setting an option
// button to false leaves the others alone, so a group may end up with none selected.
void HeadlessWindow::SetValue(const std::string& control, bool value) {
  ControlState& c = Control(control);
  if (value && c.design->kind == forms::Kind::OptionButton) {
    for (auto& [name, other] : m_controls) {
      if (other.design->kind == forms::Kind::OptionButton &&
          other.design->container == c.design->container)
        other.value = false;
    }
  }
  c.value = value;
}

bool HeadlessWindow::Value(const std::string& control) const { return Control(control).value; }

void HeadlessWindow::SetEnabled(const std::string& control, bool enabled) {
  Control(control).enabled = enabled;
}

bool HeadlessWindow::Enabled(const std::string& control) const { return Control(control).enabled; }

forms::Rect HeadlessWindow::ControlRect(const std::string& control) const {
  const auto* d = Control(control).design;
  // These two pictures have a fixed pixel size whatever the design says: at 15 twips per pixel the
  // corner button is 240 by 210 twips and the icon 480 by 480.
  if (d->kind == forms::Kind::PictureBox && d->picture == forms::Picture::CornerButton)
    return {d->rect.left, d->rect.top, 16 * m_kit.m_tpp, 14 * m_kit.m_tpp};
  if (d->kind == forms::Kind::PictureBox && d->picture == forms::Picture::ProgramIcon32)
    return {d->rect.left, d->rect.top, 32 * m_kit.m_tpp, 32 * m_kit.m_tpp};
  if (const auto& fit = Control(control).fit) {
    // Its left edge never moves; one that grew about its middle has moved its top.
    const int ty = m_kit.TwipsPerPixelY();
    // Pixels turned back into twips lose the remainder: a designed top of 100 is no multiple of 15
    // and could not come back. If the pixel row is unchanged, the designed twips are returned
    // instead.
    const int top =
        fit->top == forms::TwipsToPixelPosition(d->rect.top, ty) ? d->rect.top : fit->top * ty;
    return {d->rect.left, top, fit->width * m_kit.TwipsPerPixelX(), fit->height * ty};
  }
  return d->rect;
}

forms::Surface& HeadlessWindow::Drawing(const std::string& control) { return SurfaceOf(control); }

void HeadlessWindow::SetTimerEnabled(const std::string& timer, bool enabled) {
  auto it = m_timers.find(timer);
  if (it == m_timers.end()) Fail("window " + m_design.name + " has no timer " + timer);
  it->second = enabled;
}

std::uint32_t HeadlessWindow::IconHandle() const {
  return m_design.icon == forms::WindowIcon::None ? 0
                                                  : 0x7700u + static_cast<unsigned>(m_design.icon);
}

// --- toolkit -------------------------------------------------------------------------------

HeadlessToolkit::HeadlessToolkit() = default;
HeadlessToolkit::~HeadlessToolkit() = default;

// Set this before creating windows: each drawing surface copies the twips per pixel when it is
// built and does not follow a later change.
void HeadlessToolkit::SetScreen(int widthPixels, int heightPixels, int twipsPerPixel) {
  m_screenW = widthPixels;
  m_screenH = heightPixels;
  m_tpp = twipsPerPixel;
}

void HeadlessToolkit::SetScreenOrigin(int leftPixels, int topPixels) {
  m_screenLeft = leftPixels;
  m_screenTop = topPixels;
}

// With several open windows of one design the oldest is returned.
HeadlessWindow* HeadlessToolkit::Find(const std::string& name) {
  for (auto* w : m_windows)
    if (w->design().name == name) return w;
  return nullptr;
}

HeadlessWindow& HeadlessToolkit::Get(const std::string& name) {
  HeadlessWindow* w = Find(name);
  if (w == nullptr) Fail("window " + name + " is not open");
  return *w;
}

void HeadlessToolkit::FireTimers(int intervalMs) {
  // A copy: a tick may open or close windows.
  std::vector<HeadlessWindow*> windows = m_windows;
  for (auto* w : windows) {
    // An earlier tick may have deleted this window, so the pointer is only compared with the live
    // list before it is used. Windows opened by a tick are not in the copy and wait for the next
    // call.
    if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end()) continue;
    for (const auto& t : w->design().timers) {
      // alive is checked for each timer, since one timer of this window may have closed it before
      // the next is reached.
      if (t.intervalMs == intervalMs && w->alive()) w->FireTimer(t.name);
    }
  }
}

void HeadlessToolkit::Answer(int answer, std::function<void()> whileOpen) {
  m_answers.push_back({answer, std::move(whileOpen)});
}

// Actions queue per window name, so one meant for another dialog stays waiting until that dialog
// is shown.
void HeadlessToolkit::WhenModal(const std::string& name,
                                std::function<void(HeadlessWindow&)> action) {
  m_modalActions[name].push_back(std::move(action));
}

void HeadlessToolkit::Choose(std::string itemName, std::function<void()> whileOpen) {
  m_choices.push_back({std::move(itemName), std::move(whileOpen)});
}

// The caller owns the window; the toolkit keeps only a raw pointer, which Destroy removes. Handles
// go up from 0x10010 in steps of 0x10 and are not reused when a window closes.
std::unique_ptr<forms::NativeWindow> HeadlessToolkit::CreateWindow(
    const forms::WindowDesign& design, forms::WindowEvents& events) {
  auto w = std::make_unique<HeadlessWindow>(*this, design, events, m_nextHandle);
  m_nextHandle += 0x10;
  m_windows.push_back(w.get());
  log.push_back("create " + design.name);
  return w;
}

// Nothing waits here: the queued action runs to its end inside this call, and `closed` is then
// asked whether it finished the dialog.
void HeadlessToolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  auto& window = static_cast<HeadlessWindow&>(dialog);
  const std::string name = window.design().name;
  log.push_back("modal " + name);
  auto& queue = m_modalActions[name];
  if (!queue.empty()) {
    // Taken off the queue before it runs, so that a nested showing of the same dialog gets the
    // next action and not this one again.
    auto action = std::move(queue.front());
    queue.pop_front();
    action(window);
  }
  if (!closed()) {
    abandonedModals.push_back(name);
    // RequestClose aborts on a window that is already destroyed, hence the check. A handler that
    // refuses this request as well ends the test on the next line.
    if (window.alive()) window.RequestClose(forms::kCloseUser);
    if (!closed()) Fail("modal dialog " + name + " could not be closed");
  }
}

int HeadlessToolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                                const std::string& title, unsigned style) {
  log.push_back("box " + text);
  const bool yesNo = (style & 0xF) == forms::kMbYesNo;
  // The answer when none is queued: kIdCancel for a yes/no box, which is neither yes nor no, and
  // kIdOk for the rest.
  int answer = yesNo ? forms::kIdCancel : forms::kIdOk;
  std::function<void()> whileOpen;
  if (!m_answers.empty()) {
    // The entry leaves the queue before its action runs, so a box opened by that action takes the
    // next answer.
    answer = m_answers.front().answer;
    whileOpen = std::move(m_answers.front().whileOpen);
    m_answers.pop_front();
  } else {
    ++unansweredBoxes;
  }
  if (whileOpen) whileOpen();
  const std::string ownerName =
      owner ? static_cast<HeadlessWindow*>(owner)->design().name : std::string();
  // Recorded after the action, so boxes opened meanwhile come earlier in `boxes`, although the log
  // lists them in the order they were opened.
  boxes.push_back({text, title, style, answer, ownerName});
  return answer;
}

std::string HeadlessToolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const auto& w = static_cast<HeadlessWindow&>(owner);
  log.push_back("menu " + w.design().name);
  menus.push_back({w.design().name, menu});
  if (m_choices.empty()) return {};
  QueuedChoice choice = std::move(m_choices.front());
  m_choices.pop_front();
  // An index and not a reference, because the action may open another menu and make the vector
  // reallocate.
  const std::size_t shown = menus.size() - 1;
  // The previous value is put back afterwards, so once a nested menu closes, updates go to the
  // outer one again.
  const std::optional<std::size_t> outer = std::exchange(m_openMenu, shown);
  if (choice.whileOpen) choice.whileOpen();
  m_openMenu = outer;
  // A greyed item takes no click: the menu closes with no choice, as a real one would.
  if (const forms::MenuItem* item = forms::FindMenuItem(menus[shown].menu, choice.item);
      item && !item->enabled)
    return {};
  // A name that the menu does not contain is returned unchanged.
  return choice.item;
}

namespace {

// Copies only the enabled state, matched by name, and only for items without children. Items
// missing from the update keep their state, and new ones are not added.
void TakeStates(forms::MenuItem& shown, const forms::MenuItem& update) {
  if (const forms::MenuItem* same = forms::FindMenuItem(update, shown.name);
      same && shown.items.empty())
    shown.enabled = same->enabled;
  for (forms::MenuItem& child : shown.items) TakeStates(child, update);
}

}  // namespace

// Without an open menu the update is dropped and not logged. Otherwise it changes the recorded
// menu, which PopupMenu checks after the action, so an item greyed meanwhile can no longer be
// chosen.
void HeadlessToolkit::UpdatePopupMenu(const forms::MenuItem& menu) {
  if (!m_openMenu) return;
  log.push_back("menu update");
  TakeStates(menus[*m_openMenu].menu, menu);
}

// The call is recorded even when it fails. Only an add can fail; other messages return 1 whatever
// trayAvailable says.
std::int32_t HeadlessToolkit::ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) {
  trayCalls.push_back({message, record});
  return message == kNimAdd && !trayAvailable ? 0 : 1;
}

// Keeps the window's handle and not a pointer, so TrayWindow can tell when that window has closed.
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
  // Comes first because TrayWindow aborts when no menu was given, which makes the use of *trayMenu
  // below valid.
  HeadlessWindow& window = TrayWindow();
  // A host sends no choice of a greyed item.
  if (const forms::MenuItem* found = forms::FindMenuItem(*trayMenu, item); found && !found->enabled)
    return;
  window.ChooseFromSystemMenu(item);
}

void HeadlessToolkit::OpenTrayMenu() { TrayWindow().OpenSystemMenu(); }

// There is no event loop: the tests drive the windows directly, so this returns at once.
int HeadlessToolkit::Run() { return 0; }

}  // namespace vaskor::headless
