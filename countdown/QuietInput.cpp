// QuietInput: the design, the live figures, and OK.
#include "countdown/QuietInput.h"

#include <string>

#include "core/settings.h"
#include "core/work_watch.h"
#include "countdown/work_common.h"

namespace vaskor {
namespace {

// One row per measure: its check box, its threshold box and unit, and its figure now.
struct Row {
  // Cast to int, this is the index into the plan's use and below, and into the offered flags and
  // the figures.
  Measure measure;
  const char* check;
  const char* box;  // nullptr: no threshold
  const char* now;
  const char* useKey;
  // nullptr exactly where box is: StoredQuietPlan tests this field, while Form_Load and OK_Click
  // test box and then use this key.
  const char* belowKey;
  // Limits and default of the threshold, in the unit the user types, before unit is applied.
  int low, high, fallback;
  // Whether the measure is ticked when no setting is stored.
  bool used;
  // For example, 50 KB/s is stored as 50 and becomes 50 * 1024 = 51200 in the plan.
  double unit;  // of the stored number, in the plan's unit
};
// Loading, the live figures and OK all loop over this table, so a measure's range, keys and
// default are stated only here. Its control names must also stand in kDesign.
const Row kRows[] = {
    {Measure::Cpu, "CheckCpu", "TextCpu", "LabelCpuNow", "QuietCpu", "QuietCpuBelow", 1, 100, 10,
     true, 1.0},
    {Measure::Network, "CheckNetwork", "TextNetwork", "LabelNetworkNow", "QuietNetwork",
     "QuietNetworkBelow", 1, 10'000'000, 50, true, 1024.0},
    {Measure::Disk, "CheckDisk", "TextDisk", "LabelDiskNow", "QuietDisk", "QuietDiskBelow", 1,
     10'000'000, 1024, true, 1024.0},
    {Measure::Input, "CheckInput", nullptr, "LabelInputNow", "QuietInput", nullptr, 0, 0, 0, false,
     1.0},
};

forms::ControlDesign Check(const char* name, const char* text, int top, int tab) {
  return {.name = name,
          .kind = forms::Kind::CheckBox,
          .text = text,
          .rect = {240, top, 2880, 300},
          .tabIndex = tab};
}
// Takes the top of the check box beside it and starts 30 higher, because the box is taller: for
// 540 it spans 510 to 855, next to a check box from 540 to 840.
forms::ControlDesign Box(const char* name, int top, int tab) {
  return {.name = name,
          .kind = forms::Kind::TextBox,
          .rect = {3180, top - 30, 1020, 345},
          .tabIndex = tab};
}
// Only the design table uses this helper. Inside QuietInput's methods, Text(name) finds the form's
// own member first, which reads a control.
forms::ControlDesign Text(const char* name, const char* text, int left, int top, int width) {
  return {.name = name, .kind = forms::Kind::Label, .text = text, .rect = {left, top, width, 255}};
}

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "QuietInput",
    .caption = "パソコンが静かになったら",
    .border = forms::Border::FixedDialog,
    .showInTaskbar = false,
    .clientWidth = 7680,
    .clientHeight = 3960,
    .controls =
        {
            Text("Label1", "次のすべてが続けて下回ったら終了します。", 240, 120, 7200),
            Check("CheckCpu", "CPU (最も忙しいプロセッサ)", 540, 0),
            Box("TextCpu", 540, 1),
            Text("Label2", "% 未満", 4260, 570, 1020),
            Text("LabelCpuNow", "", 5340, 570, 2160),
            Check("CheckNetwork", "ネットワーク (送受信)", 960, 2),
            Box("TextNetwork", 960, 3),
            Text("Label3", "KB/s 未満", 4260, 990, 1020),
            Text("LabelNetworkNow", "", 5340, 990, 2160),
            Check("CheckDisk", "ディスク (読み書き)", 1380, 4),
            Box("TextDisk", 1380, 5),
            Text("Label4", "KB/s 未満", 4260, 1410, 1020),
            Text("LabelDiskNow", "", 5340, 1410, 2160),
            Check("CheckInput", "キーボード・マウスの操作なし", 1800, 6),
            Text("LabelInputNow", "", 5340, 1830, 2160),
            Text("Label5", "この状態が", 240, 2280, 1200),
            Box("TextMinutes", 2250, 7),
            Text("Label6", "分 (1～240) 続いたら", 4260, 2280, 3180),
            Text("LabelAction", "", 240, 2760, 7200),
            {.name = "OK", .kind = forms::Kind::CommandButton, .text = "OK",
             .rect = {2280, 3300, 1335, 435}, .tabIndex = 8, .isDefault = true},
            {.name = "NG", .kind = forms::Kind::CommandButton, .text = "キャンセル",
             .rect = {3840, 3300, 1335, 435}, .tabIndex = 9, .isCancel = true},
        },
    .timers = {{.name = "TimerFigures", .intervalMs = 1000, .enabled = false}},
};
// clang-format on

}  // namespace

