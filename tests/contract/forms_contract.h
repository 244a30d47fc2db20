// The forms contract as one table of cases (see platform/forms.h), run against every toolkit
// through a driver that acts as the user and looks at the pixels. Each toolkit's test runs
// every case: a difference between the toolkits shows as a failing case of one of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
  // What a label's, check box's or option button's text (with its mark) needs, in pixels, laid
  // out as the toolkit draws it at the control's present width.
  virtual forms::PixelSize TextNeed(forms::NativeWindow& window, const std::string& control) = 0;
  // How wide a label's text is on one line, in the font the toolkit shows it in.
  virtual int LineWidth(forms::NativeWindow& window, const std::string& control) = 0;
  // The part of that which the drawn text and mark cover.
  virtual forms::PixelSize TextInk(forms::NativeWindow& window, const std::string& control) {
    return TextNeed(window, control);
  }
  // A label's text as the toolkit holds it to draw (a line feed where it was broken into lines),
  // and how many lines the toolkit draws of it at the label's present width.
  struct ShownLines {
    std::string text;
    int lines = 0;
  };
  virtual ShownLines Lines(forms::NativeWindow& window, const std::string& control) = 0;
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

// Texts too large for their designed sizes, with room to grow: a check box of one long line
// with the frame's inner edge far to its right, a label that must break into lines between
// its designed left edge and a neighbour beside it (each of its phrases fits there at every
// dpi the tests run at), a check box that a neighbour stops short of its text, and command
// buttons too narrow for theirs, one free on both sides and one near the frame's inner edge.
inline forms::WindowDesign TextsDesign(int tpp) {
  const char* longText = "右上に終了ボタンを表示";
  forms::WindowDesign d;
  d.name = "ContractTexts";
  d.caption = "texts";
  d.clientWidth = 460 * tpp;
  d.clientHeight = 330 * tpp;
  d.showInTaskbar = false;
  auto at = [tpp](int l, int t, int w, int h) {
    return forms::Rect{l * tpp, t * tpp, w * tpp, h * tpp};
  };
  d.controls = {
      {.name = "Box", .kind = forms::Kind::Frame, .rect = at(10, 10, 440, 310)},
      {.name = "Long",
       .kind = forms::Kind::CheckBox,
       .text = longText,
       .rect = at(8, 12, 40, 8),
       .container = "Box",
       .tabIndex = 0},
      {.name = "Note",
       .kind = forms::Kind::Label,
       .text = "NTでは使用不可",
       .rect = at(8, 40, 30, 10),
       .container = "Box"},
      {.name = "Beside",
       .kind = forms::Kind::OptionButton,
       .text = "A",
       .rect = at(88, 40, 60, 20),
       .container = "Box",
       .tabIndex = 1},
      {.name = "Under",
       .kind = forms::Kind::OptionButton,
       .text = "B",
       .rect = at(8, 240, 60, 20),
       .container = "Box",
       .tabIndex = 2},
      {.name = "Stopped",
       .kind = forms::Kind::CheckBox,
       .text = longText,
       .rect = at(8, 270, 40, 20),
       .container = "Box",
       .tabIndex = 3},
      {.name = "Reach",
       .kind = forms::Kind::OptionButton,
       .text = "C",
       .rect = at(200, 40, 80, 20),
       .container = "Box",
       .tabIndex = 5},
      {.name = "Mark",
       .kind = forms::Kind::Label,
       .text = "M",
       .rect = at(270, 40, 60, 20),
       .container = "Box"},
      {.name = "Heading",
       .kind = forms::Kind::Label,
       .text = "確認",
       .rect = at(140, 100, 100, 30),
       .container = "Box",
       .align = forms::Align::Center,
       .font = forms::Font{"sans-serif", 18, forms::kShiftJisCharset}},
      {.name = "HeadingEnd",
       .kind = forms::Kind::CommandButton,
       .text = "E",
       .rect = at(250, 100, 40, 30),
       .container = "Box",
       .tabIndex = 6},
      {.name = "Wall",
       .kind = forms::Kind::CommandButton,
       .text = "W",
       .rect = at(70, 270, 40, 20),
       .container = "Box",
       .tabIndex = 4},
      {.name = "Press",
       .kind = forms::Kind::CommandButton,
       .text = "ｼｽﾃﾑ情報(&S)...",
       .rect = at(250, 200, 40, 20),
       .container = "Box",
       .tabIndex = 7},
      {.name = "PressAtTheEdge",
       .kind = forms::Kind::CommandButton,
       .text = "ｼｽﾃﾑ情報(&S)...",
       .rect = at(396, 170, 40, 20),
       .container = "Box",
       .tabIndex = 8},
  };
  return d;
}

