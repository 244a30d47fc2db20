// The receiver of logind's PrepareForSleep signal: counts the resumes (the signal with false,
// sent once the machine is awake again). QtDBus reads the bus on its own thread and calls the
// slot on the thread the receiver lives on, the interface thread, where each wake-up is also
// told to onResume (logind's answers about sleep are asked again then).
#pragma once

#include <QObject>
#include <functional>

namespace vaskor::qt {

class ResumeWatch : public QObject {
  Q_OBJECT

 public:
  unsigned count() const { return m_count; }

 public slots:
  void PrepareForSleep(bool start) {
    if (start) return;
    ++m_count;
    if (onResume) onResume();
  }

 public:
  std::function<void()> onResume;

 private:
  unsigned m_count = 0;
};

}  // namespace vaskor::qt
