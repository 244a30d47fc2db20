// The command line's reading: words into one command, or the one line that names the wrong
// word and what was expected.
#include "core/command_line.h"

#include <cctype>
#include <cstdlib>

namespace vaskor {
namespace {

// Reads the words in one pass and keeps no state between calls. ParseCommandLine chooses by the
// first word: short commands are finished there, while the Windows switches, after-exit and
// when-quiet go to parsers of their own. Numbers pass through Digits or Decimal and times through
// ParseWhen, so each caller only checks its own range. Every refusal leaves through Bad with no
// command set, which is how a caller tells failure from success. A relative or clock time stays
// symbolic in the command until ResolveWhen sets it against a clock value.
struct EndWord {
  const char* word;
  PlanEnd end;
};
// Shared by the plain commands, after-exit and when-quiet, so a word added here is accepted by all
// three. The lists in the error messages are written by hand and have to follow it.
constexpr EndWord kEnds[] = {{"shutdown", PlanEnd::Shutdown},
                             {"force", PlanEnd::Forced},
                             {"reboot", PlanEnd::Reboot},
                             {"sleep", PlanEnd::Sleep},
                             {"hibernate", PlanEnd::Hibernate}};

constexpr const char* kCommands =
    "shutdown, force, reboot, sleep, hibernate, after-exit, when-quiet, status, cancel, snooze, "
    "--help or --version";
constexpr const char* kWhenForms = "now, +MINUTES, +H:MM or HH:MM";

// The match is exact, so "Shutdown" with a capital is not an action.
std::optional<PlanEnd> EndOf(std::string_view word) {
  for (const EndWord& e : kEnds) {
    if (word == e.word) return e.end;
  }
  return std::nullopt;
}

std::string Quoted(std::string_view word) { return "'" + std::string(word) + "'"; }

// The empty command marks the failure; the text alone does not.
Parsed Bad(std::string line) { return {std::nullopt, std::move(line)}; }

// Whole decimal digits only (no sign, no blank), at most 12 of them; -1 for anything else.
long long Digits(std::string_view s) {
  // Twelve digits keep the value below 10^12, so neither this loop nor the hours times 60 in
  // ParseWhen can overflow. An empty string is refused here, or it would read as 0.
  if (s.empty() || s.size() > 12) return -1;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// A decimal number with at most one point ("2", "2.5", ".5"), not negative.
std::optional<double> Decimal(std::string_view s) {
  // The loop lets through only digits and one point, because strtod by itself would also take
  // signs, exponents, hexadecimal and "inf".
  if (s.empty() || s.size() > 20) return std::nullopt;
  bool point = false, digit = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone "." passes the loop but holds no number.
  if (!digit) return std::nullopt;
  // A string_view need not end in a NUL, which strtod relies on, hence the copy.
  return std::strtod(std::string(s).c_str(), nullptr);
}

// The Windows forms: /s /r /h, /f with /s, /t SECONDS, /a (or with "-" for "/").
bool IsSwitch(std::string_view w) { return w.size() == 2 && (w[0] == '/' || w[0] == '-'); }

// Switches may come in any order, so the loop only collects them, and the combinations are judged
// once all are known. A repeated /t takes the last value.
Parsed ParseWindowsForms(const std::vector<std::string>& words) {
  char kind = 0;
  bool forced = false;
  // -1 stands for "no /t given", which must stay distinct from /t 0.
  long long seconds = -1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string w = AsciiForms(words[i]);
    if (!IsSwitch(w)) {
      return Bad("vaskor: unknown word " + Quoted(words[i]) +
                 " (expected /s, /r, /h, /f, /t or /a)");
    }
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])));
    if (c == 't') {
      if (i + 1 >= words.size()) return Bad("vaskor: /t needs a number of seconds after it");
      // Stepping i here consumes the number, so the loop does not read it as a switch next.
      const long long v = Digits(AsciiForms(words[++i]));
      if (v < 0 || v > kMaxWindowsSeconds) {
        return Bad("vaskor: /t " + Quoted(words[i]) + ": expected seconds from 0 to " +
                   std::to_string(kMaxWindowsSeconds));
      }
      seconds = v;
    } else if (c == 'f') {
      forced = true;
    } else if (c == 's' || c == 'r' || c == 'h' || c == 'a') {
      // The same switch twice is accepted; "/s /r" is refused at the /r.
      if (kind != 0 && kind != c) {
        return Bad("vaskor: " + Quoted(words[i]) + " with /" + std::string(1, kind) +
                   ": expected one of /s, /r, /h and /a");
      }
      kind = c;
    } else {
      return Bad("vaskor: unknown switch " + Quoted(words[i]) +
                 " (expected /s, /r, /h, /f, /t or /a)");
    }
  }
  // Reached by /f or /t alone, which say how or when but not what.
  if (kind == 0) return Bad("vaskor: expected /s, /r, /h or /a");
  Command command;
  if (kind == 'a') {
    if (forced || seconds >= 0) return Bad("vaskor: /a takes neither /t nor /f");
    command.verb = Verb::Cancel;
    return {command, {}};
  }
  // From here on forced implies /s, so the choice below can test it last.
  if (forced && kind != 's') return Bad("vaskor: /f goes only with /s");
  command.verb = Verb::Plan;
  command.end = kind == 'r'   ? PlanEnd::Reboot
                : kind == 'h' ? PlanEnd::Hibernate
                : forced      ? PlanEnd::Forced
                              : PlanEnd::Shutdown;
  // Even /t 0 gets the confirmation's whole time: only "now" acts at once.
  command.when = {When::Kind::After, seconds >= 0 ? seconds : kWindowsDefaultSeconds, 0, 0};
  return {command, {}};
}