// The controls that show a text of one line or more and must hold it.
inline bool HoldsText(const forms::ControlDesign& c) {
  return c.kind == forms::Kind::Label || c.kind == forms::Kind::CheckBox ||
         c.kind == forms::Kind::OptionButton || c.kind == forms::Kind::CommandButton;
}

// A label's lines break only where its text may break (forms::MayBreakBefore), and the toolkit
// draws no other break of its own: the lines as shown are the label's text, each break at an
// allowed place, the spaces there (and a line feed of the text) dropped.
inline void ExpectBreaksBetweenPhrases(Driver& d, forms::NativeWindow& w,
                                       const forms::ControlDesign& c) {
  const std::string whole = w.Text(c.name);
  if (whole.empty()) return;
  const Driver::ShownLines shown = d.Lines(w, c.name);
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = shown.text.find('\n', start);
    pieces.push_back(shown.text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(shown.lines, static_cast<int>(pieces.size()))
      << "the toolkit breaks \"" << shown.text << "\" into lines of its own";
  std::size_t at = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      while (at < whole.size() && (whole[at] == ' ' || whole[at] == '\n')) ++at;
      EXPECT_TRUE(forms::MayBreakBefore(whole, at))
          << "a line breaks inside a word: \"" << pieces[i - 1] << "\" / \"" << pieces[i] << "\"";
    }
    ASSERT_EQ(whole.compare(at, pieces[i].size(), pieces[i]), 0)
        << "the lines \"" << shown.text << "\" are not the text \"" << whole << "\"";
    at += pieces[i].size();
  }
  while (at < whole.size() && whole[at] == ' ') ++at;
  EXPECT_EQ(at, whole.size()) << "the lines \"" << shown.text << "\" leave out text";
}

inline forms::PixelRect Pixels(const forms::Rect& r, int tppX, int tppY) {
  return {forms::TwipsToPixelPosition(r.left, tppX), forms::TwipsToPixelPosition(r.top, tppY),
          forms::TwipsToPixelSize(r.width, tppX), forms::TwipsToPixelSize(r.height, tppY)};
}

