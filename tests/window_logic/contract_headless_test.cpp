// The forms contract on the headless toolkit that the window tests run on.
#include "platform/headless/headless.h"
#include "tests/contract/forms_contract.h"
#include "tests/contract/program_windows.h"

namespace vaskor::contract {
namespace {

class HeadlessDriver : public Driver {
 public:
  forms::Toolkit& Kit() override { return m_kit; }
  void Click(forms::NativeWindow& window, const std::string& control) override {
    static_cast<headless::HeadlessWindow&>(window).ClickOn(control);
  }
  void Settle() override {}
  forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x, int y) override {
    return static_cast<headless::HeadlessWindow&>(window).SurfaceOf(control).Pixel(x, y);
  }
  forms::Rgb ButtonFace() override { return headless::HeadlessToolkit::kButtonFace; }
  forms::PixelSize TextNeed(forms::NativeWindow& window, const std::string& control) override {
    const auto& w = static_cast<headless::HeadlessWindow&>(window);
    const int tpp = m_kit.TwipsPerPixelX();
    const forms::Rect r = w.ControlRect(control);
    for (const auto& c : w.design().controls) {
      if (c.name == control)
        return headless::HeadlessTextNeed(w.Text(control), c.kind, r.width / tpp, tpp);
    }
    ADD_FAILURE() << "no control " << control;
    return {};
  }

 private:
  headless::HeadlessToolkit m_kit;
};

TEST(HeadlessContract, HoldsToTheFormsContract) {
  HeadlessDriver driver;
  RunAll(driver);
}

TEST(HeadlessContract, TheProgramsTextsFit) {
  HeadlessDriver driver;
  Program program(driver.Kit());
  RunWindowTexts(driver, ProgramWindowDesigns(program));
}

}  // namespace
}  // namespace vaskor::contract
