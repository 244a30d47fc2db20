// frmAbout: title and version, copyright and disclaimer, the author's two links and the
// system-information tool.
#pragma once

#include <cstdint>
#include <string>

#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kSysInfoUnavailable = "現時点ではｼｽﾃﾑ情報を使用できません";

class frmAbout : public forms::Form {
 public:
  explicit frmAbout(Program& program);

  void Form_Load() override;
  void cmdOK_Click();
  void cmdSysInfo_Click();
  void HP_Click();
  void Mail_Click();

 private:
  void OpenLink(const std::string& control);
};

}  // namespace vaskor
