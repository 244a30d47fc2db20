// TimeInput and TimerInput: the two time-entry dialogs, one design with two members. TimeInput
// asks for a clock time (shut down at H:M), TimerInput for a duration (H hours M minutes from
// now). OK stores both entries and sets the countdown target.
#pragma once

#include <cstdint>
#include <string>

#include "core/countdown.h"
#include "core/schedule.h"
#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

// Shown when an entry has no value in the range of H and M.
inline constexpr const char* kTargetPassed =
    "指定された時刻は既に過ぎています。今すぐ終了してもよろしいですか？";
inline constexpr const char* kTargetPassedSleep =
    "指定された時刻は既に過ぎています。今すぐスリープしてもよろしいですか？";
inline constexpr const char* kTargetPassedHibernate =
    "指定された時刻は既に過ぎています。今すぐ休止状態にしてもよろしいですか？";
inline constexpr const char* kNoTimerSet = "タイマーは設定されていません。";
inline constexpr const char* kEntryOutOfRange =
    "入力された数値が範囲外です。-32768 から 32767 までの数値を入力してください。";

class TimeEntryDialog : public forms::Form {
 public:
  // What tells the two members apart.
  struct Member {
    forms::WindowDesign design;
    const char* hourKey;
    const char* minuteKey;
    ClockValue (*targetRule)(ClockValue now, std::int16_t h, std::int16_t m);
    TargetKind kind;
  };

  TimeEntryDialog(Program& program, const Member& member);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void OK_Click();
  void NG_Click();

 private:
  Program& m_program;
  const Member& m_member;
};

class TimeInput : public TimeEntryDialog {
 public:
  explicit TimeInput(Program& program);
};

class TimerInput : public TimeEntryDialog {
 public:
  explicit TimerInput(Program& program);
};

}  // namespace vaskor
