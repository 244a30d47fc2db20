// The shutdown requests and the mode rule. Each request is a single exit-windows call; the
// mode is read from the settings at the moment of the call.
#include "core/shutdown.h"

#include "core/settings.h"

namespace vaskor {

std::int32_t ShutdownNormal(const ExitRefusalHandler& refused) {
  return platform::Sys().ExitWindows(kEwxShutdown, 0, refused);
}

std::int32_t ShutdownForced(const ExitRefusalHandler& refused) {
  return platform::Sys().ExitWindows(kEwxShutdown | kEwxForce, 0, refused);
}

std::int32_t RebootSystem(const ExitRefusalHandler& refused) {
  return platform::Sys().ExitWindows(kEwxReboot, 0, refused);
}

std::int32_t ShutdownByMode(const std::string& section, const ExitRefusalHandler& refused) {
  // Exact and case-sensitive: "false" and the empty text of a missing setting are ordinary.
  if (ReadSetting(section, "Doing") == "False") return ShutdownForced(refused);
  return ShutdownNormal(refused);
}

std::string RefusalMessage(const ExitRefusal& refusal) {
  std::string why;
  switch (refusal.kind) {
    case ExitRefusalKind::NotPermitted:
      why = "終了する権限がないか、認証が拒否またはキャンセルされました。";
      break;
    case ExitRefusalKind::Blocked:
      why = "ほかのプログラムが終了を止めています。";
      break;
    case ExitRefusalKind::InProgress:
      why = "終了の処理がすでに進んでいるか、予定されています。";
      break;
    case ExitRefusalKind::NoService:
      why = "終了を受け付けるシステムのサービスに接続できません。";
      break;
    case ExitRefusalKind::Pending:
      why = "前の終了の要求にまだ応答がありません。";
      break;
    case ExitRefusalKind::Other:
      why = "システムがエラーを返しました。";
      break;
  }
  std::string text = "終了の要求は受け付けられませんでした。\n\n" + why;
  if (!refusal.detail.empty()) text += "\n(" + refusal.detail + ")";
  return text;
}

}  // namespace vaskor
