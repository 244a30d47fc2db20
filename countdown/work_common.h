// What the two watch dialogs share: the sentence that names what the end of a watch does, the
// whole numbers they accept, and the settings section they keep their choices in.
#pragma once

#include <optional>
#include <string>

namespace vaskor {

inline constexpr const char* kWorkSection = "Work";
inline constexpr const char* kWorkNotArmed = "監視は設定されていません。";

// "作業が終わると、確認の 30 秒の後に通常終了します。" and the like, as the settings say now.
std::string WorkActionSentence();
// A whole number from low to high written in decimal digits (blanks around it allowed);
// nothing else.
std::optional<int> WholeNumber(const std::string& text, int low, int high);
// A stored number, or fallback when it is missing or out of range.
int StoredNumber(const char* key, int low, int high, int fallback);
// A stored check box ("0" or "1"), or fallback.
bool StoredFlag(const char* key, bool fallback);

}  // namespace vaskor
