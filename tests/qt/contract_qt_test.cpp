// The forms contract on the Qt toolkit (offscreen): clicks are real mouse clicks at the
// control's middle, pixels are read from what the surface shows.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "platform/qt/forms_qt.h"
#include "tests/contract/forms_contract.h"

namespace vaskor::contract {
namespace {

class QtDriver : public Driver {
 public:
  forms::Toolkit& Kit() override { return m_kit; }
  void Click(forms::NativeWindow& window, const std::string& control) override {
    QWidget* w = Widget(window, control);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
  }
  void Settle() override {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  forms::Rgb Pixel(forms::NativeWindow& window, const std::string& control, int x, int y) override {
    QWidget* w = Widget(window, control);
    QPoint inner(x, y);
    if (auto* frame = qobject_cast<QFrame*>(w)) inner += frame->contentsRect().topLeft();
    const QImage shown = w->grab().toImage();
    EXPECT_TRUE(shown.rect().contains(inner)) << control << " " << x << "," << y;
    if (!shown.rect().contains(inner)) return {};
    const QColor c = shown.pixelColor(inner);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
  }
  forms::Rgb ButtonFace() override {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
  }

 private:
  static QWidget* Widget(forms::NativeWindow& window, const std::string& control) {
    QWidget* w = static_cast<qt::QtWindow&>(window).control(control);
    EXPECT_NE(w, nullptr) << control;
    return w;
  }

  qt::QtToolkit m_kit;
};

TEST(QtContract, HoldsToTheFormsContract) {
  QtDriver driver;
  RunAll(driver);
}

}  // namespace
}  // namespace vaskor::contract
