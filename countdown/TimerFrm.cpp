// TimerFrm: the countdown window. Opens minimized, its caption (the taskbar button) and its
// label carry the remaining time; the arrows move the target by a minute; the tick opens the
// confirmation window for the last 30 seconds and, once the target has passed, requests the
// shutdown in the mode of Timer/Doing, again at every tick until the window closes; or, where
// Timer/Action names a sleep, asks for it once and closes.
#include "countdown/TimerFrm.h"

#include "core/schedule.h"
#include "core/shutdown.h"
#include "core/state.h"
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
  TimerStopped = false;
  m_letGoForSleep = false;
  KeepAwake(true);
  ++m_expiry;
  m_wasExpired = false;
  m_lastTick = {ClockNow(), platform::Sys().MonotonicMs()};
  m_lastResumes = platform::Sys().Resumes();
  Window().SetTimerEnabled("TimerRepaint", true);
  TimerRepaint_Timer();
  if (!IsOpen()) return;
  const forms::Rect outer = Window().OuterRect();
  Window().Move(Kit().ScreenLeft() + Kit().ScreenWidth() - outer.width,
                Kit().ScreenTop() + Kit().ScreenHeight() - outer.height - kBottomGap);
}

void TimerFrm::TimerRepaint_Timer() {
  const ClockValue now = ClockNow();
  const bool jumped = HoldAcrossClockJump(now);
  SetText("LabelTimerView", RemainingTimeText(now, TargetTime));
  Window().SetCaption(CaptionText(now, TargetTime));
  if (m_stopQuestions > 0) return;
  const bool expired = CountdownExpired(now, TargetTime);
  // A confirmation due in the tick that also expires would be opened and closed at once;
  // shown, it would take activation from an open tray menu every second.
  // After a jump the confirmation opens at its very start, a second before it would be due.
  if (!expired && (ConfirmationDue(now, TargetTime, m_program.checkForm.IsOpen()) ||
                   (jumped && !m_program.checkForm.IsOpen()))) {
    m_program.checkForm.Show();
  }
  if (m_wasExpired && !expired) ++m_expiry;  // the target was moved past now again
  m_wasExpired = expired;
  if (expired) {
    m_program.checkForm.Close();
    const TimerAction action = TimerActionSetting();
    if (action == TimerAction::Shutdown) {
      RequestShutdown();
    } else {
      RequestSleep(action);
    }
  }
}

void TimerFrm::RequestSleep(TimerAction action) {
  // Asked once, and the countdown is over before the request: a countdown still expired when
  // the machine wakes would send it straight back to sleep. The system is let go first, as a
  // held one may refuse or put off the sleep.
  Stop();
  m_closingForSleep = true;
  Close();
  m_closingForSleep = false;
  SleepSystem(action, RefusalReporter(*this, action));
}

bool TimerFrm::HoldAcrossClockJump(ClockValue now) {
  const ClockReading reading{now, platform::Sys().MonotonicMs()};
  const unsigned resumes = platform::Sys().Resumes();
  const ClockValue target =
      TargetAfterTick(m_lastTick, reading, TargetTime, resumes != m_lastResumes);
  m_lastTick = reading;
  if (resumes != m_lastResumes) SleepAnswered();
  m_lastResumes = resumes;
  if (target == TargetTime) return false;
  TargetTime = target;
  NewTarget();
  return true;
}

void TimerFrm::RequestShutdown() {
  if (m_noRepeat == m_expiry) return;
  const unsigned expiry = m_expiry;
  const unsigned request = ++m_requests;
  const bool taken = ShutdownByMode("Timer", [this, expiry, request](const ExitRefusal& refusal) {
                       Refused(expiry, request, refusal);
                     }) != 0;
  if (taken && (m_takenExpiry != expiry || m_takenRequest == 0)) {
    m_takenExpiry = expiry;
    m_takenRequest = request;
  }
}

void TimerFrm::Refused(unsigned expiry, unsigned request, const ExitRefusal& refusal) {
  // A request held back behind an unanswered one: that answer will tell.
  if (refusal.kind == ExitRefusalKind::Pending) return;
  const bool earlierAccepted =
      m_takenExpiry == expiry && m_takenRequest != 0 && m_takenRequest < request;
  if (m_takenExpiry == expiry && m_takenRequest == request) m_takenRequest = 0;
  if (!refusal.mayRepeat) m_noRepeat = expiry;
  // The shutdown under way is the one this expiry asked for.
  if (earlierAccepted && refusal.kind == ExitRefusalKind::InProgress) return;
  if (m_reported == expiry) return;
  m_reported = expiry;
  ReportExitRefusal(*this, refusal);
}

void TimerFrm::NewTarget() {
  ++m_expiry;
  m_wasExpired = false;
}

void TimerFrm::LabelUP_Click() {
  TargetTime = AdjustTarget(TargetTime, +1);
  NewTarget();
  TimerRepaint_Timer();
}

void TimerFrm::LabelDown_Click() {
  TargetTime = AdjustTarget(TargetTime, -1);
  NewTarget();
  TimerRepaint_Timer();
}

void TimerFrm::Form_QueryUnload(bool& cancel, int origin) {
  if (m_closingForSleep) return;  // the countdown ended by itself: nothing to ask
  // When the session ends the close goes ahead whatever the answer, and an unanswered
  // system-modal question would only hold up the shutdown this window asked for.
  if (origin == forms::kCloseSession) {
    Stop();
    return;
  }
  ++m_stopQuestions;
  const int answer = MsgBox(kStopQuestion, kAppTitle, kStopQuestionStyle);
  --m_stopQuestions;
  if (answer == forms::kIdNo &&
      (origin == forms::kCloseUser || origin == forms::kCloseTaskManager)) {
    cancel = true;
    return;
  }
  Stop();
}

void TimerFrm::Stop() {
  // The window may have gone already (the session ended while the question was up).
  if (IsOpen()) Window().SetTimerEnabled("TimerRepaint", false);
  TimerStopped = true;
  m_letGoForSleep = false;
  KeepAwake(false);
}

void TimerFrm::LetGoForSleep() {
  if (!IsOpen() || !m_keptAwake) return;
  m_letGoForSleep = true;
  KeepAwake(false);
}

void TimerFrm::SleepAnswered() {
  if (!m_letGoForSleep) return;
  m_letGoForSleep = false;
  if (IsOpen() && !TimerStopped) KeepAwake(true);
}

void TimerFrm::KeepAwake(bool held) {
  if (m_keptAwake == held) return;
  m_keptAwake = held;
  platform::Sys().KeepAwake(held);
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
