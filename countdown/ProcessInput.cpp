// ProcessInput: the design, the list kept fresh once a second (the selection follows the
// processes, not the lines), and OK, which refuses a process that cannot be watched.
#include "countdown/ProcessInput.h"

#include <algorithm>
#include <cstdio>

#include "core/schedule.h"
#include "core/settings.h"
#include "core/work_watch.h"
#include "countdown/work_common.h"

namespace vaskor {
namespace {

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "ProcessInput",
    .caption = "プログラムの終了後",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = false,
    .clientWidth = 6240,
    .clientHeight = 5640,
    .controls =
        {
            {.name = "Label1", .kind = forms::Kind::Label,
             .text = "終了を待つプログラム (Ctrl で複数選択):", .rect = {240, 120, 5760, 255}},
            {.name = "Label2", .kind = forms::Kind::Label, .text = "名前で絞り込み:",
             .rect = {240, 510, 1560, 255}},
            {.name = "TextFilter", .kind = forms::Kind::TextBox, .rect = {1860, 450, 4140, 345},
             .tabIndex = 0},
            {.name = "ListProcess", .kind = forms::Kind::ListBox, .rect = {240, 900, 5760, 2580},
             .tabIndex = 1},
            {.name = "CheckSameName", .kind = forms::Kind::CheckBox,
             .text = "同じ名前のプログラムがすべて終了したら", .rect = {240, 3600, 5760, 300},
             .tabIndex = 2},
            {.name = "Label3", .kind = forms::Kind::Label, .text = "終了後の猶予 (秒):",
             .rect = {240, 4080, 1860, 255}},
            {.name = "TextGrace", .kind = forms::Kind::TextBox, .rect = {2160, 4020, 840, 345},
             .tabIndex = 3},
            {.name = "LabelAction", .kind = forms::Kind::Label, .rect = {240, 4500, 5760, 255}},
            {.name = "OK", .kind = forms::Kind::CommandButton, .text = "OK",
             .rect = {1680, 4980, 1335, 435}, .tabIndex = 4, .isDefault = true},
            {.name = "NG", .kind = forms::Kind::CommandButton, .text = "キャンセル",
             .rect = {3240, 4980, 1335, 435}, .tabIndex = 5, .isCancel = true},
        },
    .timers = {{.name = "TimerList", .intervalMs = 1000, .enabled = false}},
};
// clang-format on

std::string Two(int n) {
  // The remainder keeps the number below 100 in size, so the text always fits the buffer; 7
  // becomes "07".
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// Gone and NoAccess have a sentence of their own. None and Other share the general one, the only
// one that shows u.detail.
std::string RefusalText(const Unwatchable& u) {
  const std::string who = ProcessText(u.entry);
  switch (u.why) {
    case platform::WatchRefusal::Gone:
      return who + " は既に終了しています。";
    case platform::WatchRefusal::NoAccess:
      return who + " を監視する権限がありません。";
    case platform::WatchRefusal::None:
    case platform::WatchRefusal::Other:
      break;
  }
  return who + " を監視できません (" + u.detail + ")。";
}

// Finds the filter anywhere in the line. Only A to Z are folded to lower case, so other letters,
// full-width ones included, must match exactly; an empty filter lets every line through.
bool Contains(const std::string& name, const std::string& filter) {
  if (filter.empty()) return true;
  const auto lower = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  return lower(name).find(lower(filter)) != std::string::npos;
}

}  // namespace

// Builds the line from ProcessText, the start time and the title, leaving out what is missing: a
// start of 0 gives no time, an empty title no dash. Refresh also filters on this text, so whatever
// is added here becomes searchable.
std::string ProcessLine(const platform::ProcessEntry& entry, ClockValue now) {
  std::string line = ProcessText(entry);
  if (entry.started != 0) {
    const ClockValue t = entry.started;
    const ClockValue inDay = t - DayStart(t);
    // With inDay = 50592: 50592 / 3600 = 14, 50592 / 60 % 60 = 3 and 50592 % 60 = 12, so the line
    // shows 14:03:12.
    const std::string time = Two(static_cast<int>(inDay / 3600)) + ":" +
                             Two(static_cast<int>(inDay / 60 % 60)) + ":" +
                             Two(static_cast<int>(inDay % 60));
    if (DayStart(t) == DayStart(now)) {
      line += " " + time;
    } else {
      // Counts calendar days, not spans of 24 hours: a program started at 23:50 and listed at
      // 00:10 already shows 1日前.
      line += " " + std::to_string((DayStart(now) - DayStart(t)) / kDaySeconds) + "日前 " + time;
    }
  }
  if (!entry.title.empty()) line += " - " + entry.title;
  return line;
}

// Empties the lists before the first Refresh, so that no line left from an earlier opening can be
// taken for a choice. The timer, disabled in the design, starts only once the list has been
// filled.
void ProcessInput::Form_Load() {
  m_accepted = false;
  m_filter.clear();
  m_all.clear();
  m_shown.clear();
  Window().SetValue("CheckSameName", StoredFlag("ProcessSameName", false));
  SetText("TextGrace", std::to_string(StoredNumber("ProcessGrace", 0, 600, 60)));
  SetText("LabelAction", WorkActionSentence());
  Refresh();
  Window().SetTimerEnabled("TimerList", true);
}

// Rebuilds the list in a fixed order: read the processes, note the chosen ones by key, filter,
// then put lines and selection back. It runs on load, on each timer tick and after a refusal, so a
// changed filter text takes effect at the next of these.
void ProcessInput::Refresh() {
  platform::Work* work = platform::InstalledWork();
  const auto list = work ? work->Processes() : std::nullopt;
  // Without a list, m_all keeps the last one that was read, and the lines are made again from
  // that.
  if (list) {
    m_all = *list;
    std::stable_sort(m_all.begin(), m_all.end(), [](const auto& a, const auto& b) {
      // Equal start times fall back to the higher id, so the order does not depend on how the
      // system lists the processes and the lines do not swap places between ticks.
      return a.started != b.started ? a.started > b.started : a.key.id > b.key.id;
    });
  }
  // The selection is kept by process, so that a program ending or starting meanwhile moves no
  // choice to another program.
  std::vector<platform::ProcessKey> chosen;
  // The selection holds line numbers that refer to the old m_shown, so they must become keys
  // before m_shown is cleared below. The bound skips a line that has no entry.
  for (int i : Window().Selection("ListProcess")) {
    if (i < static_cast<int>(m_shown.size())) chosen.push_back(m_shown[i].key);
  }
  m_filter = Text("TextFilter");
  m_shown.clear();
  std::vector<std::string> lines;
  // One reading of the clock serves all lines, so a refresh across midnight cannot count the days
  // differently from line to line.
  const ClockValue now = ClockNow();
  for (const platform::ProcessEntry& e : m_all) {
    // By name, and by what else the line shows: the process id, the window's title.
    std::string line = ProcessLine(e, now);
    if (!Contains(line, m_filter)) continue;
    // m_shown and lines grow together: line i of the list box is m_shown[i], which OK_Click relies
    // on too.
    m_shown.push_back(e);
    lines.push_back(std::move(line));
  }
  const std::vector<std::string> before = Window().Items("ListProcess");
  Window().SetItems("ListProcess", lines);
  if (before != lines) {
    std::vector<int> selection;
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
      if (std::find(chosen.begin(), chosen.end(), m_shown[i].key) != chosen.end()) {
        selection.push_back(static_cast<int>(i));
      }
    }
    Window().SetSelection("ListProcess", selection);
  }
}

