// PropatyForm: the settings window. Reads the choices when it opens and writes them all on OK
// only.
#pragma once

#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

class PropatyForm : public forms::Form {
 public:
  explicit PropatyForm(Program& program);

  void Form_Load() override;
  void ExitButton_Vi_Click();
  void Cmd_OK_Click();
  void Cmd_NG_Click();

 private:
  void EnableExitButtonModes(bool enabled);
};

}  // namespace vaskor
