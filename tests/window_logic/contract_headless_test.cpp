// The forms contract on the headless toolkit that the window tests run on.
#include "platform/headless/headless.h"
#include "tests/contract/forms_contract.h"
#include "tests/contract/program_windows.h"

namespace vaskor::contract {
namespace {

// Lets the shared contract checks drive headless windows: RunAll, ExpectTextsFit and
// RunWindowTexts see only Driver, and each override turns the call into one on HeadlessWindow. The
// casts are unchecked, so a window passed in must have come from this driver's Kit().
class HeadlessDriver : public Driver {
 public:
  forms::Toolkit& Kit() override { return m_kit; }
  void Click(forms::NativeWindow& window, const std::string& control) override {
    static_cast<headless::HeadlessWindow&>(window).ClickOn(control);
  }
  // Nothing to wait for: a text set on a headless window can be measured on the next line.
  void Settle() override {}
  forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x, int y) override {
    return static_cast<headless::HeadlessWindow&>(window).SurfaceOf(control).Pixel(x, y);
  }
  forms::Rgb ButtonFace() override { return headless::HeadlessToolkit::kButtonFace; }
  forms::PixelSize TextNeed(forms::NativeWindow& window, const std::string& control) override {
    const auto& w = static_cast<headless::HeadlessWindow&>(window);
    // ControlRect is in twips and the measure takes pixels, so the width is divided by this before
    // the call.
    const int tpp = m_kit.TwipsPerPixelX();
    const forms::Rect r = w.ControlRect(control);
    for (const auto& c : w.design().controls) {
      if (c.name == control)
        return headless::HeadlessTextNeed(w.Text(control), c.kind, r.width / tpp, tpp,
                                          w.FontScale(control));
    }
    // Records the failure without ending the test; the caller goes on with an empty size.
    ADD_FAILURE() << "no control " << control;
    return {};
  }
  int LineWidth(forms::NativeWindow& window, const std::string& control) override {
    const auto& w = static_cast<headless::HeadlessWindow&>(window);
    const forms::ControlDesign* c = nullptr;
    for (const auto& each : w.design().controls) c = each.name == control ? &each : c;
    // Unlike TextNeed, a missing control gives 0 here and records no failure.
    if (!c) return 0;
    // The width offered is 1,048,576 pixels instead of the control's own, so the text stays on one
    // line and the result is its unwrapped width.
    return headless::HeadlessTextNeed(w.Text(control), c->kind, 1 << 20, m_kit.TwipsPerPixelX(),
                                      w.FontScale(control))
        .width;
  }
  ShownLines Lines(forms::NativeWindow& window, const std::string& control) override {
    const auto& w = static_cast<headless::HeadlessWindow&>(window);
    return {w.ShownText(control), w.DrawnLines(control)};
  }

 private:
  headless::HeadlessToolkit m_kit;
};

TEST(HeadlessContract, HoldsToTheFormsContract) {
  HeadlessDriver driver;
  RunAll(driver);
}

// The headless measure is the designed size's: a centred sentence that only a smaller font holds
// on one line up to its neighbour shrinks there too, and a short one takes the size back.
TEST(HeadlessContract, ACentredSentenceShrinksToOneLine) {
  HeadlessDriver driver;
  const int tpp = driver.Kit().TwipsPerPixelX();
  const forms::WindowDesign design = TextsDesign(tpp);
  Recorder events;
  // Declared after the driver, design and events, so it is destroyed before them.
  std::unique_ptr<forms::NativeWindow> w = driver.Kit().CreateWindow(design, events);
  w->Show();
  auto& shown = static_cast<headless::HeadlessWindow&>(*w);
  EXPECT_EQ(shown.FontPoints("Heading"), 18);
  // 110 pixels to the neighbour; 6 pixels a character at 18 pt.
  w->SetText("Heading", "一二三四五六七八九十一二三四五六七八九十一二三四五");
  // The 25 characters need 25 * 6 = 150 pixels at 18 pt, over the 110 available, so the size has
  // to drop.
  const int points = shown.FontPoints("Heading");
  EXPECT_LT(points, 18);
  EXPECT_GE(points, forms::kSmallestFitPoints);
  EXPECT_LE(driver.LineWidth(*w, "Heading"), 110);
  ExpectTextsFit(driver, *w, design, {"Stopped"});
  // Two characters need 12 pixels at 18 pt, so the designed size must return rather than the
  // shrunken one staying.
  w->SetText("Heading", "確認");
  EXPECT_EQ(shown.FontPoints("Heading"), 18);
  w->Destroy();
}

TEST(HeadlessContract, TheProgramsTextsFit) {
  HeadlessDriver driver;
  // Built on the driver's toolkit, so the driver has to outlive it.
  Program program(driver.Kit());
  RunWindowTexts(driver, ProgramWindowDesigns(program));
}

}  // namespace
}  // namespace vaskor::contract
