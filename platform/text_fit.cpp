// Controls fitted to their texts: a label's or button's room, its font size and its grown
// rectangle (see forms_rules.h).
#include <algorithm>

#include "platform/forms_design.h"
#include "platform/forms_rules.h"

namespace vaskor::forms {
namespace {

// The room a container offers its controls, in its own pixels.
PixelRect RoomOf(const WindowDesign& design, const ControlDesign& control, int tppX, int tppY) {
  if (control.container.empty()) {
    return {0, 0, TwipsToPixelSize(design.clientWidth, tppX),
            TwipsToPixelSize(design.clientHeight, tppY)};
  }
  for (const ControlDesign& c : design.controls) {
    if (c.name != control.container) continue;
    const PixelRect frame = DesignedPixelRect(c, tppX, tppY);
    // Measured from the frame's own corner, as the controls in it are, so the frame's left and top
    // play no part; a frame smaller than its two insets offers no room instead of a negative one.
    return {kFrameInsetPx, kFrameInsetPx, std::max(0, frame.width - 2 * kFrameInsetPx),
            std::max(0, frame.height - 2 * kFrameInsetPx)};
  }
  // A container that no control of the design bears the name of sets no practical limit: 1 << 20
  // is over a million pixels.
  return {0, 0, 1 << 20, 1 << 20};
}

// Both comparisons are strict, so spans that merely touch do not meet: rows 0 to 10 and rows 10 to
// 20 are neighbours, not a collision.
bool RowsMeet(const PixelRect& a, int top, int bottom) {
  return a.top < bottom && top < a.Bottom();
}
bool ColumnsMeet(const PixelRect& a, int left, int right) {
  return a.left < right && left < a.Right();
}

}  // namespace

bool Overlap(const PixelRect& a, const PixelRect& b) {
  // The size tests are needed because an empty rectangle lying inside another would still pass
  // both strict span tests.
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 &&
         ColumnsMeet(a, b.left, b.Right()) && RowsMeet(a, b.top, b.Bottom());
}

bool GrowsToHoldText(const ControlDesign& control) {
  return control.kind == Kind::Label || control.kind == Kind::CheckBox ||
         control.kind == Kind::OptionButton || control.kind == Kind::CommandButton;
}

// The part of the shown rectangle that the text takes up. Left-aligned text leaves the rest on its
// right empty, so the box ends at the text's width; for the other kinds and alignments the whole
// rectangle counts.
PixelRect ContentBox(const ControlDesign& control, const PixelRect& shown, const PixelSize& need) {
  const bool leftText = control.kind == Kind::CheckBox || control.kind == Kind::OptionButton ||
                        (control.kind == Kind::Label && control.align == Align::Left);
  if (!leftText) return shown;
  return {shown.left, shown.top, std::min(shown.width, need.width), shown.height};
}

PixelRect DesignedPixelRect(const ControlDesign& control, int tppX, int tppY) {
  const Rect& r = control.rect;
  // For a line, the rect's width and height hold its second end point, not a size, and the ends
  // may come in either order. The pen's thickness is spread about the line: ends at x 10 and 50
  // with a pen of 3 give before = 1, left 9 and width 43. The pen is at least 1, so a level or
  // upright line still has an area.
  if (control.kind == Kind::Line) {
    const int x1 = TwipsToPixelPosition(r.left, tppX), y1 = TwipsToPixelPosition(r.top, tppY);
    const int x2 = TwipsToPixelPosition(r.width, tppX), y2 = TwipsToPixelPosition(r.height, tppY);
    const int pen = std::max(1, control.lineWidth), before = (pen - 1) / 2;
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    return {l - before, t - before, std::max(x1, x2) - l + pen, std::max(y1, y2) - t + pen};
  }
  return {TwipsToPixelPosition(r.left, tppX), TwipsToPixelPosition(r.top, tppY),
          TwipsToPixelSize(r.width, tppX), TwipsToPixelSize(r.height, tppY)};
}

namespace {

// How far a control may grow: up to its container's inner edge and the neighbours of its
// container that it stands clear of by design.
struct Growth {
  PixelRect designed, room;
  std::vector<PixelRect> others;