// Reads the same keys, ranges and defaults as Form_Load, but scales the thresholds to the plan's
// unit: the disk default of 1024 becomes 1048576. A row without a threshold leaves its below value
// as QuietPlan sets it.
QuietPlan StoredQuietPlan() {
  QuietPlan plan;
  for (const Row& row : kRows) {
    const int i = static_cast<int>(row.measure);
    plan.use[i] = StoredFlag(row.useKey, row.used);
    if (row.belowKey) {
      plan.below[i] = StoredNumber(row.belowKey, row.low, row.high, row.fallback) * row.unit;
    }
  }
  plan.minutes = StoredNumber("QuietMinutes", 1, 240, 10);
  return plan;
}

void QuietInput::Form_Load() {
  m_accepted = false;
  // The figures come from the difference of two readings; one kept from an earlier opening would
  // stretch the first interval over the time the dialog was closed.
  m_last.reset();
  for (const Row& row : kRows) {
    Window().SetValue(row.check, StoredFlag(row.useKey, row.used));
    if (row.box) {
      SetText(row.box, std::to_string(StoredNumber(row.belowKey, row.low, row.high, row.fallback)));
    }
  }
  SetText("TextMinutes", std::to_string(StoredNumber("QuietMinutes", 1, 240, 10)));
  SetText("LabelAction", WorkActionSentence());
  // Called at once to take the first reading and to disable what cannot be measured. It must
  // follow the loop above, which would otherwise tick such a measure again from its stored flag.
  TimerFigures_Timer();
  Window().SetTimerEnabled("TimerFigures", true);
}

// Compares the new reading with the previous one and then keeps the new one for the next tick. The
// first call has nothing to compare with, so figures appear from the second reading on.
void QuietInput::TimerFigures_Timer() {
  platform::Work* work = platform::InstalledWork();
  if (work == nullptr) return;
  const Clocks now = ReadClocks();
  platform::WorkReadings readings = work->Read();
  // Filled by position: the order must be that of the Measure values, since the loop below indexes
  // it by the cast measure.
  const bool offered[kMeasureCount] = {!readings.cpus.empty(), readings.networkBytes.has_value(),
                                       readings.diskBytes.has_value(), readings.idleMs.has_value()};
  Figures figures;
  if (m_last) figures = FiguresBetween(*m_last, readings, now.awakeMs - m_lastMs);
  for (const Row& row : kRows) {
    const int i = static_cast<int>(row.measure);
    // What this system does not count cannot be chosen.
    if (!offered[i]) {
      Window().SetValue(row.check, false);
      Window().SetEnabled(row.check, false);
      SetText(row.now, kNotMeasured);
    } else if (m_last) {
      // Cuts the measure's name and one more byte off the front, since the check box already names
      // it. This relies on FigureText beginning with MeasureName and a one-byte separator; substr
      // throws if the text is shorter than that cut.
      SetText(row.now, "現在: " + FigureText(row.measure, figures.value[i])
                                      .substr(MeasureName(row.measure).size() + 1));
    }
  }
  // Moved only now, after FiguresBetween has used the reading. It and m_lastMs must change
  // together, or the next difference would be divided over the wrong interval.
  m_last = std::move(readings);
  m_lastMs = now.awakeMs;
}

