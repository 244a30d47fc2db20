// The time-entry dialogs: the common design, the two members' differences, and the handlers.
#include "countdown/TimeInput.h"

#include <optional>
#include <string>

#include "core/settings.h"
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

const TimeEntryDialog::Member kTimeInput{
    EntryDesign("TimeInput", {"時", 1080, "分", 2040, 360, 1320}), "TimeH", "TimeM",
    &EnteredClockTarget};

const TimeEntryDialog::Member kTimerInput{
    EntryDesign("TimerInput", {"時間", 960, "分後", 2160, 240, 1440}), "TimerH", "TimerM",
    &EnteredDurationTarget};

}  // namespace

TimeEntryDialog::TimeEntryDialog(Program& program, const Member& member)
    : Form(program.toolkit, member.design), m_member(member) {}

TimeInput::TimeInput(Program& program) : TimeEntryDialog(program, kTimeInput) {}
TimerInput::TimerInput(Program& program) : TimeEntryDialog(program, kTimerInput) {}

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
    Kit().MessageBox(kEntryOutOfRange, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  WriteSetting("Timer", m_member.hourKey, EntryText(hour));
  WriteSetting("Timer", m_member.minuteKey, EntryText(minute));
  TargetTime = m_member.targetRule(ClockNow(), *h, *m);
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

void TimeEntryDialog::OnClick(const std::string& control) {
  if (control == "OK") {
    OK_Click();
  } else if (control == "NG") {
    NG_Click();
  }
}

}  // namespace vaskor