  Growth(const WindowDesign& design, std::size_t index, int tppX, int tppY,
         const std::function<PixelRect(std::size_t)>& current)
      : designed(DesignedPixelRect(design.controls[index], tppX, tppY)),
        room(RoomOf(design, design.controls[index], tppX, tppY)) {
    const ControlDesign& control = design.controls[index];
    for (std::size_t j = 0; j < design.controls.size(); ++j) {
      const ControlDesign& c = design.controls[j];
      if (j == index || c.container != control.container) continue;
      // Whether a neighbour counts is settled by the designed rectangles, while the limit it sets
      // comes from current, so room that a neighbour has already taken is not handed out again.
      if (Overlap(DesignedPixelRect(c, tppX, tppY), designed)) continue;
      others.push_back(current(j));
    }
  }
  // How far right the rows top..bottom are free; how far down, or up, the columns are.
  int RightLimit(int top, int bottom) const {
    // Starting from the farther of the two edges keeps the limit from falling inside the designed
    // rectangle, even for a control designed past its container's edge. A neighbour counts only if
    // it shares the rows and starts at or beyond the designed right edge: with that edge at 100,
    // the room ending at 300 and a neighbour at 180, the limit is 180.
    int limit = std::max(designed.Right(), room.Right());
    for (const PixelRect& o : others) {
      if (RowsMeet(o, top, bottom) && o.left >= designed.Right()) limit = std::min(limit, o.left);
    }
    return limit;
  }
  int LeftLimit(int top, int bottom) const {
    int limit = std::min(designed.left, room.left);
    for (const PixelRect& o : others) {
      if (RowsMeet(o, top, bottom) && o.Right() <= designed.left)
        limit = std::max(limit, o.Right());
    }
    return limit;
  }
  int BottomLimit(int left, int right) const {
    int limit = std::max(designed.Bottom(), room.Bottom());
    for (const PixelRect& o : others) {
      if (ColumnsMeet(o, left, right) && o.top >= designed.Bottom()) limit = std::min(limit, o.top);
    }
    return limit;
  }
  int TopLimit(int left, int right) const {
    int limit = std::min(designed.top, room.top);
    for (const PixelRect& o : others) {
      if (ColumnsMeet(o, left, right) && o.Bottom() <= designed.top)
        limit = std::max(limit, o.Bottom());
    }
    return limit;
  }
};

}  // namespace

bool KeepsToOneLine(const ControlDesign& control) {
  return control.kind == Kind::Label && control.align == Align::Center;
}

PixelRect TextRoom(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                   const std::function<PixelRect(std::size_t)>& current) {
  if (!GrowsToHoldText(design.controls[index])) {
    return DesignedPixelRect(design.controls[index], tppX, tppY);
  }
  const Growth g(design, index, tppX, tppY, current);
  PixelRect r = g.designed;
  // The width is settled first, in the designed rows; the height is then measured under the
  // widened columns, so a neighbour below the added width also holds it back.
  r.width = std::max(r.width, g.RightLimit(r.top, r.Bottom()) - r.left);
  r.height = std::max(r.height, g.BottomLimit(r.left, r.Right()) - r.top);
  return r;
}

// Steps down a point at a time and takes the first size whose line fits. The smallest size is
// returned without being measured, so the text may still be too wide there, and a design already
// at or below that size keeps its own. With a floor below 10 and a room of 100, widths of 130, 118
// and 99 at 12, 11 and 10 points give 10.
int FittingPoints(int designedPoints, int roomWidth, const LineWidthAt& lineWidthAt) {
  for (int points = designedPoints; points > kSmallestFitPoints; --points) {
    if (lineWidthAt(points) <= roomWidth) return points;
  }
  return std::min(designedPoints, kSmallestFitPoints);
}

PixelRect FitToText(const WindowDesign& design, std::size_t index, int tppX, int tppY,
                    const TextNeed& need, const std::function<PixelRect(std::size_t)>& current) {
  const ControlDesign& control = design.controls[index];
  const PixelRect designed = DesignedPixelRect(control, tppX, tppY);
  if (!GrowsToHoldText(control)) return designed;
  const Growth g(design, index, tppX, tppY, current);
  auto rightLimit = [&g](int top, int bottom) { return g.RightLimit(top, bottom); };
  auto bottomLimit = [&g](int left, int right) { return g.BottomLimit(left, right); };
  auto topLimit = [&g](int left, int right) { return g.TopLimit(left, right); };

  PixelRect fit = designed;
  if (control.kind == Kind::CommandButton) {
    // About its middle both ways: half the missing pixels on each side as far as that side is
    // free, the other side taking what one cannot.
    const PixelSize text = need(1 << 20);
    auto grow = [](int& start, int& size, int want, int before, int after) {
      if (want <= size) return;
      const int missing = want - size;
      int lead = std::min(missing / 2, std::max(0, before));
      const int trail = std::min(missing - lead, std::max(0, after));
      // The leading side is worked out again once the trailing share is known, to take what that
      // side could not. Growing from 80 to 101 with 30 free before and 3 after: lead is first 10,
      // trail 3, then lead becomes 18. If both sides run short, the size stays below want.
      lead = std::min(missing - trail, std::max(0, before));
      start -= lead;
      size += lead + trail;
    };
    // Height goes first, so that the sideways limits below are taken over the grown rows and see
    // neighbours that stand beside the added ones.
    grow(fit.top, fit.height, text.height, fit.top - topLimit(fit.left, fit.Right()),
         bottomLimit(fit.left, fit.Right()) - fit.Bottom());
    grow(fit.left, fit.width, text.width, fit.left - g.LeftLimit(fit.top, fit.Bottom()),
         rightLimit(fit.top, fit.Bottom()) - fit.Right());
    return fit;
  }
  if (control.kind == Kind::Label) {
    const PixelSize line = need(1 << 20);
    // A label widens to the right before it wraps, keeping its left and top edges.
    if (line.width > fit.width) {
      fit.width = std::min(line.width, rightLimit(fit.top, fit.Bottom()) - fit.left);
      fit.width = std::max(fit.width, designed.width);
    }
    // Measured again at the settled width, since the number of wrapped lines depends on it; the
    // label then grows downwards only, as far as the columns below are free.
    const PixelSize wrapped = need(fit.width);
    if (wrapped.height > fit.height) {
      fit.height = std::min(wrapped.height, bottomLimit(fit.left, fit.Right()) - fit.top);
      fit.height = std::max(fit.height, designed.height);
    }
    return fit;
  }
  const PixelSize line = need(1 << 20);
  if (line.height > fit.height) {
    // About the middle: half the missing rows above, half below, each as far as is free.
    const int missing = line.height - fit.height;
    // Unlike a command button's, a side's shortfall is not passed to the other: with 5 rows
    // missing and 1 free above, the control gains 1 above and 3 below, 4 in all.
    const int up =
        std::min(missing / 2, fit.top - std::min(fit.top, topLimit(fit.left, fit.Right())));
    const int down = std::min(missing - missing / 2,
                              std::max(0, bottomLimit(fit.left, fit.Right()) - fit.Bottom()));
    fit.top -= up;
    fit.height += up + down;
  }
  if (line.width > fit.width) {
    // Growth is to the right only, so the left edge stays in place; the limit is taken over the
    // rows as just grown.
    fit.width = std::max(designed.width,
                         std::min(line.width, rightLimit(fit.top, fit.Bottom()) - fit.left));
  }
  // The empty rest of a designed rectangle that reaches over a neighbour beside it ends at the
  // neighbour: a button paints all of its rectangle, and would cut the neighbour's first
  // columns. A frame it stands on as its title is not beside it.
  for (std::size_t j = 0; j < design.controls.size(); ++j) {
    const ControlDesign& c = design.controls[j];
    if (j == index || c.container != control.container || c.kind == Kind::Frame ||
        c.kind == Kind::Line) {
      continue;
    }
    const PixelRect o = DesignedPixelRect(c, tppX, tppY);
    if (Overlap(o, designed) && o.left > fit.left + line.width && o.left < fit.Right()) {
      fit.width = o.left - fit.left;
    }
  }
  return fit;
}

}  // namespace vaskor::forms
