// The arithmetic that the real toolkits share: twips and pixels, the second-aligned delay, the
// tray callback, what a message box's style asks for and how a control grows to its text.
#include "platform/forms_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms.h"

namespace vaskor::forms {
namespace {

TEST(FormsRules, TwipsPerPixelIsTheWholePartOf1440OverTheDpi) {
  const struct {
    int dpi, factor;
  } cases[] = {{96, 15}, {120, 12}, {144, 10}, {168, 8}, {192, 7}, {72, 20}, {2000, 1}, {0, 15}};
  for (const auto& c : cases) EXPECT_EQ(TwipsPerPixelForDpi(c.dpi), c.factor) << c.dpi;
}

TEST(FormsRules, PositionsRoundDownSizesToTheNearestPixel) {
  const struct {
    int twips, tpp, position, size;
  } cases[] = {
      {0, 15, 0, 0},        {14, 15, 0, 1},       {15, 15, 1, 1},       {1678, 15, 111, 112},
      {-1, 15, -1, 0},      {-15, 15, -1, -1},    {-16, 15, -2, -1},    {7, 15, 0, 0},
      {8, 15, 0, 1},        {4215, 8, 526, 527},  {2160, 15, 144, 144}, {2160, 12, 180, 180},
      {2160, 10, 216, 216}, {1672, 15, 111, 111}, {1935, 12, 161, 161}, {1937, 15, 129, 129},
      {1943, 15, 129, 130}, {255, 15, 17, 17},    {4215, 15, 281, 281}, {1680, 15, 112, 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.twips);
    EXPECT_EQ(TwipsToPixelPosition(c.twips, c.tpp), c.position);
    EXPECT_EQ(TwipsToPixelSize(c.twips, c.tpp), c.size);
  }
  EXPECT_EQ(SurfaceTwipsToPixel(29.9f, 15), 1);
  EXPECT_EQ(SurfaceTwipsToPixel(-0.5f, 15), -1);
  EXPECT_EQ(SurfaceTwipsToPixel(1e30f, 15), 30000);
}

TEST(FormsRules, SecondAlignedTicksFireJustAfterTheNextSecond) {
  EXPECT_EQ(SecondAlignedDelayMs(0), 1005);
  EXPECT_EQ(SecondAlignedDelayMs(400), 605);
  EXPECT_EQ(SecondAlignedDelayMs(999), 6);
  EXPECT_EQ(SecondAlignedDelayMs(-3), 1005);
  EXPECT_EQ(SecondAlignedDelayMs(1500), 6);
  // Wherever in its second a tick is armed, it fires the slack after the next boundary.
  for (int ms : {1, 5, 250, 500, 949, 950, 998}) {
    EXPECT_EQ((ms + SecondAlignedDelayMs(ms)) % 1000, kSecondAlignedSlackMs) << ms;
  }
  EXPECT_FALSE(SecondAlignedTickIsEarly(4));
  EXPECT_FALSE(SecondAlignedTickIsEarly(949));
  EXPECT_TRUE(SecondAlignedTickIsEarly(950));
}

TEST(FormsRules, AGuardedWindowTakesOnlyPressesItsUserCanHaveMeant) {
  const DoubleClickSpan span{500, 2, 2};
  using Ms = std::optional<std::int64_t>;
  const struct {
    Ms sincePrevious;
    int dx, dy;
    Ms sinceCovered;
    bool taken;
  } cases[] = {
      // Never covered, no press before: a deliberate click.
      {{}, 0, 0, {}, true},
      // The second press of a double click, wherever the first landed.
      {80, 0, 0, {}, false},
      {499, 2, -2, {}, false},
      {300, -2, 1, 20000, false},
      // Input queued out of order is no later than the press before it.
      {-5, 0, 0, {}, false},
      // A press after the double-click time, or beyond its distance, begins a click of its own.
      {500, 0, 0, {}, true},
      {80, 3, 0, {}, true},
      {80, 0, -3, {}, true},
      // Uncovered a moment ago: the window that lay over it took the first click.
      {{}, 0, 0, 0, false},
      {900, 40, 0, 120, false},
      {900, 40, 0, 499, false},
      {{}, 0, 0, -30, false},
      {900, 40, 0, 500, true},
      {520, 0, 0, 20000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sincePrevious.value_or(-1) << " ms, " << c.dx << ","
                                    << c.dy << ", covered " << c.sinceCovered.value_or(-1));
    EXPECT_EQ(GuardedWindowTakesPress({c.sincePrevious, c.dx, c.dy, c.sinceCovered}, span),
              c.taken);
  }
  // The span is the system's: a wider rectangle and a longer time reach further.
  EXPECT_FALSE(GuardedWindowTakesPress({700, 4, 4, {}}, {800, 4, 4}));
  EXPECT_TRUE(GuardedWindowTakesPress({700, 5, 4, {}}, {800, 4, 4}));
}

TEST(FormsRules, AMenuSwallowsThePressesOfTheClicksThatOpenedIt) {
  const DoubleClickSpan span{400, 5, 5};
  const struct {
    std::int64_t ms;
    int dx, dy;
    bool onMenu, swallowed;
  } cases[] = {
      // Within the double-click time: anywhere on the menu, and at the opening point.
      {80, 4, 4, true, true},
      {300, 120, 60, true, true},
      {399, -30, -200, true, true},
      {80, 0, 0, false, true},
      {300, -8, 8, false, true},
      {300, 8, -8, false, true},
      {-20, 4, 4, true, true},
      // Off the menu and away from the point a press closes it; after the time it is the user's.
      {80, 9, 0, false, false},
      {80, 0, -9, false, false},
      {400, 4, 4, true, false},
      {400, 0, 0, false, false},
      {5000, 2, 2, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms at " << c.dx << "," << c.dy
                                    << (c.onMenu ? " on the menu" : " off it"));
    EXPECT_EQ(MenuSwallowsPress(c.ms, c.dx, c.dy, c.onMenu, span), c.swallowed);
  }
  // The clearance is a square of 17 pixels centred on the point.
  for (int d = -kMenuClearancePx; d <= kMenuClearancePx; ++d) {
    EXPECT_TRUE(NearMenuOpening(d, -d)) << d;
    EXPECT_FALSE(NearMenuOpening(d, kMenuClearancePx + 1)) << d;
    EXPECT_FALSE(NearMenuOpening(-kMenuClearancePx - 1, d)) << d;
  }
}

// The tray callback carries the mouse message in the low word of its lParam.
TEST(FormsRules, TheTrayCallbackIsWhatTheUserDidOnTheIcon) {
  const struct {
    std::uint32_t lParam;
    std::optional<TrayEvent> event;
  } cases[] = {
      {513, TrayEvent{TrayButton::Left, TrayAction::Press}},
      {0x00010201u, TrayEvent{TrayButton::Left, TrayAction::Press}},
      {514, TrayEvent{TrayButton::Left, TrayAction::Release}},
      {515, TrayEvent{TrayButton::Left, TrayAction::DoubleClick}},
      {516, TrayEvent{TrayButton::Right, TrayAction::Press}},
      {517, TrayEvent{TrayButton::Right, TrayAction::Release}},
      {518, TrayEvent{TrayButton::Right, TrayAction::DoubleClick}},
      {519, TrayEvent{TrayButton::Middle, TrayAction::Press}},
      {512, std::nullopt},  // a move over the icon
      {0, std::nullopt},
      {0x0400, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lParam);
    EXPECT_EQ(TrayEventOf(c.lParam), c.event);
  }
}

TEST(FormsRules, AStyleWordNamesButtonsDefaultIconAndModality) {
  const BoxSpec stop = BoxSpecFor(4132);  // the countdown's stop question
  EXPECT_EQ(stop.answers, (std::vector<int>{kIdYes, kIdNo}));
  EXPECT_EQ(stop.defaultAnswer, kIdYes);
  EXPECT_EQ(stop.icon, BoxIcon::Question);
  EXPECT_TRUE(stop.systemModal);

  const BoxSpec passed = BoxSpecFor(kMbYesNo | kMbIconQuestion | kMbDefButton2);
  EXPECT_EQ(passed.defaultAnswer, kIdNo);
  EXPECT_FALSE(passed.systemModal);

  const BoxSpec warning = BoxSpecFor(kMbOk | kMbIconWarning);
  EXPECT_EQ(warning.answers, std::vector<int>{kIdOk});
  EXPECT_EQ(warning.icon, BoxIcon::Warning);
  const BoxSpec okCancel = BoxSpecFor(1);
  EXPECT_EQ(okCancel.answers, (std::vector<int>{kIdOk, kIdCancel}));
  EXPECT_EQ(okCancel.defaultAnswer, kIdOk);
  EXPECT_EQ(BoxSpecFor(kMbOk | 0x200).defaultAnswer, kIdOk);  // no third button: the first
  EXPECT_EQ(BoxSpecFor(3 | 0x200).defaultAnswer, kIdCancel);
}

// A window of one pixel a twip: a frame with a title check box on its top edge, and in it a
// control "X" under test with neighbours beside it and under it.
WindowDesign GrowthWindow(Kind kind, Rect x) {
  WindowDesign d;
  d.name = "Growth";
  d.clientWidth = 400;
  d.clientHeight = 300;
  d.controls = {
      {.name = "F", .kind = Kind::Frame, .rect = {10, 20, 300, 200}},
      {.name = "Title", .kind = Kind::CheckBox, .rect = {20, 14, 50, 12}},
      {.name = "Other", .kind = Kind::Frame, .rect = {330, 20, 60, 200}},
      {.name = "X", .kind = kind, .rect = x, .container = "F"},
      {.name = "Beside", .kind = Kind::CommandButton, .rect = {150, 10, 40, 20}, .container = "F"},
      {.name = "Under", .kind = Kind::CommandButton, .rect = {10, 120, 40, 20}, .container = "F"},
  };
  return d;
}

// Text of a fixed line, or, for a label, `chars` characters of 10 x 10 broken at any width.
TextNeed Need(Kind kind, int chars, int lineHeight = 10) {
  return [kind, chars, lineHeight](int width) {
    if (kind != Kind::Label) return PixelSize{chars * 10, lineHeight};
    const int perLine = std::max(1, width / 10);
    return PixelSize{std::min(chars, perLine) * 10, (chars + perLine - 1) / perLine * 10};
  };
}

TEST(FormsRules, ATextGrowsFromItsPlaceUpToWhatANeighbourShowsOrTheFramesInnerEdge) {
  const struct {
    const char* what;
    Kind kind;
    Rect x;
    int chars, lineHeight;
    PixelRect fit;
  } cases[] = {
      {"held: as designed", Kind::CheckBox, {10, 40, 100, 20}, 5, 10, {10, 40, 100, 20}},
      {"grows right", Kind::CheckBox, {10, 40, 50, 20}, 12, 10, {10, 40, 120, 20}},
      {"stops at the frame's inner edge",
       Kind::CheckBox,
       {10, 40, 50, 20},
       40,
       10,
       {10, 40, 300 - kFrameInsetPx - 10, 20}},
      {"stops at the neighbour beside it",
       Kind::OptionButton,
       {10, 10, 50, 20},
       40,
       10,
       {10, 10, 140, 20}},
      {"taller: about its middle", Kind::CheckBox, {10, 40, 100, 10}, 3, 16, {10, 37, 100, 16}},
      {"a label breaks beside its neighbour and grows down",
       Kind::Label,
       {100, 10, 20, 10},
       10,
       10,
       {100, 10, 50, 20}},
      {"down only as far as the one under it",
       Kind::Label,
       {10, 100, 20, 10},
       100,
       10,
       {10, 100, 300 - kFrameInsetPx - 10, 20}},
      {"an empty rest over the neighbour beside it ends there",
       Kind::OptionButton,
       {100, 10, 60, 20},
       2,
       10,
       {100, 10, 50, 20}},
      {"a button held: as designed",
       Kind::CommandButton,
       {60, 40, 40, 20},
       4,
       10,
       {60, 40, 40, 20}},
      {"a button grows about its middle",
       Kind::CommandButton,
       {60, 40, 40, 20},
       6,
       10,
       {50, 40, 60, 20}},
      {"a button at the frame's inner edge grows on the other side",
       Kind::CommandButton,
       {5, 40, 40, 20},
       6,
       10,
       {kFrameInsetPx, 40, 60, 20}},
      {"a button stopped by its neighbour grows the rest the other way",
       Kind::CommandButton,
       {120, 10, 20, 20},
       6,
       10,
       {90, 10, 60, 20}},
      {"a button taller: about its middle",
       Kind::CommandButton,
       {60, 40, 40, 10},
       3,
       16,
       {60, 37, 40, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowDesign d = GrowthWindow(c.kind, c.x);
    const PixelRect fit =
        FitToText(d, 3, 1, 1, Need(c.kind, c.chars, c.lineHeight),
                  [&](std::size_t j) { return DesignedPixelRect(d.controls[j], 1, 1); });
    EXPECT_EQ(fit.left, c.fit.left);
    EXPECT_EQ(fit.top, c.fit.top);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}

TEST(FormsRules, ATitleOnItsFramesEdgeGrowsOverTheFrameButNotIntoTheNextFrame) {
  const WindowDesign d = GrowthWindow(Kind::Label, {10, 40, 100, 20});
  const PixelRect fit = FitToText(d, 1, 1, 1, Need(Kind::CheckBox, 100), [&](std::size_t j) {
    return DesignedPixelRect(d.controls[j], 1, 1);
  });
  EXPECT_EQ(fit.left, 20);
  EXPECT_EQ(fit.Right(), 330);
}

// A centred label's one line, `chars` characters `points` pixels wide at each size.
LineWidthAt Line(int chars) {
  return [chars](int points) { return chars * points; };
}

TEST(FormsRules, AOneLineLabelTakesTheLargestWholeSizeWhoseLineFitsItsRoom) {
  const struct {
    const char* what;
    int designed, chars;
    int room, points;
  } cases[] = {
      {"fits as designed", 18, 10, 180, 18},
      {"one size down", 18, 10, 179, 17},
      {"the largest that fits, not the smallest", 18, 10, 120, 12},
      {"exactly the ninth point", 18, 10, 90, 9},
      {"nothing fits: cut at 9", 18, 10, 50, 9},
      {"designed at 9 stays", 9, 40, 50, 9},
      {"designed smaller than 9 is never made larger", 8, 40, 50, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FittingPoints(c.designed, c.room, Line(c.chars)), c.points);
  }
}

TEST(FormsRules, AOneLineLabelsRoomIsWhatTheGrowthRuleCanGiveIt) {
  const struct {
    const char* what;
    Rect x;
    PixelRect room;
  } cases[] = {
      {"right to its neighbour, down to the one under it", {10, 10, 50, 20}, {10, 10, 140, 110}},
      {"right to the frame's inner edge, down to its edge",
       {10, 150, 50, 20},
       {10, 150, 300 - kFrameInsetPx - 10, 200 - kFrameInsetPx - 150}},
      {"a neighbour it stands on by design does not bound it",
       {140, 10, 20, 20},
       {140, 10, 300 - kFrameInsetPx - 140, 200 - kFrameInsetPx - 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowDesign d = GrowthWindow(Kind::Label, c.x);
    d.controls[3].align = Align::Center;
    EXPECT_TRUE(KeepsToOneLine(d.controls[3]));
    const PixelRect room =
        TextRoom(d, 3, 1, 1, [&](std::size_t j) { return DesignedPixelRect(d.controls[j], 1, 1); });
    EXPECT_EQ(room, c.room);
    // The room is exactly what FitToText gives the longest text.
    EXPECT_EQ(FitToText(d, 3, 1, 1, Need(Kind::Label, 1000),
                        [&](std::size_t j) { return DesignedPixelRect(d.controls[j], 1, 1); }),
              c.room);
  }
  ControlDesign left{.kind = Kind::Label, .align = Align::Left};
  ControlDesign check{.kind = Kind::CheckBox, .align = Align::Center};
  EXPECT_FALSE(KeepsToOneLine(left));
  EXPECT_FALSE(KeepsToOneLine(check));
}

// The text with a "|" at every place where a line may start.
std::string Breaks(const std::string& text) {
  std::string marked;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (MayBreakBefore(text, i)) marked += '|';
    marked += text[i];
  }
  return marked;
}

TEST(FormsRules, ALabelMayBreakOnlyBetweenPhrases) {
  const struct {
    const char* text;
    const char* breaks;
  } cases[] = {
      {"NTでは使用不可", "NTでは|使用不可"},
      {"右上に終了ボタンを表示", "右上に|終了|ボタンを|表示"},
      {"警告: 著作権は作者にあります。改変", "警告: |著作権は|作者にあります。|改変"},
      {"「終了」します。」", "「終了」|します。」"},
      {"（注）本", "（注）|本"},
      {"ｼｽﾃﾑ情報", "ｼｽﾃﾑ|情報"},
      {"Copyright (C) 2026 Vaskor.", "Copyright |(C) |2026 |Vaskor."},
      {"a  b", "a  |b"},
      {"一\n二", "一\n|二"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Breaks(c.text), c.breaks) << c.text;
  // Inside a character of several bytes: no place at all.
  EXPECT_FALSE(MayBreakBefore("使用", 1));
}

TEST(FormsRules, ALabelsLinesAreAsLongAsThePlacesToBreakAllow) {
  int measured = 0;
  // Ten pixels a character.
  const PieceWidth width = [&measured](const std::string& piece) {
    ++measured;
    int chars = 0;
    for (unsigned char ch : piece) chars += (ch & 0xC0) != 0x80 ? 1 : 0;
    return chars * 10;
  };
  using Lines = std::vector<std::string>;
  const struct {
    const char* what;
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      {"fits", "NTでは使用不可", 80, {"NTでは使用不可"}},
      {"between the phrases", "NTでは使用不可", 60, {"NTでは", "使用不可"}},
      {"the last place that fits", "右上に終了ボタンを表示", 70, {"右上に終了", "ボタンを表示"}},
      {"a phrase wider than the line: between characters",
       "NTでは使用不可",
       35,
       {"NTで", "は", "使用不", "可"}},
      {"the spaces at a break dropped", "ab cd  ef", 50, {"ab cd", "ef"}},
      {"a line feed always breaks", "一\n二三", 100, {"一", "二三"}},
      {"empty", "", 10, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BreakIntoLines(c.text, c.width, width), c.lines);
  }
  measured = 0;
  EXPECT_EQ(JoinLines(BreakIntoLines("NTでは使用不可", 80, width)), "NTでは使用不可");
  EXPECT_EQ(measured, 1) << "a text that fits is measured once";
  EXPECT_EQ(JoinLines({"NTでは", "使用不可"}), "NTでは\n使用不可");
}

}  // namespace
}  // namespace vaskor::forms