// The layout rule on one shown window: every text control holds its text (unless `except`
// names it), stays inside its container and covers nothing that a control of its container
// shows which it stood clear of by design; a label, check box or option button keeps its
// designed left edge, a command button still covers its designed rectangle; a label's lines
// break only between phrases.
inline void ExpectTextsFit(Driver& d, forms::NativeWindow& w, const forms::WindowDesign& design,
                           const std::vector<std::string>& except = {}) {
  const int tx = d.Kit().TwipsPerPixelX(), ty = d.Kit().TwipsPerPixelY();
  auto shown = [&](const forms::ControlDesign& c) {
    return c.kind == forms::Kind::Line ? forms::DesignedPixelRect(c, tx, ty)
                                       : Pixels(w.ControlRect(c.name), tx, ty);
  };
  // What a neighbour shows: a text's empty rest may lie under another control.
  auto content = [&](const forms::ControlDesign& c) {
    const forms::PixelRect r = shown(c);
    return HoldsText(c) ? forms::ContentBox(c, r, d.TextInk(w, c.name)) : r;
  };
  for (const forms::ControlDesign& c : design.controls) {
    if (!HoldsText(c)) continue;
    SCOPED_TRACE(design.name + "." + c.name);
    const forms::PixelRect r = shown(c);
    const forms::PixelRect designed = forms::DesignedPixelRect(c, tx, ty);
    if (c.kind == forms::Kind::CommandButton) {
      EXPECT_LE(r.left, designed.left);
      EXPECT_LE(r.top, designed.top);
      EXPECT_GE(r.Right(), designed.Right());
      EXPECT_GE(r.Bottom(), designed.Bottom());
    } else {
      EXPECT_EQ(r.left, designed.left);
      EXPECT_GE(r.height, designed.height);
    }
    if (c.kind == forms::Kind::Label) ExpectBreaksBetweenPhrases(d, w, c);
    if (r.width < designed.width) {
      // Narrower only where its empty rest reached over a neighbour that begins there.
      bool neighbourThere = false;
      for (const forms::ControlDesign& o : design.controls) {
        neighbourThere |= &o != &c && o.container == c.container && o.kind != forms::Kind::Frame &&
                          forms::DesignedPixelRect(o, tx, ty).left == r.Right();
      }
      EXPECT_TRUE(neighbourThere) << r.width << " < " << designed.width;
    }
    if (std::find(except.begin(), except.end(), c.name) == except.end()) {
      const forms::PixelSize need = d.TextNeed(w, c.name);
      EXPECT_LE(need.width, r.width) << "the text is cut at the right";
      EXPECT_LE(need.height, r.height) << "the text is cut at the bottom";
      if (forms::KeepsToOneLine(c)) {
        EXPECT_LE(d.LineWidth(w, c.name), r.width) << "the line breaks in two";
      }
    }
    if (!c.container.empty()) {
      for (const forms::ControlDesign& f : design.controls) {
        if (f.name != c.container) continue;
        const forms::PixelRect frame = forms::DesignedPixelRect(f, tx, ty);
        EXPECT_LE(r.Right(), std::max(designed.Right(), frame.width - forms::kFrameInsetPx));
        EXPECT_LE(r.Bottom(), std::max(designed.Bottom(), frame.height - forms::kFrameInsetPx));
        EXPECT_GE(r.left, std::min(designed.left, forms::kFrameInsetPx));
        EXPECT_GE(r.top, std::min(designed.top, forms::kFrameInsetPx));
      }
    } else {
      EXPECT_LE(r.Right(),
                std::max(designed.Right(), forms::TwipsToPixelSize(design.clientWidth, tx)));
      EXPECT_LE(r.Bottom(),
                std::max(designed.Bottom(), forms::TwipsToPixelSize(design.clientHeight, ty)));
      EXPECT_GE(r.left, std::min(designed.left, 0));
      EXPECT_GE(r.top, std::min(designed.top, 0));
    }
    for (const forms::ControlDesign& o : design.controls) {
      if (&o == &c || o.container != c.container) continue;
      if (forms::Overlap(designed, forms::DesignedPixelRect(o, tx, ty))) continue;
      EXPECT_FALSE(forms::Overlap(content(c), content(o))) << "meets " << o.name;
    }
  }
}

