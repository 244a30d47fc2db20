// The watch dialogs' shared rules.
#include "countdown/work_common.h"

#include "core/settings.h"
#include "core/shutdown.h"

namespace vaskor {

std::string WorkActionSentence() {
  std::string what;
  switch (TimerActionSetting()) {
    case TimerAction::Sleep:
      what = "スリープします。";
      break;
    case TimerAction::Hibernate:
      what = "休止状態にします。";
      break;
    case TimerAction::Shutdown:
      // Only the exact text "False" picks the forced ending; any other text, even "false" or an
      // empty one, picks the normal one.
      what = ReadSetting("Timer", "Doing") == "False" ? "強制終了します。" : "通常終了します。";
      break;
  }
  return "作業が終わると、確認の 30 秒の後に" + what;
}

std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  // Nine digits at most keep value within a 32-bit int (999999999) in the loop below. Leading
  // zeros count too, so "0000000005" is refused.
  if (i == end || end - i > 9) return std::nullopt;
  int value = 0;
  for (; i < end; ++i) {
    // Signs and inner blanks end here as well: "-5", "+5" and "1 2" give nothing.
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

int StoredNumber(const char* key, int low, int high, int fallback) {
  // The fallback is returned unchecked, even outside low to high.
  return WholeNumber(ReadSetting(kWorkSection, key), low, high).value_or(fallback);
}

bool StoredFlag(const char* key, bool fallback) {
  const std::string value = ReadSetting(kWorkSection, key);
  if (value == "1") return true;
  if (value == "0") return false;
  return fallback;
}

}  // namespace vaskor
