// The shutdown requests and the mode rule. Each request is a single exit-windows call; the
// mode is read from the settings at the moment of the call.
#include "core/shutdown.h"

#include "core/settings.h"

namespace vaskor {

std::int32_t ShutdownNormal(const ExitRefusalHandler& refused) {
  return platform::Sys().RequestPower(PowerRequest::Shutdown, refused);
}

std::int32_t ShutdownForced(const ExitRefusalHandler& refused) {
  return platform::Sys().RequestPower(PowerRequest::ForcedShutdown, refused);
}

std::int32_t RebootSystem(const ExitRefusalHandler& refused) {
  return platform::Sys().RequestPower(PowerRequest::Restart, refused);
}

std::int32_t ShutdownByMode(const std::string& section, const ExitRefusalHandler& refused) {
  // An unreadable file reads as the defaults: the ordinary shutdown, and for a countdown no
  // sleep. Either may be what the user did not choose; nothing is asked until it reads again.
  if (const std::string why = SettingsReadFailure(); !why.empty()) {
    if (refused) refused({ExitRefusalKind::SettingsUnreadable, SettingsPath() + "\n" + why, true});
    return 0;
  }
  // Exact and case-sensitive: "false" and the empty text of a missing setting are ordinary.
  if (ReadSetting(section, "Doing") == "False") return ShutdownForced(refused);
  return ShutdownNormal(refused);
}

std::int32_t SleepSystem(TimerAction action, const ExitRefusalHandler& refused) {
  return platform::Sys().RequestPower(
      action == TimerAction::Hibernate ? PowerRequest::Hibernate : PowerRequest::Sleep, refused);
}

TimerAction TimerActionSetting() {
  const std::string action = ReadSetting("Timer", "Action");
  if (action == "Sleep") return TimerAction::Sleep;
  if (action == "Hibernate") return TimerAction::Hibernate;
  return TimerAction::Shutdown;
}

const char* TimerActionText(TimerAction action) {
  switch (action) {
    case TimerAction::Sleep:
      return "Sleep";
    case TimerAction::Hibernate:
      return "Hibernate";
    case TimerAction::Shutdown:
      break;
  }
  return "";
}

namespace {

// Why a request was refused: for a shutdown or restart, and for a sleep, whose reasons say
// "the request", not "the shutdown": it was none.
struct Reason {
  const char* shutdown;
  const char* sleep;
};

Reason ReasonFor(ExitRefusalKind kind) {
  switch (kind) {
    case ExitRefusalKind::NotPermitted:
      return {"終了する権限がないか、認証が拒否またはキャンセルされました。",
              "権限がないか、認証が拒否またはキャンセルされました。"};
    case ExitRefusalKind::Blocked:
      return {"ほかのプログラムが終了を止めています。",
              "ほかのプログラムがこの要求を止めています。"};
    case ExitRefusalKind::InProgress:
      return {"終了の処理がすでに進んでいるか、予定されています。",
              "終了またはスリープの処理がすでに進んでいます。"};
    case ExitRefusalKind::NoService:
      return {"終了を受け付けるシステムのサービスに接続できません。",
              "要求を受け付けるシステムのサービスに接続できないか、この機能がありません。"};
    case ExitRefusalKind::Pending:
      return {"前の終了の要求にまだ応答がありません。", "前の要求にまだ応答がありません。"};
    case ExitRefusalKind::SettingsUnreadable:
      return {"設定ファイルを読み込めないため、選ばれた終了の方法がわかりません。",
              "設定ファイルを読み込めません。"};
    case ExitRefusalKind::Other:
      break;
  }
  return {"システムがエラーを返しました。", "システムがエラーを返しました。"};
}

}  // namespace

std::string RefusalMessage(const ExitRefusal& refusal, TimerAction asked) {
  const Reason reason = ReasonFor(refusal.kind);
  if (refusal.kind == ExitRefusalKind::SettingsUnreadable) {
    // Not the system's answer: the program asked nothing.
    return std::string("終了しませんでした。\n\n") + reason.shutdown + "\n\n" + refusal.detail;
  }
  const char* what = asked == TimerAction::Sleep       ? "スリープ"
                     : asked == TimerAction::Hibernate ? "休止状態"
                                                       : "終了";
  std::string text = std::string(what) + "の要求は受け付けられませんでした。\n\n" +
                     (asked == TimerAction::Shutdown ? reason.shutdown : reason.sleep);
  if (!refusal.detail.empty()) text += "\n(" + refusal.detail + ")";
  return text;
}

}  // namespace vaskor
