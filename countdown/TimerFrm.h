// TimerFrm: the countdown window. Its once-a-second tick drives the whole countdown.
#pragma once

#include "platform/form.h"
#include "shell/Program.h"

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

 private:
  void OnClick(const std::string& control) override;
  void OnTimer(const std::string& timer) override;
  void Stop();
  void RequestShutdown();
  void Refused(unsigned expiry, const ExitRefusal& refusal);

  Program& m_program;
  // Each time the countdown expires (from its opening, or again after the target was moved
  // past now) counts as one expiry: the user hears of a refusal once per expiry, and where
  // asking again would bother them (an authorization prompt) it is not asked again.
  unsigned m_expiry = 0;
  bool m_wasExpired = false;
  unsigned m_reported = 0;  // the last expiry whose refusal the user was told of
  unsigned m_noRepeat = 0;  // the last expiry whose refusal must not be asked again
};

}  // namespace vaskor
