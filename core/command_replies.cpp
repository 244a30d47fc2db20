// The lines the running copy answers a command with, and the usage. Plain ASCII words beside
// the dates, so that a script may read them in any locale.
#include <chrono>
#include <cmath>

#include "core/command_line.h"
#include "core/watch.h"

namespace vaskor {
namespace {

void Two(std::string& out, long long v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

const char* PlanEndWord(PlanEnd end) {
  switch (end) {
    case PlanEnd::Forced:
      return "forced shutdown";
    case PlanEnd::Reboot:
      return "restart";
    case PlanEnd::Sleep:
      return "sleep";
    case PlanEnd::Hibernate:
      return "hibernation";
    case PlanEnd::Setting:
    case PlanEnd::Shutdown:
      break;
  }
  return "shutdown";
}

std::string ClockText(ClockValue t) {
  using namespace std::chrono;
  const ClockValue day = DayStart(t);
  const year_month_day date{sys_days{days{day / kDaySeconds}}};
  const long long s = t - day;
  std::string out = std::to_string(static_cast<int>(date.year())) + "-";
  Two(out, static_cast<unsigned>(date.month()));
  out += '-';
  Two(out, static_cast<unsigned>(date.day()));
  out += ' ';
  Two(out, s / 3600);
  out += ':';
  Two(out, s / 60 % 60);
  if (s % 60 != 0) {
    out += ':';
    Two(out, s % 60);
  }
  return out;
}

std::string SpanText(long long seconds) {
  if (seconds < 0) seconds = 0;
  std::string out = std::to_string(seconds / 3600) + ":";
  Two(out, seconds / 60 % 60);
  out += ':';
  Two(out, seconds % 60);
  return out;
}

std::string PlanLine(PlanEnd end, ClockValue target, ClockValue now) {
  const std::string when = target >= now ? "in " + SpanText(target - now) : std::string("due now");
  return std::string(PlanEndWord(end)) + " at " + ClockText(target) + " (" + when + ")";
}

std::string NowLine(PlanEnd end) {
  return std::string(PlanEndWord(end)) + " now: asked the system";
}

std::string CancelledLine(PlanEnd end, ClockValue target, ClockValue now) {
  return "cancelled: " + PlanLine(end, target, now);
}

std::string ProcessWaitLine(const std::vector<platform::ProcessEntry>& watched,
                            const std::string& name, PlanEnd end) {
  std::string what;
  if (name.empty()) {
    for (const platform::ProcessEntry& e : watched) {
      what += (what.empty() ? "" : ", ") + e.name + " (" + std::to_string(e.key.id) + ")";
    }
  } else {
    what = "every " + name + " to end";
    std::string ids;
    for (const platform::ProcessEntry& e : watched) {
      ids += (ids.empty() ? "" : ", ") + std::to_string(e.key.id);
    }
    if (!ids.empty()) what += " (now " + ids + ")";
    return "waiting for " + what + ", then " + PlanEndWord(end);
  }
  return "waiting for " + what + " to end, then " + PlanEndWord(end);
}

namespace {
// A threshold as written on the command line: a whole number, or one decimal.
std::string Number(double v) {
  const long long tenths = std::llround(v * 10);
  std::string out = std::to_string(tenths / 10);
  if (tenths % 10 != 0) out += "." + std::to_string(tenths % 10);
  return out;
}
}  // namespace

std::string QuietWaitLine(const QuietPlan& plan, PlanEnd end) {
  std::string measures;
  const auto add = [&](const std::string& m) { measures += (measures.empty() ? "" : ", ") + m; };
  const auto below = [&](Measure m) { return plan.below[static_cast<int>(m)]; };
  const auto used = [&](Measure m) { return plan.use[static_cast<int>(m)]; };
  if (used(Measure::Cpu)) add("CPU < " + Number(below(Measure::Cpu)) + " %");
  if (used(Measure::Network)) add("network < " + Number(below(Measure::Network) / 1024) + " KB/s");
  if (used(Measure::Disk)) {
    add("disk < " + Number(below(Measure::Disk) / (1024 * 1024)) + " MB/s");
  }
  if (used(Measure::Input)) add("no input");
  return "waiting for the computer to be quiet for " + std::to_string(plan.minutes) + " min (" +
         measures + "), then " + PlanEndWord(end);
}

std::string WaitStatusLine(const std::string& waitLine, const std::string& caption) {
  return caption.empty() ? waitLine : waitLine + "; now: " + caption;
}

std::string UnwatchableLine(const platform::ProcessEntry& entry, platform::WatchRefusal why,
                            const std::string& detail) {
  std::string reason;
  switch (why) {
    case platform::WatchRefusal::Gone:
      reason = "it has already ended";
      break;
    case platform::WatchRefusal::NoAccess:
      reason = "this user may not watch it";
      break;
    case platform::WatchRefusal::None:
    case platform::WatchRefusal::Other:
      reason = "the system refused";
      break;
  }
  if (!detail.empty()) reason += " (" + detail + ")";
  return "vaskor: cannot watch " + entry.name + " (" + std::to_string(entry.key.id) +
         "): " + reason + "; nothing armed";
}

std::string NoProcessLine(long long pid, const std::string& name) {
  return "vaskor: after-exit " +
         (name.empty() ? std::to_string(pid) + ": no process of this user has this id"
                       : name + ": no process of this user has this name") +
         "; nothing armed";
}

std::string NotAvailableLine(Verb verb) {
  return std::string("vaskor: ") + (verb == Verb::AfterExit ? "after-exit" : "when-quiet") +
         " is not available on this system";
}

const char* const kUsageText =
    "Usage: vaskor [COMMAND]\n"
    "A tray utility that shuts the computer down: at once, at a clock time or after a duration.\n"
    "Without a command it stays in the tray until 常駐終了 is chosen in its menu. A command is\n"
    "handed to the copy in the tray (started first when none runs, for a plan):\n"
    "  shutdown|force|reboot|sleep|hibernate [WHEN]\n"
    "                 plan it; WHEN is now, +MINUTES, +H:MM or HH:MM (24-hour; a time passed\n"
    "                 today means tomorrow); no WHEN is +1. All but now count down with 確認\n"
    "  after-exit PID|NAME [ACTION]\n"
    "                 when that program ends (ACTION: one of the five above; 設定's by default)\n"
    "  when-quiet [--cpu P] [--net KBPS] [--disk MBPS] [--idle] [--minutes N] [ACTION]\n"
    "                 when the machine has been quiet for N minutes\n"
    "  status         what is planned (exit 0), or nothing (exit 1)\n"
    "  cancel         stop the plan, without a question (exit 1 when there is none)\n"
    "  snooze [MINUTES]\n"
    "                 move the plan later (10 minutes unless given)\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "Exit status: 0 done, 1 nothing planned or no copy running, 2 bad input.\n";

const char* const kWindowsUsageText =
    "The system's own forms are taken too:\n"
    "  /s [/f] [/t SECONDS]   shutdown (forced with /f) after SECONDS (30 unless given), with "
    "確認\n"
    "  /r [/t SECONDS]        restart likewise\n"
    "  /h [/t SECONDS]        hibernation likewise\n"
    "  /a                     cancel\n";

}  // namespace vaskor
