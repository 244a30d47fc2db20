// CheckForm: the confirmation window of the last 30 seconds, with a growing bar, a number and
// "キャンセル".
#pragma once

#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

class CheckForm : public forms::Form {
 public:
  explicit CheckForm(Program& program);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void NG_Click();
  void TimerRepaint_Timer();

 private:
  void OnClick(const std::string& control) override;
  void OnTimer(const std::string& timer) override;
  Program& m_program;
};

}  // namespace vaskor
