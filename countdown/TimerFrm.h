// TimerFrm: the countdown window. Its once-a-second tick drives the whole countdown.
#pragma once

#include "core/schedule.h"
#include "platform/form.h"
#include "program/Program.h"

namespace vaskor {

inline constexpr const char* kStopQuestion = "タイマーを停止してもよろしいのですか？";
inline constexpr unsigned kStopQuestionStyle =
    forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbSystemModal;
static_assert(kStopQuestionStyle == 4132, "the stop question's style word");

class TimerFrm : public forms::Form {
 public:
  explicit TimerFrm(Program& program);

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int origin) override;
  void LabelUP_Click();
  void LabelDown_Click();
  void TimerRepaint_Timer();
  // A command has set TargetTime (a preset, a dialog's OK, an arrow): reaching it is a new
  // expiry, whose request is made and whose refusal is told as for the first.
  void NewTarget();
  // A sleep asked for from the menu while the countdown runs: the system is let go before the
  // request, and held again once it has woken (or refused).
  void LetGoForSleep();
  void SleepAnswered();

 private:
  void Stop();
  void KeepAwake(bool held);
  void RequestShutdown();
  void RequestSleep(TimerAction action);
  void Refused(unsigned expiry, unsigned request, const ExitRefusal& refusal);
  // Moves a target that the clock jumped past; true when it did.
  bool HoldAcrossClockJump(ClockValue now);

  Program& m_program;
  // Each target reached counts as one expiry (the one the window opened with, each one a
  // command set since, or the same one again after the clock went back before it): the user hears
  // of a refusal once per expiry, and where asking again would bother them (an authorization
  // prompt) it is not asked again.
  unsigned m_expiry = 0;
  bool m_wasExpired = false;
  unsigned m_reported = 0;  // the last expiry whose refusal the user was told of
  unsigned m_noRepeat = 0;  // the last expiry whose refusal must not be asked again
  // Requests are numbered as they are made. The first request of m_takenExpiry that the system
  // took and has not refused: once one has been accepted, the repeats of that expiry hear that
  // a shutdown is already under way, which is this one, not a refusal. An answer comes before
  // the next request is sent (one at a time), so a later request's answer finds the earlier
  // one's already in.
  unsigned m_requests = 0;
  unsigned m_takenExpiry = 0;
  unsigned m_takenRequest = 0;  // 0: none of m_takenExpiry stands
  // Stop questions open at this moment. The tick goes on inside their message loops; while
  // one waits for its answer it only refreshes the displays: a user who pressed キャンセル
  // or the close box is not shut down behind the question they are answering.
  int m_stopQuestions = 0;
  // The clocks and the resume count at the last tick: a target that sleep or a clock set
  // passed between two ticks is not acted on at once.
  ClockReading m_lastTick;
  unsigned m_lastResumes = 0;
  // The system is held awake from the window's load to its close: one hold, whatever the
  // countdowns started meanwhile.
  bool m_keptAwake = false;
  bool m_closingForSleep = false;
  bool m_letGoForSleep = false;
};

}  // namespace vaskor
