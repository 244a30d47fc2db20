// TimerFrm: the countdown window. Its once-a-second tick drives the whole countdown.
#pragma once

#include "core/countdown.h"
#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kStopQuestion = "タイマーを停止してもよろしいのですか？";
inline constexpr unsigned kStopQuestionStyle =
    forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbSystemModal;
static_assert(kStopQuestionStyle == 4132, "the stop question's style word");

class TimerFrm : public forms::Form {
 public:
  explicit TimerFrm(Program& program);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void LabelUP_Click();
  void LabelDown_Click();
  void TimerRepaint_Timer();
  // The countdown stopped by a caller that asked for it (the command line's cancel): the
  // window closes without the stop question, and the confirmation with it.
  void CloseUnasked();

 private:
  Program& m_program;
  // The countdown ended by itself (a sleep): its window closes without a question.
  bool m_closingForSleep = false;
  bool m_closingUnasked = false;
};

}  // namespace vaskor