inline void RunTexts(Driver& driver) {
  const int tpp = driver.Kit().TwipsPerPixelX(), tppY = driver.Kit().TwipsPerPixelY();
  const forms::WindowDesign design = TextsDesign(tpp);
  Recorder events;
  std::unique_ptr<forms::NativeWindow> w = driver.Kit().CreateWindow(design, events);
  w->Show();
  driver.Settle();
  ExpectTextsFit(driver, *w, design, {"Stopped"});
  // The label broke into lines beside its neighbour, and grew down for them.
  const forms::PixelRect note = Pixels(w->ControlRect("Note"), tpp, tppY);
  EXPECT_LE(note.Right(), 88);
  EXPECT_GT(note.height, 10);
  // A button grew about its middle where both sides were free, and the other way where the
  // frame's inner edge stopped one.
  const forms::PixelRect press = Pixels(w->ControlRect("Press"), tpp, tppY);
  EXPECT_GT(press.width, 40);
  EXPECT_LE(std::abs(press.left + press.Right() - 2 * 250 - 40), 1)
      << press.left << "+" << press.width;
  const forms::PixelRect edge = Pixels(w->ControlRect("PressAtTheEdge"), tpp, tppY);
  EXPECT_EQ(edge.Right(), 440 - forms::kFrameInsetPx);
  EXPECT_EQ(edge.width, press.width);
  // Stopped by its neighbour: all the room up to it, not a pixel over.
  EXPECT_EQ(Pixels(w->ControlRect("Stopped"), tpp, tppY).Right(), 70);
  // The empty rest of an option that reaches over the label beside it ends at the label.
  EXPECT_EQ(Pixels(w->ControlRect("Reach"), tpp, tppY).Right(), 270);
  // A new text is measured again, from the designed size.
  w->SetText("Long", "A");
  driver.Settle();
  EXPECT_EQ(Pixels(w->ControlRect("Long"), tpp, tppY).width, 40);
  w->SetText("Note", "NTでは使用不可NTでは使用不可");
  driver.Settle();
  ExpectTextsFit(driver, *w, design, {"Stopped"});
  // A centred sentence too wide for the room up to its neighbour keeps to one line in a
  // smaller font; a short one again takes the designed size and rectangle back.
  const forms::PixelRect heading = Pixels(w->ControlRect("Heading"), tpp, tppY);
  const int headingLine = driver.LineWidth(*w, "Heading");
  w->SetText("Heading", "終了します。");
  driver.Settle();
  ExpectTextsFit(driver, *w, design, {"Stopped"});
  w->SetText("Heading", "確認");
  driver.Settle();
  EXPECT_EQ(Pixels(w->ControlRect("Heading"), tpp, tppY), heading);
  EXPECT_EQ(driver.LineWidth(*w, "Heading"), headingLine);
  ExpectTextsFit(driver, *w, design, {"Stopped"});
  w->Destroy();
  driver.Settle();
}

// The controls whose whole line box need not fit: the countdown window is designed exactly as
// tall as its digits' label and no taller, so with a font of a deeper line than the
// designer's its digits' and arrows' line boxes reach past the window's edge. They still keep
// to the rest of the rule.
inline std::vector<std::string> LineBoxesPastTheWindow(const forms::WindowDesign& design) {
  if (design.name == "TimerFrm") return {"LabelTimerView", "LabelUP", "LabelDown"};
  return {};
}

// The texts a window's logic puts in its controls once it is open: each of the confirmation's
// sentences, with each name of a system that it shuts down.
struct ShownText {
  std::string control, text;
};
inline std::vector<ShownText> ShownTexts(const forms::WindowDesign& design) {
  if (design.name != "CheckForm") return {};
  return {{"Label1", "Windowsを終了します。"},
          {"Label1", "コンピューターを終了します。"},
          {"Label1", "スリープします。"},
          {"Label1", "休止状態にします。"}};
}

// The layout rule on each of the program's windows, shown with its designed texts and then
// with those its logic sets.
inline void RunWindowTexts(Driver& driver, const std::vector<const forms::WindowDesign*>& windows) {
  for (const forms::WindowDesign* design : windows) {
    SCOPED_TRACE(design->name);
    Recorder events;
    std::unique_ptr<forms::NativeWindow> w = driver.Kit().CreateWindow(*design, events);
    if (!design->neverShown) w->Show();
    driver.Settle();
    ExpectTextsFit(driver, *w, *design, LineBoxesPastTheWindow(*design));
    for (const ShownText& t : ShownTexts(*design)) {
      SCOPED_TRACE(t.text);
      w->SetText(t.control, t.text);
      driver.Settle();
      ExpectTextsFit(driver, *w, *design, LineBoxesPastTheWindow(*design));
    }
    w->Destroy();
    driver.Settle();
  }
}

// Runs every case on a fresh window of the driver's toolkit.
inline void RunAll(Driver& driver) {
  RunTexts(driver);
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
