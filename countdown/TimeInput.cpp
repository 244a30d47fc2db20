// The time-entry dialogs: the common design, the two members' differences, and the handlers.
#include "countdown/TimeInput.h"

#include <optional>
#include <string>

#include "core/settings.h"
#include "core/shutdown.h"
#include "core/state.h"

namespace vaskor {
namespace {

struct Layout {
  const char* hourLabel;
  int hourLabelLeft;
  const char* minuteLabel;
  int minuteLabelLeft;
  int hourBoxLeft;
  int minuteBoxLeft;
};

// The design table stands as the designer laid it out.
// clang-format off
forms::WindowDesign EntryDesign(const char* name, const Layout& l) {
  using forms::Kind;
  return forms::WindowDesign{
      .name = name,
      .caption = "タイマーの時間設定",
      .border = forms::Border::FixedDialog,
      .minButton = false,
      .maxButton = false,
      .showInTaskbar = false,
      .clientWidth = 2640,
      .clientHeight = 1200,
      .controls =
          {
              {.name = "TextH", .kind = Kind::TextBox, .rect = {l.hourBoxLeft, 120, 615, 375},
               .tabIndex = 0},
              {.name = "Label1", .kind = Kind::Label, .text = l.hourLabel,
               .rect = {l.hourLabelLeft, 240, 495, 255}, .tabIndex = 1},
              {.name = "TextM", .kind = Kind::TextBox, .rect = {l.minuteBoxLeft, 120, 615, 375},
               .tabIndex = 2},
              {.name = "Label2", .kind = Kind::Label, .text = l.minuteLabel,
               .rect = {l.minuteLabelLeft, 240, 495, 255}, .tabIndex = 3},
              {.name = "OK", .kind = Kind::CommandButton, .text = "OK",
               .rect = {240, 600, 975, 495}, .tabIndex = 4, .isDefault = true},
              {.name = "NG", .kind = Kind::CommandButton, .text = "キャンセル",
               .rect = {1440, 600, 975, 495}, .tabIndex = 5, .isCancel = true},
          },
  };
}
// clang-format on

const TimeEntryDialog::Member kTimeInput{
    EntryDesign("TimeInput", {"時", 1080, "分", 2040, 360, 1320}), "TimeH", "TimeM",
    &EnteredClockTarget, TargetKind::Clock};

const TimeEntryDialog::Member kTimerInput{
    EntryDesign("TimerInput", {"時間", 960, "分後", 2160, 240, 1440}), "TimerH", "TimerM",
    &EnteredDurationTarget, TargetKind::Duration};

// The question for a target already due names what the countdown will do.
const char* PassedQuestion(TimerAction action) {
  switch (action) {
    case TimerAction::Sleep:
      return kTargetPassedSleep;
    case TimerAction::Hibernate:
      return kTargetPassedHibernate;
    case TimerAction::Shutdown:
      break;
  }
  return kTargetPassed;
}

}  // namespace

void TimeEntryDialog::Form_Load() {
  SetText("TextH", ReadSetting("Timer", m_member.hourKey));
  SetText("TextM", ReadSetting("Timer", m_member.minuteKey));
}

void TimeEntryDialog::OK_Click() {
  // An entry that no 16-bit H or M can hold is refused before anything is stored, so the
  // dialog stays open with the user's text and the countdown keeps its target.
  const std::string hour = Text("TextH");
  const std::string minute = Text("TextM");
  const std::optional<std::int16_t> h = EnteredNumber(hour);
  const std::optional<std::int16_t> m = EnteredNumber(minute);
  if (!h || !m) {
    MsgBox(kEntryOutOfRange, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  // A target that is due already would shut down at the countdown's first tick, before any
  // window is seen: an earlier time of day, a negative entry, or 0:00 confirmed by reflex.
  // One reading of the clock for the question and the target: answered after midnight, the
  // question about 23:00 today would otherwise set 23:00 tomorrow.
  const Clocks now = ReadClocks();
  const ClockValue target = m_member.targetRule(now.wall, *h, *m);
  const bool passed = target <= now.wall;
  if (passed && MsgBox(PassedQuestion(TimerActionSetting()), kAppTitle,
                       forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbDefButton2) !=
                    forms::kIdYes) {
    return;
  }
  if (!IsOpen()) return;  // closed while the question was up (the program's exit)
  bool partly = false;
  if (WriteSettings({{"Timer", m_member.hourKey, EntryText(hour)},
                     {"Timer", m_member.minuteKey, EntryText(minute)}},
                    &partly) == 0) {
    const std::string consequence =
        partly ? std::string(kSettingsPartlyWritten) + "\n\n" + kNoTimerSet : kNoTimerSet;
    ReportSettingsWriteFailure(*this, consequence.c_str());
    return;
  }
  // Answered yes, the question was whether to act now; the countdown does.
  m_program.countdown.SetTarget(now, target, m_member.kind, passed);
  InputAccepted = true;
  Close();
}

void TimeEntryDialog::NG_Click() {
  InputAccepted = false;
  Close();
}

void TimeEntryDialog::Form_QueryUnload(bool&, int origin) {
  if (origin != forms::kCloseCode) InputAccepted = false;
}

namespace {
const forms::Handler<TimeEntryDialog> kClicks[] = {{"OK", &TimeEntryDialog::OK_Click},
                                                   {"NG", &TimeEntryDialog::NG_Click}};
}  // namespace

TimeEntryDialog::TimeEntryDialog(Program& program, const Member& member)
    : Form(program.toolkit, member.design), m_program(program), m_member(member) {
  HandleClicks(kClicks);
}

TimeInput::TimeInput(Program& program) : TimeEntryDialog(program, kTimeInput) {}
TimerInput::TimerInput(Program& program) : TimeEntryDialog(program, kTimerInput) {}

}  // namespace vaskor
