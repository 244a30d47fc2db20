// What the headless controls' texts need and how a window fits its controls to them (see
// headless.h).
#include <algorithm>
#include <cmath>

#include "platform/forms_rules.h"
#include "platform/headless/headless.h"

namespace vaskor::headless {
namespace {

int Characters(const std::string& text) {
  int chars = 0;
  for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80 ? 1 : 0;
  return chars;
}

struct Metrics {
  int charPx, linePx;
};

// Rounds the scaled sizes to whole twips, then up to whole pixels, so that text is not measured
// too small: 100 twips at 15 per pixel give (100 + 14) / 15 = 7. The minimum of 1 keeps tiny
// scales from measuring as nothing; tpp must be positive.
Metrics MetricsAt(int tpp, double scale) {
  const int charTwips = static_cast<int>(std::lround(HeadlessSurface::kTextCharWidth * scale));
  const int lineTwips = static_cast<int>(std::lround(HeadlessSurface::kTextHeight * scale));
  return {std::max(1, (charTwips + tpp - 1) / tpp), std::max(1, (lineTwips + tpp - 1) / tpp)};
}

std::vector<std::string> LabelLines(const std::string& text, int width, const Metrics& m) {
  return forms::BreakIntoLines(
      text, width, [&m](const std::string& piece) { return Characters(piece) * m.charPx; });
}

}  // namespace

// Only a label uses width, to wrap its text; the other kinds are measured as one line plus button
// margins or the mark. An empty label still has one empty line, so it needs width 0 and one line
// of height.
forms::PixelSize HeadlessTextNeed(const std::string& text, forms::Kind kind, int width, int tpp,
                                  double scale) {
  const Metrics m = MetricsAt(tpp, scale);
  if (kind == forms::Kind::CommandButton) {
    return {Characters(text) * m.charPx + 2 * kButtonMarginPx, m.linePx + 2 * kButtonMarginPx};
  }
  if (kind != forms::Kind::Label) return {kMarkPx + Characters(text) * m.charPx, m.linePx};
  int widest = 0;
  const std::vector<std::string> lines = LabelLines(text, width, m);
  for (const std::string& line : lines) widest = std::max(widest, Characters(line) * m.charPx);
  return {widest, static_cast<int>(lines.size()) * m.linePx};
}

void HeadlessWindow::FitText(std::size_t index) {
  const forms::ControlDesign& d = m_design.controls[index];
  if (!forms::GrowsToHoldText(d)) return;
  const int tx = m_kit.TwipsPerPixelX(), ty = m_kit.TwipsPerPixelY();
  ControlState& state = Control(d.name);
  // The old fit is dropped first; otherwise current would start this control from its previous
  // size rather than from the designed one.
  state.fit.reset();
  // Gives the rectangle a control takes up now: its fit if it has one, else its design. One that
  // grows is also measured with its present text, so its needs count even before its own FitText
  // has run.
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
    // Starts from the designed size on each call, so a text that became shorter gets its full size
    // back.
    state.points = d.font->points;
    if (forms::KeepsToOneLine(d)) {
      const forms::PixelRect room = forms::TextRoom(m_design, index, tx, ty, current);
      // The width of 1 << 20 pixels keeps a label from wrapping at any practical length while
      // sizes are tried. With a design of 12 points, trying 9 measures at scale 0.75.
      state.points = forms::FittingPoints(d.font->points, room.width, [&](int points) {
        const double scale = static_cast<double>(points) / d.font->points;
        return HeadlessTextNeed(state.text, d.kind, 1 << 20, tx, scale).width;
      });
    }
  }
  const double scale = FontScale(d.name);
  const forms::PixelRect fit = forms::FitToText(
      m_design, index, tx, ty,
      [&state, &d, tx, scale](int width) {
        return HeadlessTextNeed(state.text, d.kind, width, tx, scale);
      },
      current);
  // An unset fit means the designed rectangle, which is how current reads it.
  if (fit != forms::DesignedPixelRect(d, tx, ty)) state.fit = fit;
  // The shown text is broken at the fitted width, not the designed one, with '\n' between its
  // lines.
  if (d.kind == forms::Kind::Label) {
    state.shown = forms::JoinLines(LabelLines(state.text, fit.width, MetricsAt(tx, scale)));
  }
}

}  // namespace vaskor::headless