// Starts at 1 because words[0] is "when-quiet" itself. Options come in any order and a later one
// replaces an earlier one of the same name.
Parsed ParseWhenQuiet(const std::vector<std::string>& words, Command command) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--idle") {
      command.watch.idle = true;
      continue;
    }
    if (w == "--cpu" || w == "--net" || w == "--disk" || w == "--minutes") {
      if (i + 1 >= words.size()) return Bad("vaskor: when-quiet " + w + " needs a number after it");
      const std::string value = AsciiForms(words[++i]);
      if (w == "--minutes") {
        const long long v = Digits(value);
        // Digits gives -1 for anything not a number, so the lower bound refuses that too.
        if (v < 1 || v > 24 * 60) {
          return Bad("vaskor: when-quiet --minutes " + Quoted(words[i]) +
                     ": expected minutes from 1 to 1440");
        }
        command.watch.minutes = static_cast<int>(v);
        continue;
      }
      const std::optional<double> v = Decimal(value);
      if (w == "--cpu") {
        if (!v || *v > 100) {
          return Bad("vaskor: when-quiet --cpu " + Quoted(words[i]) +
                     ": expected a percentage from 0 to 100");
        }
        command.watch.cpu = v;
      } else {
        if (!v || *v > 1e9) {
          return Bad("vaskor: when-quiet " + w + " " + Quoted(words[i]) +
                     ": expected a number not below 0");
        }
        (w == "--net" ? command.watch.netKbps : command.watch.diskMbps) = v;
      }
      continue;
    }
    // An action counts only as the last word: "when-quiet --idle sleep" is read, "when-quiet sleep
    // --idle" is refused at "sleep".
    if (const std::optional<PlanEnd> end = EndOf(w); end && i + 1 == words.size()) {
      command.end = *end;
      continue;
    }
    return Bad("vaskor: when-quiet: unknown word " + Quoted(w) +
               " (expected --cpu, --net, --disk, --idle, --minutes, or an action last)");
  }
  return {command, {}};
}

