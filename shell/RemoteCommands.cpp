// The running copy's side of the command line, and the command line's own.
#include "shell/RemoteCommands.h"

#include "core/countdown.h"
#include "core/settings.h"
#include "core/work_watch.h"
#include "countdown/QuietInput.h"
#include "countdown/TimerFrm.h"
#include "countdown/work_common.h"
#include "platform/work.h"
#include "shell/MenuForm.h"
#include "vaskor_version.h"

namespace vaskor {
namespace {

using platform::CommandAnswer;

// What the plan ends in as a reply names it: a plan of the menu's does what 設定 says.
PlanEnd ShownEnd(Countdown& countdown) {
  // An end given with the command wins. Only PlanEnd::Setting goes on to the countdown's own
  // action, and only a shutdown goes on from there to the stored setting.
  if (countdown.End() != PlanEnd::Setting) return countdown.End();
  switch (countdown.Action()) {
    case TimerAction::Sleep:
      return PlanEnd::Sleep;
    case TimerAction::Hibernate:
      return PlanEnd::Hibernate;
    case TimerAction::Shutdown:
      break;
  }
  // Only the exact text "False" names a forced end; any other value, an empty one included, reads
  // as a plain shutdown.
  return ReadSetting("Timer", "Doing") == "False" ? PlanEnd::Forced : PlanEnd::Shutdown;
}

// The menu's immediate item for each kind.
const char* ImmediateItem(PlanEnd end) {
  // These names go to MenuForm::RunCommand, and CarryOut drops its result, so a menu item renamed
  // there must be renamed here too.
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

// What an armed watch waits for, as a reply names it.
std::string WatchLine(Program& program) {
  const WorkWatch& work = program.work;
  const PlanEnd end = ShownEnd(program.countdown);
  // A watch that is not a quiet one is taken for a process watch, so callers come here only after
  // arming one or after WaitingForWork said yes.
  if (work.Quiet().Armed()) return QuietWaitLine(work.Quiet().Plan(), end);
  const ProcessWatch& processes = work.Processes();
  std::string name;
  // The name is given for a watch by name, and also when no watched process is left to list. The
  // check on Names() keeps front() off an empty list.
  if ((processes.AllOfName() || processes.Watching().empty()) && !processes.Names().empty()) {
    name = processes.Names().front();
  }
  return ProcessWaitLine(processes.Watching(), name, end);
}

// Status, cancel and snooze ask this first: while it holds, the plan is told by what it waits for
// and not by a target time.
bool WaitingForWork(Program& program) {
  return program.countdown.Running() && program.countdown.Waiting() && program.work.Armed();
}

// The name a user writes for a process: as listed, or on Windows in any case and without .exe.
bool NameMatches(const std::string& listed, const std::string& written) {
  if (listed == written) return true;
  if (!platform::Sys().TakesWindowsForms()) return false;
  const auto lower = [](std::string s) {
    for (char& c : s) {
      // Only the letters A to Z are folded; all other bytes stay as they are.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  const std::string a = lower(listed), b = lower(written);
  // Written "Notepad" finds a listed "notepad.exe", but written "notepad.exe" does not find a
  // listed "notepad": the ending is added to the written name only.
  return a == b || a == b + ".exe";
}

// RunCommandLine prints an answer with this status to stderr, every other answer of the running
// copy to stdout.
CommandAnswer Refused(std::string line) { return {kExitBadInput, std::move(line), {}}; }

// The watch is armed in the program's WorkWatch, then the countdown waits for it and its window
// opens, as after the dialogs.
CommandAnswer ArmAfterExit(Program& program, const Command& command) {
  platform::Work* work = platform::InstalledWork();
  if (work == nullptr) return Refused(NotAvailableLine(command.verb));
  // No value means the list could not be read; an empty list is a valid answer and ends in
  // NoProcessLine below.
  const std::optional<std::vector<platform::ProcessEntry>> list = work->Processes();
  if (!list)
    return Refused("vaskor: after-exit: the list of processes cannot be read; nothing armed");
  ProcessPlan plan;
  const WatchOptions& w = command.watch;
  for (const platform::ProcessEntry& e : *list) {
    // An empty name means the choice is by process id. By name, every match is taken: three
    // processes of that name give three entries in the plan.
    if (w.name.empty() ? e.key.id == w.pid : NameMatches(e.name, w.name)) plan.chosen.push_back(e);
  }
  if (plan.chosen.empty()) return Refused(NoProcessLine(w.pid, w.name));
  plan.allOfName = !w.name.empty();
  plan.graceSeconds = StoredNumber("ProcessGrace", 0, 600, 60);
  // One reading of the clocks serves both the watch and the countdown, so the two start from the
  // same moment.
  const Clocks now = ReadClocks();
  // A value here is the refusal, and success is no value. Returning before WaitForWork leaves the
  // countdown as it was.
  if (const std::optional<Unwatchable> refused = program.work.ArmProcesses(now, plan)) {
    return Refused(UnwatchableLine(refused->entry, refused->why, refused->detail));
  }
  program.menuForm.WaitForWork(now, command.end);
  // Composed after WaitForWork, because WatchLine takes the end it names from the countdown.
  return {kExitDone, WatchLine(program), {}};
}

CommandAnswer ArmWhenQuiet(Program& program, const Command& command) {
  platform::Work* work = platform::InstalledWork();
  if (work == nullptr) return Refused(NotAvailableLine(command.verb));
  const WatchOptions& w = command.watch;
  // The stored plan is the base: measures named on the command line replace its choices, while
  // minutes that were not given keep their stored value.
  QuietPlan plan = StoredQuietPlan();
  if (w.cpu || w.netKbps || w.diskMbps || w.idle) {
    // Only the measures named on the command line.
    plan.use[static_cast<int>(Measure::Cpu)] = w.cpu.has_value();
    plan.use[static_cast<int>(Measure::Network)] = w.netKbps.has_value();
    plan.use[static_cast<int>(Measure::Disk)] = w.diskMbps.has_value();
    plan.use[static_cast<int>(Measure::Input)] = w.idle;
    if (w.cpu) plan.below[static_cast<int>(Measure::Cpu)] = *w.cpu;
    // The limits are kept in bytes: 50 for the network becomes 51200, and 2 for the disk, below,
    // becomes 2097152.
    if (w.netKbps) plan.below[static_cast<int>(Measure::Network)] = *w.netKbps * 1024;
    if (w.diskMbps) plan.below[static_cast<int>(Measure::Disk)] = *w.diskMbps * 1024 * 1024;
  }
  if (w.minutes > 0) plan.minutes = w.minutes;
  // A measure this system does not count would never be quiet: named, it is refused; of the
  // stored choices, it is left out.
  const platform::WorkReadings r = work->Read();
  // This table and the words below share their index with plan.use, so both must keep the order of
  // Measure.
  const bool offered[kMeasureCount] = {!r.cpus.empty(), r.networkBytes.has_value(),
                                       r.diskBytes.has_value(), r.idleMs.has_value()};
  const char* const words[kMeasureCount] = {"--cpu", "--net", "--disk", "--idle"};
  const bool named = w.cpu || w.netKbps || w.diskMbps || w.idle;
  bool any = false;
  for (int i = 0; i < kMeasureCount; ++i) {
    if (plan.use[i] && !offered[i]) {
      if (named) {
        return Refused(std::string("vaskor: when-quiet ") + words[i] +
                       ": this system does not measure it; nothing armed");
      }
      plan.use[i] = false;
    }
    // Counted after the unmeasured ones were dropped, so a stored plan whose measures all fall
    // away is refused below instead of armed with nothing to watch.
    any |= plan.use[i];
  }
  if (!any)
    return Refused(
        "vaskor: when-quiet: none of the chosen measures is counted here; nothing armed");
  const Clocks now = ReadClocks();
  program.work.ArmQuiet(now, plan);
  program.menuForm.WaitForWork(now, command.end);
  return {kExitDone, WatchLine(program), {}};
}

// The verbs for which RunCommandLine starts a copy when none runs. Status, cancel and snooze would
// find no plan in a fresh one.
bool Plans(Verb verb) {
  return verb == Verb::Plan || verb == Verb::AfterExit || verb == Verb::WhenQuiet;
}

}  // namespace

CommandAnswer PlanStatus(Program& program) {
  Countdown& countdown = program.countdown;
  if (!countdown.Running()) return Nothing();
  // Asked before the target is read, since a watch that still waits has no time to show.
  if (WaitingForWork(program)) {
    return {kExitDone, WaitStatusLine(WatchLine(program), program.work.Caption(ReadClocks())), {}};
  }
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
        // Handed back to be run later, not called here. The item is captured by value because it
        // must outlive this call; the menu lives as long as the program.
        return {kExitDone, NowLine(command.end), [&menu, item] { menu.RunCommand(item); }};
      }
      const Clocks now = ReadClocks();
      const Resolved resolved = ResolveWhen(command.when, now.wall);
      // The target was resolved from the same clock reading that is passed on here, so a duration
      // is counted from one moment.
      program.menuForm.Plan(now, resolved.target,
                            resolved.duration ? TargetKind::Duration : TargetKind::Clock,
                            command.end);
      return PlanStatus(program);
    }
    case Verb::AfterExit:
      return ArmAfterExit(program, command);
    case Verb::WhenQuiet:
      return ArmWhenQuiet(program, command);
    case Verb::Status:
      return PlanStatus(program);
    case Verb::Cancel: {
      if (!countdown.Running()) return Nothing();
      // The line is composed before the window closes, while the countdown still holds the plan
      // that it names.
      const std::string line =
          WaitingForWork(program)
              ? "cancelled: " + WatchLine(program)
              : CancelledLine(ShownEnd(countdown), countdown.Target(), ClockNow());
      program.timerFrm.CloseUnasked();
      return {kExitDone, line, {}};
    }
    case Verb::Snooze:
      if (!countdown.Running()) return Nothing();
      // A watch has no time until its 確認; from then on it is put off as a countdown.
      if (WaitingForWork(program)) return Refused(kSnoozeWhileWaiting);
      countdown.Postpone(ReadClocks(), command.snoozeMinutes);
      // The window shows the new time, and the confirmation goes, at once.
      program.timerFrm.TimerRepaint_Timer();
      return PlanStatus(program);
    case Verb::Help:
      return {kExitDone, kUsageText, {}};
    case Verb::Version:
      return {kExitDone, std::string("vaskor ") + VASKOR_VERSION, {}};
    case Verb::Start:
      // A plain start carries nothing to do, so it leaves the switch and is answered as bad input.
      break;
  }
  return {kExitBadInput, "vaskor: expected a command", {}};
}

void ServeCommands(Program& program) {
  // Both callbacks hold the program by reference; RunProgram replaces them with empty ones before
  // the program is destroyed.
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
  // Help and version are answered before anything is sent, so they need no running copy and start
  // none.
  if (command.verb == Verb::Help) {
    std::string usage = kUsageText;
    if (sys.TakesWindowsForms()) usage += kWindowsUsageText;
    return {kExitDone, usage, {}};
  }
  if (command.verb == Verb::Version) {
    return {kExitDone, std::string("vaskor ") + VASKOR_VERSION + "\n", {}};
  }
  // The words are sent as written, not the parsed command; the running copy parses them again in
  // CarryOut.
  platform::CommandReply reply = sys.SendCommand(words);
  if (reply.delivery == platform::Delivery::NoCopy && Plans(command.verb)) {
    std::string why;
    if (!sys.StartCopy(&why)) {
      return {kExitNone,
              {},
              "vaskor: no copy of Vaskor is running, and none could be started: " + why + "\n"};
    }
    // Sent once more only. If the new copy is still not found, the switch below reports that none
    // is running.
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
  // "Nothing planned" is an ordinary answer: it goes to stdout, and only its status tells it from
  // success.
  if (reply.status == kExitBadInput) return {reply.status, {}, reply.text + "\n"};
  return {reply.status, reply.text + "\n", {}};
}

}  // namespace vaskor