void ProcessInput::TimerList_Timer() { Refresh(); }

// Checks the choice and the grace, stores the settings, then arms the watch. Each step that fails
// tells the user and returns without closing the dialog, and the countdown hears of the work only
// after all have passed.
void ProcessInput::OK_Click() {
  ProcessPlan plan;
  for (int i : Window().Selection("ListProcess")) {
    if (i < static_cast<int>(m_shown.size())) plan.chosen.push_back(m_shown[i]);
  }
  if (plan.chosen.empty()) {
    MsgBox(kNoProgramChosen, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  const std::string graceText = Text("TextGrace");
  const std::optional<int> grace = WholeNumber(graceText, 0, 600);
  if (!grace) {
    MsgBox(kGraceOutOfRange, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  plan.graceSeconds = *grace;
  plan.allOfName = Window().Value("CheckSameName");
  // The settings are written before the watch is armed, so they stay stored even if ArmProcesses
  // then refuses. A result of 0 counts as failure.
  if (WriteSettings({{kWorkSection, "ProcessSameName", plan.allOfName ? "1" : "0"},
                     {kWorkSection, "ProcessGrace", std::to_string(*grace)}}) == 0) {
    ReportSettingsWriteFailure(*this, kWorkNotArmed);
    return;
  }
  // The watch and the countdown get the same reading of the clocks, so both start from one moment.
  const Clocks now = ReadClocks();
  if (const std::optional<Unwatchable> refused = m_program.work.ArmProcesses(now, plan)) {
    // Nothing is armed; the user may choose again.
    MsgBox(RefusalText(*refused) + "\n" + kWorkNotArmed, kAppTitle,
           forms::kMbOk | forms::kMbIconWarning);
    // The window may have been closed while the message was up. If it is still open, a fresh list
    // drops a program that is already gone.
    if (IsOpen()) Refresh();
    return;
  }
  if (!IsOpen()) {  // closed while a box was up (the program's exit)
    // ArmProcesses has succeeded by now, so the watch must be taken back; otherwise it would stay
    // armed with no countdown waiting for it.
    m_program.work.Disarm();
    return;
  }
  m_program.countdown.WaitForWork(now);
  // Must be set before Close, whose unload handler leaves the value alone when the close comes
  // from code.
  m_accepted = true;
  Close();
}

void ProcessInput::NG_Click() {
  m_accepted = false;
  Close();
}

// OK and NG close by code and have set m_accepted themselves; a close from anywhere else counts as
// a cancel. The cancel argument is not used, so this handler never holds a close back.
void ProcessInput::Form_QueryUnload(bool&, int origin) {
  if (origin != forms::kCloseCode) m_accepted = false;
  if (IsOpen()) Window().SetTimerEnabled("TimerList", false);
}

namespace {
// The names must match those of the controls and the timer in kDesign.
const forms::Handler<ProcessInput> kClicks[] = {{"OK", &ProcessInput::OK_Click},
                                                {"NG", &ProcessInput::NG_Click}};
const forms::Handler<ProcessInput> kTimers[] = {{"TimerList", &ProcessInput::TimerList_Timer}};
}  // namespace

ProcessInput::ProcessInput(Program& program) : Form(program.toolkit, kDesign), m_program(program) {
  HandleClicks(kClicks);
  HandleTimers(kTimers);
}

}  // namespace vaskor
