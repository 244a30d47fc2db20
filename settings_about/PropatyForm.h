// PropatyForm: the settings window. Reads the choices when it opens and writes them all on OK
// only. A settings file that cannot be read is told of when the window opens, and its defaults
// are not written over the file unasked once it reads again.
#pragma once

#include <string>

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

  // Asked at OK when the window opened on a file that could not be read and reads now.
  static constexpr const char* kReadableAgain = "設定ファイルを読み込めるようになりました。";
  static constexpr const char* kOverwriteQuestion =
      "保存されている設定を、この画面の設定で上書きしますか？\n\n"
      "「いいえ」を選ぶと、保存されている設定を表示します。";

 private:
  void EnableExitButtonModes(bool enabled);
  // The controls as the file says (its defaults where it says nothing).
  void ShowChoices();
  // Why the file could not be read when the choices were shown; empty when it could.
  std::string m_readFailure;
};

}  // namespace vaskor
