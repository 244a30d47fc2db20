// The headless windows: their controls, clicks, keys, timers, showing and placing (see
// headless.h).
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/forms_rules.h"

namespace vaskor::headless {

void Fail(const std::string& what) {
  std::fprintf(stderr, "headless: %s\n", what.c_str());
  std::abort();
}

namespace {

// Frame sizes in twips of the headless windows: a border on every side and a title bar.
constexpr int kFrame = 60;
constexpr int kTitle = 300;

}  // namespace

// --- window --------------------------------------------------------------------------------

HeadlessWindow::HeadlessWindow(HeadlessToolkit& kit, const forms::WindowDesign& design,
                               forms::WindowEvents& events, std::uint32_t handle)
    : m_kit(kit), m_design(design), m_events(events), m_handle(handle), m_caption(design.caption) {
  for (const auto& c : design.controls) {
    ControlState state{&c, c.text, c.value, c.enabled, nullptr};
    if (c.kind == forms::Kind::PictureBox && c.picture == forms::Picture::None) {
      // The 3-D border takes two pixels on each side from the drawing area.
      const int edge = c.sunkenBorder ? 2 : 0;
      state.surface = std::make_unique<HeadlessSurface>(
          static_cast<float>(c.rect.width - 2 * edge * kit.TwipsPerPixelX()),
          static_cast<float>(c.rect.height - 2 * edge * kit.TwipsPerPixelY()), kit.TwipsPerPixelX(),
          c.backColor.value_or(HeadlessToolkit::kButtonFace), c.foreColor.value_or(forms::Rgb{}));
    }
    m_controls.emplace(c.name, std::move(state));
  }
  for (std::size_t i = 0; i < design.controls.size(); ++i) FitText(i);
  for (const auto& t : design.timers) m_timers[t.name] = t.enabled;
  const bool framed = design.border != forms::Border::None;
  m_outer = {0, 0, design.clientWidth + (framed ? 2 * kFrame : 0),
             design.clientHeight + (framed ? 2 * kFrame + kTitle : 0)};
  if (design.clientPosition) {
    m_outer.left = design.clientPosition->x - (framed ? kFrame : 0);
    m_outer.top = design.clientPosition->y - (framed ? kFrame + kTitle : 0);
  }
}

HeadlessWindow::~HeadlessWindow() {
  if (m_alive) Destroy();
}

HeadlessWindow::ControlState& HeadlessWindow::Control(const std::string& name) {
  auto it = m_controls.find(name);
  if (it == m_controls.end()) Fail("window " + m_design.name + " has no control " + name);
  return it->second;
}

const HeadlessWindow::ControlState& HeadlessWindow::Control(const std::string& name) const {
  return const_cast<HeadlessWindow*>(this)->Control(name);
}

void HeadlessWindow::ClickOn(const std::string& control) {
  if (!m_alive) Fail("click on closed window " + m_design.name);
  ControlState& c = Control(control);
  if (!c.enabled || !TakesPress(control, 0, 0)) return;
  if (c.design->kind == forms::Kind::OptionButton) {
    if (c.value) return;  // already selected: nothing changes, nothing to report
    for (auto& [name, other] : m_controls) {
      if (other.design->kind == forms::Kind::OptionButton &&
          other.design->container == c.design->container)
        other.value = false;
    }
    c.value = true;
  } else if (c.design->kind == forms::Kind::CheckBox) {
    c.value = !c.value;
  } else if (c.design->kind == forms::Kind::ListBox) {
    // The line in the middle of the box, its lines as high as a surface's text.
    if (c.items.empty()) return;
    const int line = std::min(static_cast<int>(c.items.size()) - 1,
                              static_cast<int>(static_cast<float>(c.design->rect.height) / 2 /
                                               HeadlessSurface::kTextHeight));
    c.selected = {line};
  }
  m_events.Click(control);
}

void HeadlessWindow::Type(const std::string& control, const std::string& text) {
  Control(control).text = text;
}

const forms::ControlDesign* HeadlessWindow::ButtonWithRole(bool isDefault) const {
  for (const auto& c : m_design.controls) {
    if (c.kind == forms::Kind::CommandButton && (isDefault ? c.isDefault : c.isCancel)) return &c;
  }
  return nullptr;
}

void HeadlessWindow::PressEnter() {
  if (const auto* b = ButtonWithRole(true)) ClickOn(b->name);
}

void HeadlessWindow::PressEsc() {
  if (const auto* b = ButtonWithRole(false)) ClickOn(b->name);
}

bool HeadlessWindow::RequestClose(int origin) {
  if (!m_alive) Fail("close request on closed window " + m_design.name);
  return m_events.CloseRequested(origin);
}

void HeadlessWindow::SetCovered(bool covered) {
  if (covered || m_covered) m_coveredMs = m_kit.inputMs;
  m_covered = covered;
}

bool HeadlessWindow::TakesPress(const std::string& control, float x, float y) {
  if (!m_design.guardsPresses) return true;
  const forms::Rect at = control.empty() ? forms::Rect{} : ControlRect(control);
  const int tpp = m_kit.m_tpp;
  forms::PressHistory history = m_kit.Pressed((m_outer.left + at.left + static_cast<int>(x)) / tpp,
                                              (m_outer.top + at.top + static_cast<int>(y)) / tpp);
  if (m_covered) {
    history.msSinceCovered = 0;
  } else if (m_coveredMs) {
    history.msSinceCovered = m_kit.inputMs - *m_coveredMs;
  }
  return forms::GuardedWindowTakesPress(history, m_kit.doubleClick);
}

void HeadlessWindow::PressMouse(const std::string& control, int button, float x, float y) {
  if (!control.empty()) Control(control);
  if (!TakesPress(control, x, y)) return;
  m_events.MouseDown(control, button, x, y);
  if (button == forms::kLeftButton && !control.empty() && m_alive &&
      Control(control).design->kind == forms::Kind::PictureBox)
    m_events.Click(control);
}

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
  if (!m_design.activateOnShow) ++m_attentionCount;
  m_kit.log.push_back("show " + m_design.name);
}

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

