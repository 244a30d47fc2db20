// Where the corner button and the countdown stand on desktops whose primary screen does not
// start at the desktop's origin (a monitor left of or above it).
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

struct Layout {
  const char* name;
  int width, height, tpp;  // the primary screen, pixels
  int left, top;           // where it starts on the desktop, pixels
  // Expected: the corner button's top-left in pixels; the countdown's outer right and bottom
  // in twips (its bottom stands 400 twips above the screen's).
  int cornerX, cornerY;
  int countdownRight, countdownBottom;
};

const Layout kLayouts[] = {
    {"Alone", 1024, 768, 15, 0, 0, 1008, 0, 15360, 11120},
    {"RightOfAnother", 1280, 768, 15, 1024, 0, 2288, 0, 34560, 11120},
    {"BelowAnother", 1920, 1080, 15, 0, 768, 1904, 768, 28800, 27320},
    {"LeftOfTheOrigin", 800, 600, 15, -800, 0, -16, 0, 0, 8600},
    {"AtEightTwips", 1600, 900, 8, 1280, 124, 2864, 124, 23040, 7792},
};

class Placement : public ProgramTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(Placement, TheCornerButtonAndTheCountdownKeepToThePrimaryScreen) {
  const Layout& l = GetParam();
  kit.SetScreen(l.width, l.height, l.tpp);
  kit.SetScreenOrigin(l.left, l.top);
  Start();
  EXPECT_EQ(W("EForm").outer(),
            (forms::Rect{l.cornerX * l.tpp, l.cornerY * l.tpp, 16 * l.tpp, 14 * l.tpp}));

  Menu("MnuTimeExit_60");
  const forms::Rect r = W("TimerFrm").outer();
  EXPECT_EQ(r.left + r.width, l.countdownRight);
  EXPECT_EQ(r.top + r.height, l.countdownBottom);
}

INSTANTIATE_TEST_SUITE_P(Desktops, Placement, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vaskor::testing
