// The arithmetic that the real toolkits share: twips and pixels, the second-aligned delay, the
// tray callback and what a message box's style asks for.
#include "platform/forms_rules.h"

#include <gtest/gtest.h>

#include "platform/forms.h"

namespace vaskor::forms {
namespace {

// The quotient is truncated: 168 dpi gives 8.57 and so 8, 192 gives 7.5 and so 7. At 2000 dpi the
// whole part would be 0, which could not serve as a divisor, so the factor stays at least 1. A dpi
// of 0 yields 15, the same as 96 dpi.
TEST(FormsRules, TwipsPerPixelIsTheWholePartOf1440OverTheDpi) {
  const struct {
    int dpi, factor;
  } cases[] = {{96, 15}, {120, 12}, {144, 10}, {168, 8}, {192, 7}, {72, 20}, {2000, 1}, {0, 15}};
  for (const auto& c : cases) EXPECT_EQ(TwipsPerPixelForDpi(c.dpi), c.factor) << c.dpi;
}

// Positions take the floor, also below zero: -16 / 15 is -1.07, so the position is -2 while the
// size rounds to -1. At 8 twips per pixel, 4215 is 526.875: position 526, size 527.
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
  // Out-of-range input is capped at 30000, since converting so large a float straight to int is
  // undefined.
  EXPECT_EQ(SurfaceTwipsToPixel(1e30f, 15), 30000);
}

// The delay is 1000 - ms + 5, with ms first clamped to 0..999: -3 counts as 0, and 1500 counts as
// 999 rather than wrapping to 500.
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
  // From 950 ms on, a tick counts as having come before the boundary it was armed for.
  EXPECT_TRUE(SecondAlignedTickIsEarly(950));
}

TEST(FormsRules, TheTrayCallbackCarriesTheMouseMessageInTheLowWord) {
  EXPECT_EQ(TrayMouseMessage(516), kWmRButtonDown);
  // The high word, 1 here, is dropped, leaving 0x0201.
  EXPECT_EQ(TrayMouseMessage(0x00010201u), kWmLButtonDown);
}

TEST(FormsRules, AStyleWordNamesButtonsDefaultIconAndModality) {
  // 4132 is 4096 + 32 + 4: system modal, question icon, Yes/No. No default-button bit is set, so
  // the first button is the default.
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
  // Style 3 is Yes/No/Cancel, so here 0x200 does find a third button.
  EXPECT_EQ(BoxSpecFor(3 | 0x200).defaultAnswer, kIdCancel);
}

}  // namespace
}  // namespace vaskor::forms
