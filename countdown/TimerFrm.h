// TimerFrm: the countdown window. Its once-a-second tick drives the whole countdown.
#pragma once

#include "platform/form.h"
#include "shell/Program.h"

namespace vaskor {

inline constexpr const char* kStopQuestion = "タイマーを停止してもよろしいのですか？";
// MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL
inline constexpr unsigned kStopQuestionStyle = 4132;

class TimerFrm : public forms::Form {
 public:
  explicit TimerFrm(Program& program);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void LabelUP_Click();
  void LabelDown_Click();
  void TimerRepaint_Timer();

 private:
  void OnClick(const std::string& control) override;
  void OnTimer(const std::string& timer) override;
  void Stop();
  Program& m_program;
};

}  // namespace vaskor
