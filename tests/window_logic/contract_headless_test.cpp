// The forms contract on the headless toolkit that the window tests run on.
#include "platform/headless/headless.h"
#include "tests/contract/forms_contract.h"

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

 private:
  headless::HeadlessToolkit m_kit;
};

TEST(HeadlessContract, HoldsToTheFormsContract) {
  HeadlessDriver driver;
  RunAll(driver);
}

}  // namespace
}  // namespace vaskor::contract
