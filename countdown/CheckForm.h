// CheckForm: the confirmation window of the last 30 seconds, with a growing bar, a number and
// "キャンセル".
#pragma once

#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kShutdownSentence = "Windowsを終了します。";
inline constexpr const char* kSleepSentence = "スリープします。";
inline constexpr const char* kHibernateSentence = "休止状態にします。";

class CheckForm : public forms::Form {
 public:
  explicit CheckForm(Program& program);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void NG_Click();
  void Extend_Click();
  void TimerRepaint_Timer();

 private:
  Program& m_program;
};

}  // namespace vaskor