// Reads all rows before complaining, so a missing choice is reported ahead of a number out of
// range. Nothing is stored or armed until both checks have passed.
void QuietInput::OK_Click() {
  QuietPlan plan;
  bool any = false, valid = true;
  for (const Row& row : kRows) {
    const int i = static_cast<int>(row.measure);
    plan.use[i] = Window().Value(row.check);
    any |= plan.use[i];
    if (!row.box) continue;
    // The threshold is checked even when its measure is not ticked, because it is stored along
    // with the others.
    const std::optional<int> below = WholeNumber(Text(row.box), row.low, row.high);
    if (!below) {
      valid = false;
      continue;
    }
    plan.below[i] = *below * row.unit;
  }
  const std::optional<int> minutes = WholeNumber(Text("TextMinutes"), 1, 240);
  if (!any) {
    MsgBox(kNoMeasureChosen, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  if (!valid || !minutes) {
    MsgBox(kQuietOutOfRange, kAppTitle, forms::kMbOk | forms::kMbIconWarning);
    return;
  }
  plan.minutes = *minutes;
  std::vector<SettingValue> values;
  for (const Row& row : kRows) {
    const int i = static_cast<int>(row.measure);
    values.push_back({kWorkSection, row.useKey, plan.use[i] ? "1" : "0"});
    // Stored in the unit typed, not the scaled value from the plan; StoredQuietPlan applies the
    // unit when it reads the number back.
    if (row.box) values.push_back({kWorkSection, row.belowKey, Text(row.box)});
  }
  values.push_back({kWorkSection, "QuietMinutes", std::to_string(plan.minutes)});
  for (SettingValue& v : values) {
    // The numbers as they were accepted, without the blanks around them.
    if (v.value && WholeNumber(*v.value, 0, 10'000'000)) {
      v.value = std::to_string(*WholeNumber(*v.value, 0, 10'000'000));
    }
  }
  // If nothing could be written the dialog stays open and no watch is armed, so a running watch
  // always has its settings stored.
  if (WriteSettings(values) == 0) {
    ReportSettingsWriteFailure(*this, kWorkNotArmed);
    return;
  }
  // One reading for both calls, so the quiet watch and the countdown's wait begin at the same
  // moment.
  const Clocks now = ReadClocks();
  m_program.work.ArmQuiet(now, plan);
  m_program.countdown.WaitForWork(now);
  m_accepted = true;
  Close();
}

void QuietInput::NG_Click() {
  m_accepted = false;
  Close();
}

// A close that does not come from code counts as a cancel, whatever m_accepted held. The timer is
// stopped so that no further tick updates a closing window.
void QuietInput::Form_QueryUnload(bool&, int origin) {
  if (origin != forms::kCloseCode) m_accepted = false;
  if (IsOpen()) Window().SetTimerEnabled("TimerFigures", false);
}

namespace {
const forms::Handler<QuietInput> kClicks[] = {{"OK", &QuietInput::OK_Click},
                                              {"NG", &QuietInput::NG_Click}};
const forms::Handler<QuietInput> kTimers[] = {{"TimerFigures", &QuietInput::TimerFigures_Timer}};
}  // namespace

// The base class builds the window from kDesign first; the handler tables then tie its buttons and
// timer to this class's methods by name.
QuietInput::QuietInput(Program& program) : Form(program.toolkit, kDesign), m_program(program) {
  HandleClicks(kClicks);
  HandleTimers(kTimers);
}

}  // namespace vaskor
