// ProcessInput: "プログラムの終了後..." — the user's running programs, newest first, filtered by
// name; the chosen ones are watched until they (or every program of their names) have ended.
// OK arms the watch (core/work_watch.h) and hands the countdown a wait for its work.
#pragma once

#include <vector>

#include "platform/form.h"
#include "platform/work.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kNoProgramChosen = "終了を待つプログラムを選んでください。";
inline constexpr const char* kGraceOutOfRange = "猶予は 0 から 600 までの秒数で入力してください。";
inline constexpr const char* kNoProgramList = "実行中のプログラムの一覧を読めませんでした。";

class ProcessInput : public forms::Form {
 public:
  explicit ProcessInput(Program& program);

  // How the dialog last closed: true when it armed the watch.
  bool Accepted() const { return m_accepted; }

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void OK_Click();
  void NG_Click();
  void TimerList_Timer();

 private:
  void Refresh();

  Program& m_program;
  bool m_accepted = false;
  std::vector<platform::ProcessEntry> m_all;    // newest first
  std::vector<platform::ProcessEntry> m_shown;  // the lines, as filtered
  std::string m_filter;
};

// A line of the list: "render (100) 14:03:12 - タイトル".
std::string ProcessLine(const platform::ProcessEntry& entry, ClockValue now);

}  // namespace vaskor
