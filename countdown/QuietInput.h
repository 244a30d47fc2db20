// QuietInput: "パソコンが静かになったら..." — the measures with their thresholds and the figures
// of this machine now, beside them, once a second; OK arms the quiet watch
// (core/work_watch.h) and hands the countdown a wait for its work.
#pragma once

#include <optional>

#include "core/watch.h"
#include "platform/form.h"
#include "platform/work.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kNoMeasureChosen = "測る項目を一つ以上選んでください。";
inline constexpr const char* kQuietOutOfRange =
    "値が範囲外です。CPU は 1～100 %、ネットワークとディスクは 1～10000000 KB/s、"
    "時間は 1～240 分で入力してください。";
inline constexpr const char* kNotMeasured = "この環境では測れません";

// The quiet plan as the dialog last stored it in [Work] (its defaults where nothing is).
QuietPlan StoredQuietPlan();

class QuietInput : public forms::Form {
 public:
  explicit QuietInput(Program& program);

  bool Accepted() const { return m_accepted; }

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void OK_Click();
  void NG_Click();
  void TimerFigures_Timer();

 private:
  Program& m_program;
  bool m_accepted = false;
  std::optional<platform::WorkReadings> m_last;
  std::int64_t m_lastMs = 0;
};

}  // namespace vaskor
