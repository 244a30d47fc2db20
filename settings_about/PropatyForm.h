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
  static constexpr const char* kLoginStartFailed = "ログイン時に起動するように設定できませんでした。";
  static constexpr const char* kLoginStopFailed = "ログイン時の起動をやめられませんでした。";

 private:
  void EnableExitButtonModes(bool enabled);
  // The controls as the file says (its defaults where it says nothing).
  void ShowChoices();
  // Makes the start at login as the box says, when it differs from what the system held; a
  // failure is told (the box stays as the user left it). True when it is as the box says.
  bool WriteStartAtLogin(bool on);
  bool m_startsAtLogin = false;  // as the system's place held it when shown or last written
  // Why the file could not be read when the choices were shown; empty when it could.
  std::string m_readFailure;
};

}  // namespace vaskor
