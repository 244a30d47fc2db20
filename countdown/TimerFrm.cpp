// TimerFrm: the countdown's window. Opens minimized, its caption (the taskbar button) and its
// label carry the remaining time; the arrows move the target by a minute. Each tick asks the
// countdown (core/countdown.h) what to show and does what it answers: the confirmation window
// opened or closed, or the window closed for a sleep that ends the countdown. Every close asks
// the stop question first, but the session's end.
#include "countdown/TimerFrm.h"

#include "core/countdown.h"
#include "countdown/CheckForm.h"
#include "platform/system.h"

namespace vaskor {
namespace {

const forms::Font kArrowFont{"ＭＳ ゴシック", 12, forms::kShiftJisCharset};

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "TimerFrm",
    .caption = "残り時間",
    .border = forms::Border::FixedSingle,
    .minButton = true,
    .maxButton = false,
    .showInTaskbar = true,
    .startMinimized = true,
    .clientWidth = 2160,
    .clientHeight = 480,
    .backColor = forms::Rgb{0, 255, 0},
    .controls =
        {
            {.name = "LabelTimerView",
             .kind = forms::Kind::Label,
             .text = "00:00:00",
             .rect = {240, 0, 1935, 495},
             .align = forms::Align::Center,
             .transparent = true,
             .font = forms::Font{"Symbol", 24, forms::kSymbolCharset}},
            {.name = "LabelUP",
             .kind = forms::Kind::Label,
             .text = "▲",
             .rect = {0, 0, 255, 255},
             .transparent = true,
             .font = kArrowFont},
            {.name = "LabelDown",
             .kind = forms::Kind::Label,
             .text = "▼",
             .rect = {0, 240, 255, 255},
             .transparent = true,
             .font = kArrowFont},
        },
    .timers = {{.name = "TimerRepaint", .intervalMs = 1000, .enabled = false,
                .secondAligned = true}},
};
// clang-format on

// The restored window stands this far above the bottom of the screen.
constexpr int kBottomGap = 400;

}  // namespace

void TimerFrm::Form_Load() {
  // This window tells the user of the countdown's refusals, also of one that comes after it
  // closed for a sleep.
  m_program.countdown.TellRefusalsTo([this](const ExitRefusal& refusal, TimerAction action) {
    ReportExitRefusal(*this, refusal, action);
  });
  m_program.countdown.Start(ReadClocks());
  Window().SetTimerEnabled("TimerRepaint", true);
  TimerRepaint_Timer();
  if (!IsOpen()) return;
  const forms::Rect outer = Window().OuterRect();
  Window().Move(Kit().ScreenLeft() + Kit().ScreenWidth() - outer.width,
                Kit().ScreenTop() + Kit().ScreenHeight() - outer.height - kBottomGap);
}

void TimerFrm::TimerRepaint_Timer() {
  Countdown& countdown = m_program.countdown;
  const CountdownView view = countdown.Tick(ReadClocks());
  SetText("LabelTimerView", view.remaining);
  Window().SetCaption(view.caption);
  switch (view.confirmation) {
    case ConfirmationStep::Open:
      m_program.checkForm.Show();
      break;
    case ConfirmationStep::Close:
      m_program.checkForm.Close();
      break;
    case ConfirmationStep::Keep:
      break;
  }
  if (view.sleepDue) {
    m_closingForSleep = true;
    Close();
    m_closingForSleep = false;
    countdown.SleepNow();
  }
}

void TimerFrm::CloseUnasked() {
  if (!IsOpen()) return;
  m_closingUnasked = true;
  Close();
  m_closingUnasked = false;
  m_program.checkForm.Close();
}

void TimerFrm::LabelUP_Click() {
  m_program.countdown.Adjust(ReadClocks(), +1);
  TimerRepaint_Timer();
}

void TimerFrm::LabelDown_Click() {
  m_program.countdown.Adjust(ReadClocks(), -1);
  TimerRepaint_Timer();
}

void TimerFrm::Form_QueryUnload(bool& cancel, int origin) {
  Countdown& countdown = m_program.countdown;
  if (m_closingForSleep) return;  // the countdown ended by itself: nothing to ask
  // When the session ends the close goes ahead whatever the answer, and an unanswered
  // system-modal question would only hold up the shutdown this window asked for. A caller that
  // asked for the stop has answered it.
  if (origin != forms::kCloseSession && !m_closingUnasked) {
    countdown.QuestionOpened();
    const int answer = MsgBox(kStopQuestion, kAppTitle, kStopQuestionStyle);
    // The window may have gone meanwhile (the session ended while the question was up).
    const bool kept = answer == forms::kIdNo && IsOpen();
    countdown.QuestionAnswered(ReadClocks(), kept);
    if (kept) {
      cancel = true;
      return;
    }
  }
  if (IsOpen()) Window().SetTimerEnabled("TimerRepaint", false);
  countdown.Stop();
}

namespace {
const forms::Handler<TimerFrm> kClicks[] = {{"LabelUP", &TimerFrm::LabelUP_Click},
                                            {"LabelDown", &TimerFrm::LabelDown_Click}};
const forms::Handler<TimerFrm> kTimers[] = {{"TimerRepaint", &TimerFrm::TimerRepaint_Timer}};
}  // namespace

TimerFrm::TimerFrm(Program& program) : Form(program.toolkit, kDesign), m_program(program) {
  HandleClicks(kClicks);
  HandleTimers(kTimers);
}

}  // namespace vaskor
