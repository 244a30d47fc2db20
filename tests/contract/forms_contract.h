// The forms contract as one table of cases (see platform/forms.h), run against every toolkit
// through a driver that acts as the user and looks at the pixels. Each toolkit's test runs
// every case: a difference between the toolkits shows as a failing case of one of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/forms_rules.h"

namespace vaskor::contract {

class Driver {
 public:
  virtual ~Driver() = default;
  virtual forms::Toolkit& Kit() = 0;
  // A left click, as the user gives it, in the middle of the control.
  virtual void Click(forms::NativeWindow& window, const std::string& control) = 0;
  // Lets what was asked for happen (painting, queued events).
  virtual void Settle() = 0;
  // A pixel of a drawing surface, counted from its inner top-left corner.
  virtual forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x,
                           int y) = 0;
  // The system's colour of a button's face.
  virtual forms::Rgb ButtonFace() = 0;
};

// What a window reports, counted.
class Recorder : public forms::WindowEvents {
 public:
  bool CloseRequested(int) override { return false; }
  void Click(const std::string& control) override { clicks.push_back(control); }
  void MouseDown(const std::string&, int, float, float) override {}
  void Timer(const std::string&) override {}
  std::vector<std::string> clicks;
};

// One window for a case: a surface "Pad" of 40 x 30 pixels, white unless told, a plain picture
// box "Plain" without a back colour, and two option buttons of one group, the first selected.
inline forms::WindowDesign CaseDesign(int tpp) {
  forms::WindowDesign d;
  d.name = "ContractCase";
  d.caption = "contract";
  d.clientWidth = 200 * tpp;
  d.clientHeight = 120 * tpp;
  d.showInTaskbar = false;
  d.controls = {
      {.name = "Pad",
       .kind = forms::Kind::PictureBox,
       .rect = {10 * tpp, 10 * tpp, 40 * tpp, 30 * tpp},
       .foreColor = forms::Rgb{0, 0, 0},
       .backColor = forms::Rgb{255, 255, 255}},
      {.name = "Plain",
       .kind = forms::Kind::PictureBox,
       .rect = {60 * tpp, 10 * tpp, 20 * tpp, 20 * tpp}},
      {.name = "First",
       .kind = forms::Kind::OptionButton,
       .text = "First",
       .rect = {10 * tpp, 50 * tpp, 80 * tpp, 20 * tpp},
       .tabIndex = 0,
       .value = true},
      {.name = "Second",
       .kind = forms::Kind::OptionButton,
       .text = "Second",
       .rect = {10 * tpp, 80 * tpp, 80 * tpp, 20 * tpp},
       .tabIndex = 1},
  };
  return d;
}

struct Case {
  const char* name;
  std::function<void(Driver&, forms::NativeWindow&, Recorder&, int tpp)> run;
};

inline bool Same(forms::Rgb a, forms::Rgb b) { return a == b; }

inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"ABoxLeavesOutItsRightAndBottomEdges",
       [](Driver& d, forms::NativeWindow& w, Recorder&, int tpp) {
         forms::Surface& s = w.Drawing("Pad");
         s.Clear();
         s.SetForeColor({0, 0, 0});
         // Corners given the wrong way round: the box is the same.
         s.Box(static_cast<float>(6 * tpp), static_cast<float>(8 * tpp),
               static_cast<float>(2 * tpp), static_cast<float>(3 * tpp));
         d.Settle();
         const forms::Rgb black{0, 0, 0}, white{255, 255, 255};
         EXPECT_EQ(d.Pixel(w, "Pad", 2, 3), black);
         EXPECT_EQ(d.Pixel(w, "Pad", 5, 7), black);
         EXPECT_EQ(d.Pixel(w, "Pad", 6, 7), white) << "right edge";
         EXPECT_EQ(d.Pixel(w, "Pad", 5, 8), white) << "bottom edge";
         EXPECT_EQ(d.Pixel(w, "Pad", 1, 3), white);
         EXPECT_EQ(d.Pixel(w, "Pad", 2, 2), white);
       }},
      {"ABoxPastTheSurfaceIsClippedToIt",
       [](Driver& d, forms::NativeWindow& w, Recorder&, int tpp) {
         forms::Surface& s = w.Drawing("Pad");
         s.Clear();
         s.SetForeColor({0, 0, 255});
         s.Box(static_cast<float>(-5 * tpp), 0, static_cast<float>(1000 * tpp),
               static_cast<float>(1000 * tpp));
         d.Settle();
         EXPECT_EQ(d.Pixel(w, "Pad", 0, 0), (forms::Rgb{0, 0, 255}));
         EXPECT_EQ(d.Pixel(w, "Pad", 39, 29), (forms::Rgb{0, 0, 255}));
       }},
      {"PrintMovesToTheStartOfTheNextLine",
       [](Driver&, forms::NativeWindow& w, Recorder&, int tpp) {
         forms::Surface& s = w.Drawing("Pad");
         s.Clear();
         s.SetCurrentPos(static_cast<float>(5 * tpp), static_cast<float>(2 * tpp));
         const float height = s.TextHeight("12");
         s.Print("12");
         EXPECT_EQ(s.CurrentX(), 0.0f);
         EXPECT_EQ(s.CurrentY(), static_cast<float>(2 * tpp) + height);
       }},
      {"ClearFillsWithTheBackColourAndGoesBackToTheCorner",
       [](Driver& d, forms::NativeWindow& w, Recorder&, int tpp) {
         forms::Surface& s = w.Drawing("Pad");
         s.SetForeColor({255, 0, 0});
         s.Box(0, 0, static_cast<float>(40 * tpp), static_cast<float>(30 * tpp));
         s.SetCurrentPos(100, 100);
         s.Clear();
         d.Settle();
         EXPECT_EQ(d.Pixel(w, "Pad", 20, 15), (forms::Rgb{255, 255, 255}));
         EXPECT_EQ(s.CurrentX(), 0.0f);
         EXPECT_EQ(s.CurrentY(), 0.0f);
       }},
      {"APictureBoxWithoutABackColourShowsTheButtonFace",
       [](Driver& d, forms::NativeWindow& w, Recorder&, int) {
         w.Drawing("Plain").Clear();
         d.Settle();
         EXPECT_EQ(d.Pixel(w, "Plain", 5, 5), d.ButtonFace());
       }},
      {"TheSurfaceIsItsDesignedSize",
       [](Driver&, forms::NativeWindow& w, Recorder&, int tpp) {
         EXPECT_EQ(w.Drawing("Pad").ScaleWidth(), static_cast<float>(40 * tpp));
         EXPECT_EQ(w.Drawing("Pad").ScaleHeight(), static_cast<float>(30 * tpp));
       }},
      {"AClickOnTheSelectedOptionIsNotReported",
       [](Driver& d, forms::NativeWindow& w, Recorder& events, int) {
         d.Click(w, "First");
         d.Settle();
         EXPECT_TRUE(events.clicks.empty());
         EXPECT_TRUE(w.Value("First"));
         d.Click(w, "Second");
         d.Settle();
         EXPECT_EQ(events.clicks, std::vector<std::string>{"Second"});
         EXPECT_TRUE(w.Value("Second"));
         EXPECT_FALSE(w.Value("First"));
       }},
  };
  return cases;
}

// Runs every case on a fresh window of the driver's toolkit.
inline void RunAll(Driver& driver) {
  const int tpp = driver.Kit().TwipsPerPixelX();
  const forms::WindowDesign design = CaseDesign(tpp);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Recorder events;
    std::unique_ptr<forms::NativeWindow> window = driver.Kit().CreateWindow(design, events);
    window->Show();
    driver.Settle();
    c.run(driver, *window, events, tpp);
    window->Destroy();
    driver.Settle();
  }
}

}  // namespace vaskor::contract