Parsed ParseAfterExit(const std::vector<std::string>& words, Command command,
                      const ProcessQuery& processes) {
  if (words.size() < 2) return Bad("vaskor: after-exit needs a process: its PID or its name");
  if (words.size() > 3) return Bad("vaskor: after-exit: unexpected " + Quoted(words[3]));
  // The action first: a wrong word is told before any process is looked for.
  if (words.size() == 3) {
    const std::optional<PlanEnd> end = EndOf(words[2]);
    if (!end) {
      return Bad("vaskor: after-exit: unknown action " + Quoted(words[2]) +
                 " (expected shutdown, force, reboot, sleep or hibernate)");
    }
    command.end = *end;
  }
  const std::string target = AsciiForms(words[1]);
  // A word of digits is taken as a PID, never as a name. One of more than 12 digits fails Digits
  // and is looked up as a name instead.
  if (const long long pid = Digits(target); pid >= 0) {
    // The upper limit is the largest unsigned 32-bit value, and it is checked before the lookup
    // narrows the number.
    if (pid < 1 || pid > 4294967295LL) {
      return Bad("vaskor: after-exit " + Quoted(words[1]) + ": expected a process id from 1");
    }
    // A null callback skips the check, so the command can be parsed without looking at processes.
    if (processes.pidExists != nullptr && !processes.pidExists(pid)) {
      return Bad("vaskor: after-exit " + Quoted(words[1]) + ": no process has this id");
    }
    command.watch.pid = pid;
  } else {
    // A leading "-" is refused so that a mistaken option is not looked up as a program.
    if (words[1].empty() || words[1][0] == '-') {
      return Bad("vaskor: after-exit " + Quoted(words[1]) + ": expected a PID or a program name");
    }
    if (processes.nameExists != nullptr && !processes.nameExists(words[1])) {
      return Bad("vaskor: after-exit " + Quoted(words[1]) + ": no process has this name");
    }
    command.watch.name = words[1];
  }
  return {command, {}};
}

}  // namespace

std::optional<When> ParseWhen(std::string_view raw, std::string* why) {
  const std::string word = AsciiForms(raw);
  // The reason is optional: a caller that passes null still gets the empty result.
  const auto fail = [&](std::string what) -> std::optional<When> {
    if (why != nullptr) *why = std::move(what);
    return std::nullopt;
  };
  const std::string expected = "expected " + std::string(kWhenForms);
  if (word == "now") return When{When::Kind::Now, 0, 0, 0};
  const std::size_t colon = word.find(':');
  if (!word.empty() && word[0] == '+') {
    const std::string_view rest = std::string_view(word).substr(1);
    long long minutes = 0;
    if (colon == std::string::npos) {
      minutes = Digits(rest);
      if (minutes < 0) return fail(expected);
    } else {
      // The colon was found in the whole word, and rest lacks the "+", so its position there is
      // one less. For "+1:30" colon is 2: the hours are "1", the minutes start at rest[2] as "30",
      // and the result is 90.
      const long long h = Digits(rest.substr(0, colon - 1));
      const std::string_view mm = rest.substr(colon);
      const long long m = mm.size() == 2 ? Digits(mm) : -1;
      if (h < 0 || m < 0 || m > 59) return fail(expected + " (+H:MM with minutes 00 to 59)");
      minutes = h * 60 + m;
    }
    // "+0" and "+0:00" are refused here; acting at once has to be spelled "now".
    if (minutes < 1 || minutes > kMaxPlanMinutes) {
      return fail("expected from 1 minute to " + std::to_string(kMaxPlanMinutes) +
                  " minutes (a week)");
    }
    return When{When::Kind::After, minutes * 60, 0, 0};
  }
  if (colon != std::string::npos) {
    const std::string_view hh = std::string_view(word).substr(0, colon);
    const std::string_view mm = std::string_view(word).substr(colon + 1);
    // The hour may have one digit but the minutes need two: "7:05" is read, "7:5" is not.
    const long long h = hh.size() <= 2 ? Digits(hh) : -1;
    const long long m = mm.size() == 2 ? Digits(mm) : -1;
    if (h < 0 || m < 0) return fail(expected);
    // Hour 24 is let through only as 24:00, which ResolveWhen treats apart.
    if (h > 24 || m > 59 || (h == 24 && m != 0)) {
      return fail("expected a time from 00:00 to 23:59 (or 24:00)");
    }
    return When{When::Kind::At, 0, static_cast<int>(h), static_cast<int>(m)};
  }
  return fail(expected);
}

