// The command line's words read into commands, its bad input refused with the one line that
// names the word, and the lines the running copy answers with.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/watch.h"

namespace vaskor {
namespace {

using W = std::vector<std::string>;

// The action goes in end and the moment in when, still unresolved: "sleep 23:30" is expected as
// Sleep with At(23, 30), and no date enters until ResolveWhen gets a clock.
Command Plan(PlanEnd end, When when) {
  Command c;
  c.verb = Verb::Plan;
  c.end = end;
  c.when = when;
  return c;
}
// Counts in seconds whatever unit was typed, so "+5" is After(300), "+1:30" is After(5400) and "/t
// 90" is After(90).
When After(long long seconds) { return {When::Kind::After, seconds, 0, 0}; }
// Keeps the hour and minute as typed. 24:00 stays At(24, 0) and isn't folded into At(0, 0),
// because the two can resolve to different midnights.
When At(int h, int m) { return {When::Kind::At, 0, h, m}; }
// A kind of its own, not the same as After(0): "shutdown now" must read as this, while "/s /t 0"
// must read as After(0), which is still a countdown.
const When kNow{When::Kind::Now, 0, 0, 0};

// Fields other than the verb keep the defaults of Command, so a row built on this expects the
// parser to leave them alone.
Command Verbed(Verb verb) {
  Command c;
  c.verb = verb;
  return c;
}
// The bare word "snooze" is expected as Snooze(10), with the 10 written out in its row, so a
// change of the parser's default shows up as a failure.
Command Snooze(int minutes) {
  Command c = Verbed(Verb::Snooze);
  c.snoozeMinutes = minutes;
  return c;
}
// A process is given by id or by name, and the one not given stays 0 or empty: "4242" is
// Exit(4242, "") and "rsync" is Exit(0, "rsync"). PlanEnd::Setting is what a command without an
// action word must carry.
Command Exit(long long pid, std::string name, PlanEnd end = PlanEnd::Setting) {
  Command c = Verbed(Verb::AfterExit);
  c.watch.pid = pid;
  c.watch.name = std::move(name);
  c.end = end;
  return c;
}
// An empty WatchOptions stands for a bare "when-quiet": options that weren't typed must stay at
// their defaults. The action, when there is one, comes after the options.
Command Quiet(WatchOptions watch, PlanEnd end = PlanEnd::Setting) {
  Command c = Verbed(Verb::WhenQuiet);
  c.watch = std::move(watch);
  c.end = end;
  return c;
}

// One accepted command line. The windows flag goes straight to ParseCommandLine and decides
// whether switches such as /s are read; the plain words must work with either value.
struct Good {
  W words;
  bool windows;
  Command command;
};

// The parser is called here without a process query, and the rows with 4242 and rsync must be
// accepted under that default. BadInputIsOneLineNamingTheWordAndWhatWasExpected passes a query and
// covers the refusals.
TEST(CommandLine, EveryFormReadsAsItsCommand) {
  // The numbers differ from one another, so a value stored under the wrong option can't go
  // unnoticed.
  WatchOptions all;
  all.cpu = 5;
  all.netKbps = 12.5;
  all.diskMbps = 0.5;
  all.idle = true;
  all.minutes = 15;
  // Sets a single option, to check that giving --cpu alone leaves the network, disk, idle and
  // minutes settings as they were.
  WatchOptions cpuOnly;
  cpuOnly.cpu = 10;
  // Some rows sit on a limit: "+10080" is the longest wait accepted, 604800 seconds, and "+10081"
  // is among the refused ones. Full-width digits may be mixed with a plain plus and colon: "+１:０５"
  // is 1 hour 5 minutes, so After(3900).
  const Good cases[] = {
      {{}, false, Verbed(Verb::Start)},
      {{"--help"}, false, Verbed(Verb::Help)},
      {{"-h"}, false, Verbed(Verb::Help)},
      {{"--version"}, false, Verbed(Verb::Version)},
      // No WHEN is a minute away, as the system's own shutdown command reads it.
      {{"shutdown"}, false, Plan(PlanEnd::Shutdown, After(60))},
      {{"shutdown", "now"}, false, Plan(PlanEnd::Shutdown, kNow)},
      {{"force", "+5"}, false, Plan(PlanEnd::Forced, After(300))},
      {{"reboot", "+1:30"}, false, Plan(PlanEnd::Reboot, After(5400))},
      {{"sleep", "23:30"}, false, Plan(PlanEnd::Sleep, At(23, 30))},
      {{"hibernate", "7:05"}, false, Plan(PlanEnd::Hibernate, At(7, 5))},
      {{"shutdown", "00:00"}, false, Plan(PlanEnd::Shutdown, At(0, 0))},
      {{"shutdown", "24:00"}, false, Plan(PlanEnd::Shutdown, At(24, 0))},
      {{"shutdown", "+10080"}, false, Plan(PlanEnd::Shutdown, After(10080 * 60))},
      // What an input method types.
      {{"shutdown", "２３：３０"}, false, Plan(PlanEnd::Shutdown, At(23, 30))},
      {{"shutdown", "＋４５"}, false, Plan(PlanEnd::Shutdown, After(45 * 60))},
      {{"shutdown", "+１:０５"}, false, Plan(PlanEnd::Shutdown, After(65 * 60))},
      {{"status"}, false, Verbed(Verb::Status)},
      {{"cancel"}, false, Verbed(Verb::Cancel)},
      {{"snooze"}, false, Snooze(10)},
      {{"snooze", "25"}, false, Snooze(25)},
      {{"snooze", "１５"}, false, Snooze(15)},
      {{"after-exit", "4242"}, false, Exit(4242, "")},
      {{"after-exit", "rsync", "sleep"}, false, Exit(0, "rsync", PlanEnd::Sleep)},
      {{"when-quiet"}, false, Quiet({})},
      {{"when-quiet", "--cpu", "5", "--net", "12.5", "--disk", "0.5", "--idle", "--minutes", "15",
        "hibernate"},
       false,
       Quiet(all, PlanEnd::Hibernate)},
      {{"when-quiet", "--cpu", "10"}, false, Quiet(cpuOnly)},
      // The Windows program's own forms: /t defaults to 30 s, and even /t 0 is a countdown.
      {{"/s"}, true, Plan(PlanEnd::Shutdown, After(30))},
      {{"/s", "/t", "0"}, true, Plan(PlanEnd::Shutdown, After(0))},
      {{"/S", "/T", "600"}, true, Plan(PlanEnd::Shutdown, After(600))},
      {{"/s", "/f", "/t", "90"}, true, Plan(PlanEnd::Forced, After(90))},
      {{"/r", "/t", "120"}, true, Plan(PlanEnd::Reboot, After(120))},
      {{"-r"}, true, Plan(PlanEnd::Reboot, After(30))},
      {{"/h"}, true, Plan(PlanEnd::Hibernate, After(30))},
      {{"/a"}, true, Verbed(Verb::Cancel)},
      // The plain forms are there on Windows too.
      {{"shutdown", "+5"}, true, Plan(PlanEnd::Shutdown, After(300))},
  };
  for (const Good& c : cases) {
    // The words joined by spaces identify the row in a failure message; for the row without words
    // this is an empty string.
    std::string joined;
    for (const std::string& w : c.words) joined += w + " ";
    const Parsed parsed = ParseCommandLine(c.words, c.windows);
    // This has to be an ASSERT, since the next line dereferences the optional. A refused row
    // therefore ends the test, and the rows after it aren't tried.
    ASSERT_TRUE(parsed.command.has_value()) << joined << "→ " << parsed.error;
    EXPECT_EQ(*parsed.command, c.command) << joined;
    // A result carries either a command or an error, so success must leave the error empty.
    EXPECT_TRUE(parsed.error.empty()) << joined;
  }
}

// These two answer no to whatever id or name is asked, which keeps the refusals independent of the
// processes running on the test machine.
bool NoProcess(long long) { return false; }
bool NoName(const std::string&) { return false; }

// One refused command line with the exact text expected, prefix included and without a line break
// at the end.
struct BadCase {
  W words;
  bool windows;
  std::string line;
};

TEST(CommandLine, BadInputIsOneLineNamingTheWordAndWhatWasExpected) {
  // The answer to a WHEN whose shape can't be read, such as "23:5" or "+abc". A well-shaped value
  // out of range gets a different text: "25:61" is told the span of clock times, and "+0" the span
  // of minutes.
  const std::string when = "expected now, +MINUTES, +H:MM or HH:MM";
  // Where a line has two faults, the row fixes which one is told. In "after-exit rsync nap" the
  // query knows no rsync either, yet the line must be about the action "nap", so the action word
  // has to be checked before the name is looked up.
  const BadCase cases[] = {
      {{"stray"},
       false,
       "vaskor: unknown command 'stray' (expected shutdown, force, reboot, sleep, hibernate, "
       "after-exit, when-quiet, status, cancel, snooze, --help or --version)"},
      {{"--bogus"},
       false,
       "vaskor: unknown option '--bogus' (expected shutdown, force, reboot, sleep, hibernate, "
       "after-exit, when-quiet, status, cancel, snooze, --help or --version)"},
      {{"shutdown", "25:61"},
       false,
       "vaskor: shutdown '25:61': expected a time from 00:00 to 23:59 (or 24:00)"},
      {{"shutdown", "24:01"},
       false,
       "vaskor: shutdown '24:01': expected a time from 00:00 to 23:59 (or 24:00)"},
      {{"shutdown", "23:5"}, false, "vaskor: shutdown '23:5': " + when},
      {{"shutdown", "+abc"}, false, "vaskor: shutdown '+abc': " + when},
      {{"shutdown", "+-5"}, false, "vaskor: shutdown '+-5': " + when},
      {{"shutdown", "+0"},
       false,
       "vaskor: shutdown '+0': expected from 1 minute to 10080 minutes (a week)"},
      {{"sleep", "+10081"},
       false,
       "vaskor: sleep '+10081': expected from 1 minute to 10080 minutes (a week)"},
      {{"reboot", "+1:60"},
       false,
       "vaskor: reboot '+1:60': " + when + " (+H:MM with minutes 00 to 59)"},
      {{"shutdown", "5"}, false, "vaskor: shutdown '5': " + when},
      {{"shutdown", "tomorrow"}, false, "vaskor: shutdown 'tomorrow': " + when},
      {{"shutdown", "+5", "now"}, false, "vaskor: shutdown: unexpected 'now'"},
      {{"status", "x"}, false, "vaskor: status: unexpected 'x'"},
      {{"cancel", "now"}, false, "vaskor: cancel: unexpected 'now'"},
      {{"snooze", "0"}, false, "vaskor: snooze '0': expected minutes from 1 to 1440"},
      {{"snooze", "-5"}, false, "vaskor: snooze '-5': expected minutes from 1 to 1440"},
      {{"snooze", "1441"}, false, "vaskor: snooze '1441': expected minutes from 1 to 1440"},
      {{"--help", "x"}, false, "vaskor: unexpected 'x' after --help"},
      {{"--version", "--help"}, false, "vaskor: unexpected '--help' after --version"},
      {{"after-exit"}, false, "vaskor: after-exit needs a process: its PID or its name"},
      {{"after-exit", "0"}, false, "vaskor: after-exit '0': expected a process id from 1"},
      {{"after-exit", "99999", "sleep"},
       false,
       "vaskor: after-exit '99999': no process has this id"},
      {{"after-exit", "nosuchprogram"},
       false,
       "vaskor: after-exit 'nosuchprogram': no process has this name"},
      {{"after-exit", "-x"}, false, "vaskor: after-exit '-x': expected a PID or a program name"},
      {{"after-exit", "rsync", "nap"},
       false,
       "vaskor: after-exit: unknown action 'nap' (expected shutdown, force, reboot, sleep or "
       "hibernate)"},
      {{"when-quiet", "--cpu", "101"},
       false,
       "vaskor: when-quiet --cpu '101': expected a percentage from 0 to 100"},
      {{"when-quiet", "--cpu"}, false, "vaskor: when-quiet --cpu needs a number after it"},
      {{"when-quiet", "--net", "-1"},
       false,
       "vaskor: when-quiet --net '-1': expected a number not below 0"},
      {{"when-quiet", "--minutes", "0"},
       false,
       "vaskor: when-quiet --minutes '0': expected minutes from 1 to 1440"},
      {{"when-quiet", "sleep", "--idle"},
       false,
       "vaskor: when-quiet: unknown word 'sleep' (expected --cpu, --net, --disk, --idle, "
       "--minutes, or an action last)"},
      // The Windows forms are the Windows program's only.
      {{"/s"},
       false,
       "vaskor: unknown command '/s' (expected shutdown, force, reboot, sleep, hibernate, "
       "after-exit, when-quiet, status, cancel, snooze, --help or --version)"},
      {{"/s", "/t"}, true, "vaskor: /t needs a number of seconds after it"},
      {{"/s", "/t", "-1"}, true, "vaskor: /t '-1': expected seconds from 0 to 315360000"},
      {{"/s", "/t", "315360001"},
       true,
       "vaskor: /t '315360001': expected seconds from 0 to 315360000"},
      {{"/s", "/r"}, true, "vaskor: '/r' with /s: expected one of /s, /r, /h and /a"},
      {{"/r", "/f"}, true, "vaskor: /f goes only with /s"},
      {{"/a", "/t", "5"}, true, "vaskor: /a takes neither /t nor /f"},
      {{"/t", "5"}, true, "vaskor: expected /s, /r, /h or /a"},
      {{"/x"}, true, "vaskor: unknown switch '/x' (expected /s, /r, /h, /f, /t or /a)"},
      {{"/s", "now"}, true, "vaskor: unknown word 'now' (expected /s, /r, /h, /f, /t or /a)"},
  };
  // Passed for the whole table, though only the after-exit rows with a usable id or name depend on
  // its answers.
  const ProcessQuery none{&NoProcess, &NoName};
  for (const BadCase& c : cases) {
    const Parsed parsed = ParseCommandLine(c.words, c.windows, none);
    std::string joined;
    for (const std::string& w : c.words) joined += w + " ";
    // Nothing is dereferenced here, so EXPECT is enough and one failing row doesn't hide the
    // others.
    EXPECT_FALSE(parsed.command.has_value()) << joined;
    EXPECT_EQ(parsed.error, c.line) << joined;
    // Also guards the table: a row whose expected text held a line break would pass the comparison
    // above and fail here.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << joined;
  }
}

TEST(CommandLine, AWhenResolvesOnTheClockOfTheRunningCopy) {
  // Targets are written as offsets from this midnight, so the date itself doesn't matter to the
  // rows.
  const ClockValue today = DayStart(1'800'000'000);         // some midnight
  // The 20 seconds matter. 22:15:00 is already behind, which sends At(22, 15) to tomorrow, while
  // After(300) must keep the seconds and land on 22:20:20.
  const ClockValue now = today + 22 * 3600 + 15 * 60 + 20;  // 22:15:20
  // The duration flag is true only for the After row. kNow resolves to the present moment but
  // counts as a clock time, not as a span.
  struct Case {
    When when;
    ClockValue target;
    bool duration;
  } cases[] = {
      {At(23, 30), today + 23 * 3600 + 30 * 60, false},
      // Passed today, or this very minute: tomorrow, as the menu's presets take it.
      {At(7, 5), today + 86400 + 7 * 3600 + 5 * 60, false},
      {At(22, 15), today + 86400 + 22 * 3600 + 15 * 60, false},
      {At(24, 0), today + 86400, false},
      {After(300), now + 300, true},
      {kNow, now, false},
  };
  for (const Case& c : cases) {
    const Resolved r = ResolveWhen(c.when, now);
    EXPECT_EQ(r.target, c.target) << c.when.hour << ":" << c.when.minute;
    EXPECT_EQ(r.duration, c.duration);
  }
}

TEST(CommandReplies, TheLinesNameTheTimeAndWhatHappens) {
  // At clock value 0 it is exactly 00:00, and a clock time equal to the current minute goes to the
  // next day, so this gives 86400, the start of the second day.
  const ClockValue day = DayStart(ResolveWhen(At(0, 0), 0).target);  // 1970-01-02
  // Checked first and with ASSERT, because many of the rows below contain dates written in this
  // format.
  ASSERT_EQ(ClockText(day), "1970-01-02 00:00");
  // 2027-01-03 is day 20821 since 1970-01-01.
  const ClockValue jan3 = 20821 * kDaySeconds;
  // 21:16:55, so the target at 23:30:00 is 2:13:05 away. The odd seconds also show the two date
  // forms: 23:30 is printed without seconds, and five minutes from now as 21:21:55.
  const ClockValue now = jan3 + 21 * 3600 + 16 * 60 + 55;
  const ClockValue target = jan3 + 23 * 3600 + 30 * 60;
  // Has a window title, which must not appear in the replies: they name a process by its program
  // name and id only.
  const platform::ProcessEntry kNotepad{{1234, 1}, "notepad.exe", "無題 - メモ帳", 0};
  // Its name is also an action word, so a reply has to keep the process and the action apart. With
  // "sleep" passed as the name the line speaks of every sleep and lists the current ids; with an
  // empty name it lists the processes themselves.
  const platform::ProcessEntry kSleep{{77, 2}, "sleep", "", 0};
  // Starts from the defaults, in which CPU, network and disk are used and input isn't, as the
  // QuietPlan{} row shows. Index 0 is CPU, 1 network, 2 disk and 3 input. The disk limit is in
  // bytes per second, so 512 * 1024 prints as 0.5 MB/s.
  QuietPlan quiet;
  quiet.use[1] = false;
  quiet.use[3] = true;
  quiet.below[0] = 2.5;
  quiet.below[2] = 512 * 1024;
  quiet.minutes = 240;
  // The edges of time are among the rows: a target equal to now reads "in 0:00:00", one 3 seconds
  // past reads "due now", 30 hours stay 30:00:00 without turning into days, a clock value of -1
  // falls in the last second of 1969, and a negative span shows as 0:00:00.
  struct Case {
    std::string got, want;
  } cases[] = {
      {PlanLine(PlanEnd::Shutdown, target, now), "shutdown at 2027-01-03 23:30 (in 2:13:05)"},
      {PlanLine(PlanEnd::Setting, target, now), "shutdown at 2027-01-03 23:30 (in 2:13:05)"},
      {PlanLine(PlanEnd::Forced, now + 300, now),
       "forced shutdown at 2027-01-03 21:21:55 (in 0:05:00)"},
      {PlanLine(PlanEnd::Reboot, now + 30 * 3600, now),
       "restart at 2027-01-05 03:16:55 (in 30:00:00)"},
      {PlanLine(PlanEnd::Sleep, now - 3, now), "sleep at 2027-01-03 21:16:52 (due now)"},
      {PlanLine(PlanEnd::Hibernate, target, target),
       "hibernation at 2027-01-03 23:30 (in 0:00:00)"},
      {NowLine(PlanEnd::Reboot), "restart now: asked the system"},
      {CancelledLine(PlanEnd::Sleep, target, now),
       "cancelled: sleep at 2027-01-03 23:30 (in 2:13:05)"},
      {NotAvailableLine(Verb::AfterExit), "vaskor: after-exit is not available on this system"},
      {NotAvailableLine(Verb::WhenQuiet), "vaskor: when-quiet is not available on this system"},
      {ProcessWaitLine({kNotepad}, "", PlanEnd::Shutdown),
       "waiting for notepad.exe (1234) to end, then shutdown"},
      {ProcessWaitLine({kNotepad, kSleep}, "", PlanEnd::Setting),
       "waiting for notepad.exe (1234), sleep (77) to end, then shutdown"},
      {ProcessWaitLine({kSleep}, "sleep", PlanEnd::Reboot),
       "waiting for every sleep to end (now 77), then restart"},
      {ProcessWaitLine({}, "sleep", PlanEnd::Forced),
       "waiting for every sleep to end, then forced shutdown"},
      {QuietWaitLine(QuietPlan{}, PlanEnd::Sleep),
       "waiting for the computer to be quiet for 10 min (CPU < 10 %, network < 50 KB/s, disk < "
       "1 MB/s), then sleep"},
      {QuietWaitLine(quiet, PlanEnd::Hibernate),
       "waiting for the computer to be quiet for 240 min (CPU < 2.5 %, disk < 0.5 MB/s, no "
       "input), then hibernation"},
      {WaitStatusLine("waiting for x", "待機中: x"), "waiting for x; now: 待機中: x"},
      {UnwatchableLine(kSleep, platform::WatchRefusal::Gone, "No such process"),
       "vaskor: cannot watch sleep (77): it has already ended (No such process); nothing armed"},
      {UnwatchableLine(kNotepad, platform::WatchRefusal::NoAccess, "Windows error 5"),
       "vaskor: cannot watch notepad.exe (1234): this user may not watch it (Windows error 5); "
       "nothing armed"},
      {NoProcessLine(99, ""),
       "vaskor: after-exit 99: no process of this user has this id; nothing armed"},
      {ClockText(-1), "1969-12-31 23:59:59"},
      {SpanText(-5), "0:00:00"},
  };
  // The texts were all produced while the array was being built; this loop only compares them, and
  // carries on after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace vaskor
