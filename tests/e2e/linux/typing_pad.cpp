// Another program's editor for the end-to-end tests: one window captioned "pad" whose text box
// takes what the user types. Each change of the text is written at once to the file named by
// the one argument, so that a test reads what reached the box; each time the window gains or
// loses the activation a line "active 1" / "active 0" goes to standard output. Qt stamps the
// window's _NET_WM_USER_TIME with every key, as the editors on a desktop do, which is what a
// window manager's focus-stealing prevention compares a new window's time with.
//   typing_pad FILE
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>

namespace {

class Pad : public QPlainTextEdit {
 public:
  explicit Pad(QString file) : m_file(std::move(file)) {
    setWindowTitle("pad");
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Save(); });
    Save();
  }

 protected:
  void changeEvent(QEvent* e) override {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
      std::printf("active %d\n", isActiveWindow() ? 1 : 0);
      std::fflush(stdout);
    }
  }

 private:
  void Save() {
    QFile out(m_file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(toPlainText().toUtf8());
  }
  QString m_file;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: typing_pad FILE\n");
    return 2;
  }
  Pad pad(QString::fromLocal8Bit(argv[1]));
  pad.resize(400, 300);
  pad.show();
  return app.exec();
}