Parsed ParseCommandLine(const std::vector<std::string>& words, bool windowsForms,
                        ProcessQuery processes) {
  Command command;
  if (words.empty()) return {command, {}};
  const std::string& first = words[0];
  // Tested before the Windows switches, so a first word "-h" is help even where those are on,
  // while "/h" still means hibernate.
  if (first == "--help" || first == "-h" || first == "help") {
    if (words.size() > 1) return Bad("vaskor: unexpected " + Quoted(words[1]) + " after " + first);
    command.verb = Verb::Help;
    return {command, {}};
  }
  if (first == "--version") {
    if (words.size() > 1) return Bad("vaskor: unexpected " + Quoted(words[1]) + " after " + first);
    command.verb = Verb::Version;
    return {command, {}};
  }
  if (windowsForms && IsSwitch(first)) return ParseWindowsForms(words);
  if (const std::optional<PlanEnd> end = EndOf(first)) {
    command.verb = Verb::Plan;
    command.end = *end;
    if (words.size() > 2) return Bad("vaskor: " + first + ": unexpected " + Quoted(words[2]));
    // Without a time, command.when keeps the value Command starts with.
    if (words.size() == 2) {
      std::string why;
      const std::optional<When> when = ParseWhen(words[1], &why);
      if (!when) return Bad("vaskor: " + first + " " + Quoted(words[1]) + ": " + why);
      command.when = *when;
    }
    return {command, {}};
  }
  if (first == "status" || first == "cancel") {
    if (words.size() > 1) return Bad("vaskor: " + first + ": unexpected " + Quoted(words[1]));
    command.verb = first == "status" ? Verb::Status : Verb::Cancel;
    return {command, {}};
  }
  if (first == "snooze") {
    command.verb = Verb::Snooze;
    if (words.size() > 2) return Bad("vaskor: snooze: unexpected " + Quoted(words[2]));
    if (words.size() == 2) {
      const long long m = Digits(AsciiForms(words[1]));
      if (m < 1 || m > kMaxSnoozeMinutes) {
        return Bad("vaskor: snooze " + Quoted(words[1]) + ": expected minutes from 1 to " +
                   std::to_string(kMaxSnoozeMinutes));
      }
      command.snoozeMinutes = static_cast<int>(m);
    }
    return {command, {}};
  }
  if (first == "after-exit") {
    command.verb = Verb::AfterExit;
    return ParseAfterExit(words, command, processes);
  }
  if (first == "when-quiet") {
    command.verb = Verb::WhenQuiet;
    return ParseWhenQuiet(words, command);
  }
  // The emptiness test comes first because an empty word has no first character to look at.
  return Bad("vaskor: unknown " +
             std::string(!first.empty() && first[0] == '-' ? "option " : "command ") +
             Quoted(first) + " (expected " + kCommands + ")");
}

// The clock is passed in, not read here. The flag is true only for a delay counted from now, not
// for "now" or a time of day.
Resolved ResolveWhen(const When& when, ClockValue now) {
  switch (when.kind) {
    case When::Kind::Now:
      return {now, false};
    case When::Kind::At:
      // ParseWhen yields hour 24 only with minute 0, so the minute can be dropped.
      if (when.hour == 24) return {MidnightPresetTarget(now), false};
      return {ClockPresetTarget(now, when.hour, when.minute), false};
    case When::Kind::After:
      break;
  }
  // "+1:30" arrives as 5400 seconds and is added to now.
  return {now + when.seconds, true};
}

}  // namespace vaskor
