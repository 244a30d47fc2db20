// EForm: the corner exit button, a borderless 16 x 14 picture at the top-right corner of the
// screen, at the bottom of the window stack.
#pragma once

#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

class EForm : public forms::Form {
 public:
  explicit EForm(Program& program);

  void Form_Load() override;
  void ExitPic_Click();
  void ExitPic_MouseDown(int button, int shift, float x, float y);

 private:
  void OnMouseDown(const std::string& control, int button, float x, float y) override;
  Program& m_program;
};

}  // namespace vaskor
