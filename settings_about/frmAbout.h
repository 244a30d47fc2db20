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

  void StartSysInfo();
  // Reads a value of a registry key into keyVal; true when it was read. broken is set when the
  // value filled the whole buffer without a terminating zero, which ends the calling action.
  bool GetKeyValue(std::uint32_t keyRoot, const std::string& keyName, const std::string& subKeyRef,
                   std::string& keyVal, bool& broken);

 private:
  void OpenLink(const std::string& control);
};

}  // namespace vaskor
