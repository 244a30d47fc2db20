// The Qt backend's test program: one QApplication for every test, then GoogleTest. What the
// offscreen platform says it cannot do (raise a window, grab the keyboard, ...) is no news.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

namespace {

QtMessageHandler g_next = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  if (message.contains("systemTrayWindowChanged")) return;  // no tray on that platform
  if (g_next) g_next(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_next = qInstallMessageHandler(Filter);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
