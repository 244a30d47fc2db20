// The receiver of logind's PrepareForSleep signal: counts the resumes (the signal with false,
// sent once the machine is awake again). QtDBus reads the bus on its own thread and calls the
// slot on the thread the receiver lives on, the interface thread.
#pragma once

#include <QObject>

namespace vaskor::qt {

class ResumeWatch : public QObject {
  Q_OBJECT

 public:
  unsigned count() const { return m_count; }

 public slots:
  void PrepareForSleep(bool start) {
    if (!start) ++m_count;
  }

 private:
  unsigned m_count = 0;
};

}  // namespace vaskor::qt