void HeadlessWindow::SetText(const std::string& control, const std::string& text) {
  Control(control).text = text;
  for (std::size_t i = 0; i < m_design.controls.size(); ++i) {
    if (m_design.controls[i].name == control) FitText(i);
  }
}

std::string HeadlessWindow::Text(const std::string& control) const { return Control(control).text; }

std::string HeadlessWindow::ShownText(const std::string& control) const {
  const ControlState& c = Control(control);
  return c.design->kind == forms::Kind::Label ? c.shown : c.text;
}

int HeadlessWindow::DrawnLines(const std::string& control) const {
  const ControlState& c = Control(control);
  const int tx = m_kit.TwipsPerPixelX();
  const forms::PixelRect shown =
      c.fit ? *c.fit : forms::DesignedPixelRect(*c.design, tx, m_kit.TwipsPerPixelY());
  const forms::PixelSize one =
      HeadlessTextNeed("x", forms::Kind::Label, 1 << 20, tx, FontScale(control));
  const std::string text = ShownText(control);
  int lines = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    lines +=
        HeadlessTextNeed(line, forms::Kind::Label, shown.width, tx, FontScale(control)).height /
        one.height;
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

int HeadlessWindow::FontPoints(const std::string& control) const {
  const ControlState& c = Control(control);
  return c.design->font ? (c.points > 0 ? c.points : c.design->font->points) : 0;
}

double HeadlessWindow::FontScale(const std::string& control) const {
  const ControlState& c = Control(control);
  if (!c.design->font || c.design->font->points <= 0) return 1.0;
  return static_cast<double>(FontPoints(control)) / c.design->font->points;
}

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
  if (d->kind == forms::Kind::PictureBox && d->picture == forms::Picture::CornerButton)
    return {d->rect.left, d->rect.top, 16 * m_kit.m_tpp, 14 * m_kit.m_tpp};
  if (d->kind == forms::Kind::PictureBox && d->picture == forms::Picture::ProgramIcon32)
    return {d->rect.left, d->rect.top, 32 * m_kit.m_tpp, 32 * m_kit.m_tpp};
  if (const auto& fit = Control(control).fit) {
    // An edge that did not move keeps its twips; one that grew about its middle has moved its
    // top, a command button its left edge too.
    const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
    const int left =
        fit->left == forms::TwipsToPixelPosition(d->rect.left, tx) ? d->rect.left : fit->left * tx;
    const int top =
        fit->top == forms::TwipsToPixelPosition(d->rect.top, ty) ? d->rect.top : fit->top * ty;
    return {left, top, fit->width * tx, fit->height * ty};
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

}  // namespace vaskor::headless
