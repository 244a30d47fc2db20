// The running copy's side of the command line, and the command line's own.
#include "shell/RemoteCommands.h"

#include "core/countdown.h"
#include "core/settings.h"
#include "countdown/TimerFrm.h"
#include "shell/MenuForm.h"
#include "vaskor_version.h"

namespace vaskor {
namespace {

using platform::CommandAnswer;

// What the plan ends in as a reply names it: a plan of the menu's does what 設定 says.
PlanEnd ShownEnd(Countdown& countdown) {
  if (countdown.End() != PlanEnd::Setting) return countdown.End();
  switch (countdown.Action()) {
    case TimerAction::Sleep:
      return PlanEnd::Sleep;
    case TimerAction::Hibernate:
      return PlanEnd::Hibernate;
    case TimerAction::Shutdown:
      break;
  }
  return ReadSetting("Timer", "Doing") == "False" ? PlanEnd::Forced : PlanEnd::Shutdown;
}

// The menu's immediate item for each kind.
const char* ImmediateItem(PlanEnd end) {
  switch (end) {
    case PlanEnd::Forced:
      return "MnuWinExit_Strong";
    case PlanEnd::Reboot:
      return "MnuWinExit_Reboot";
    case PlanEnd::Sleep:
      return "MnuWinExit_Sleep";
    case PlanEnd::Hibernate:
      return "MnuWinExit_Hibernate";
    case PlanEnd::Setting:
    case PlanEnd::Shutdown:
      break;
  }
  return "MnuWinExit_Nomal";
}

CommandAnswer Nothing() { return {kExitNone, kNothingPlanned, {}}; }

bool Plans(Verb verb) {
  return verb == Verb::Plan || verb == Verb::AfterExit || verb == Verb::WhenQuiet;
}

}  // namespace

CommandAnswer PlanStatus(Program& program) {
  Countdown& countdown = program.countdown;
  if (!countdown.Running()) return Nothing();
  return {kExitDone, PlanLine(ShownEnd(countdown), countdown.Target(), ClockNow()), {}};
}

CommandAnswer CarryOut(Program& program, const std::vector<std::string>& words) {
  const Parsed parsed = ParseCommandLine(words, platform::Sys().TakesWindowsForms());
  if (!parsed.command) return {kExitBadInput, parsed.error, {}};
  const Command& command = *parsed.command;
  Countdown& countdown = program.countdown;
  switch (command.verb) {
    case Verb::Plan: {
      if (command.when.kind == When::Kind::Now) {
        // The user wrote now: asked at once, as the menu's immediate items ask.
        MenuForm& menu = program.menuForm;
        const std::string item = ImmediateItem(command.end);
        return {kExitDone, NowLine(command.end), [&menu, item] { menu.RunCommand(item); }};
      }
      const Clocks now = ReadClocks();
      const Resolved resolved = ResolveWhen(command.when, now.wall);
      program.menuForm.Plan(now, resolved.target,
                            resolved.duration ? TargetKind::Duration : TargetKind::Clock,
                            command.end);
      return PlanStatus(program);
    }
    case Verb::AfterExit:
    case Verb::WhenQuiet:
      // The watches answer here once they are in this program.
      return {kExitBadInput, NotAvailableLine(command.verb), {}};
    case Verb::Status:
      return PlanStatus(program);
    case Verb::Cancel: {
      if (!countdown.Running()) return Nothing();
      const std::string line = CancelledLine(ShownEnd(countdown), countdown.Target(), ClockNow());
      program.timerFrm.CloseUnasked();
      return {kExitDone, line, {}};
    }
    case Verb::Snooze:
      if (!countdown.Running()) return Nothing();
      countdown.Postpone(ReadClocks(), command.snoozeMinutes);
      // The window shows the new time, and the confirmation goes, at once.
      program.timerFrm.TimerRepaint_Timer();
      return PlanStatus(program);
    case Verb::Help:
      return {kExitDone, kUsageText, {}};
    case Verb::Version:
      return {kExitDone, std::string("vaskor ") + VASKOR_VERSION, {}};
    case Verb::Start:
      break;
  }
  return {kExitBadInput, "vaskor: expected a command", {}};
}

void ServeCommands(Program& program) {
  platform::Sys().ServeCommands(
      [&program](const std::vector<std::string>& words) { return CarryOut(program, words); });
  program.countdown.TellChangesTo([&program] {
    const CommandAnswer status = PlanStatus(program);
    platform::Sys().PlanChanged(status.status, status.text);
  });
}

CommandLineResult RunCommandLine(const std::vector<std::string>& words, ProcessQuery processes) {
  platform::System& sys = platform::Sys();
  const Parsed parsed = ParseCommandLine(words, sys.TakesWindowsForms(), processes);
  if (!parsed.command) return {kExitBadInput, {}, parsed.error + "\n"};
  const Command& command = *parsed.command;
  if (command.verb == Verb::Help) {
    std::string usage = kUsageText;
    if (sys.TakesWindowsForms()) usage += kWindowsUsageText;
    return {kExitDone, usage, {}};
  }
  if (command.verb == Verb::Version) {
    return {kExitDone, std::string("vaskor ") + VASKOR_VERSION + "\n", {}};
  }
  platform::CommandReply reply = sys.SendCommand(words);
  if (reply.delivery == platform::Delivery::NoCopy && Plans(command.verb)) {
    std::string why;
    if (!sys.StartCopy(&why)) {
      return {kExitNone,
              {},
              "vaskor: no copy of Vaskor is running, and none could be started: " + why + "\n"};
    }
    reply = sys.SendCommand(words);
  }
  switch (reply.delivery) {
    case platform::Delivery::NoCopy:
      return {kExitNone, std::string(kNoCopyRunning) + "\n", {}};
    case platform::Delivery::Failed:
      return {kExitNone, {}, "vaskor: " + reply.text + "\n"};
    case platform::Delivery::Answered:
      break;
  }
  if (reply.status == kExitBadInput) return {reply.status, {}, reply.text + "\n"};
  return {reply.status, reply.text + "\n", {}};
}

}  // namespace vaskor
