// The armed watch: the waits it holds, the readings it compares, what it shows and logs.
#include "core/work_watch.h"

#include <cmath>
#include <cstdio>

namespace vaskor {
namespace {

std::string Whole(std::int64_t n) { return std::to_string(n); }

// n/10 with one decimal, for a figure given in tenths.
std::string Tenths(std::int64_t tenths) {
  // Expects a figure that is not negative, since the remainder would carry a sign of its own; 12
  // gives "1.2".
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string RateText(double bytesPerSecond) {
  // The unit is chosen before rounding, so a rate just under 1 MB/s reads "1024 KB/s". Above it,
  // the rate is rounded to whole tenths first, which lets a carry reach the megabytes: 1.96 MB/s
  // becomes 20 tenths, "2.0 MB/s".
  if (bytesPerSecond >= 1024.0 * 1024.0) {
    return Tenths(std::llround(bytesPerSecond * 10.0 / (1024.0 * 1024.0))) + " MB/s";
  }
  return Whole(std::llround(bytesPerSecond / 1024.0)) + " KB/s";
}

platform::Work* Installed() { return platform::InstalledWork(); }

std::string PlanText(const QuietPlan& plan) {
  std::string text;
  for (int i = 0; i < kMeasureCount; ++i) {
    if (!plan.use[i]) continue;
    const Measure m = static_cast<Measure>(i);
    if (!text.empty()) text += "、";
    // Input has no threshold to print, so its entry says only that there must be no operation.
    text +=
        m == Measure::Input ? MeasureName(m) + " 操作なし" : FigureText(m, plan.below[i]) + " 未満";
  }
  return text + "、" + Whole(plan.minutes) + " 分";
}

}  // namespace

std::string MeasureName(Measure m) {
  switch (m) {
    case Measure::Cpu:
      return "CPU";
    case Measure::Network:
      return "ネットワーク";
    case Measure::Disk:
      return "ディスク";
    case Measure::Input:
      break;
  }
  return "キーボード・マウス";
}

std::string FigureText(Measure m, const std::optional<double>& figure) {
  const std::string name = MeasureName(m);
  // An absent figure is told as unknown rather than as 0, which would read as quiet.
  if (!figure) return name + " 不明";
  switch (m) {
    case Measure::Cpu:
      return name + " " + Whole(std::llround(*figure)) + "%";
    case Measure::Network:
    case Measure::Disk:
      return name + " " + RateText(*figure);
    case Measure::Input:
      break;
  }
  // The input figure is idle seconds, while MinutesText takes milliseconds: 75.0 becomes 75,000
  // and reads "01:15".
  return name + " " + MinutesText(std::llround(*figure * 1000.0)) + " 操作なし";
}

std::string MinutesText(std::int64_t ms) {
  if (ms < 0) ms = 0;
  // Part seconds are dropped, not rounded: 59,999 ms reads "00:59". Minutes are not folded into
  // hours, so 90 minutes read "90:00".
  const std::int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string ProcessText(const platform::ProcessEntry& entry) {
  return entry.name + " (" + Whole(entry.key.id) + ")";
}

std::optional<Unwatchable> WorkWatch::ArmProcesses(const Clocks& now, ProcessPlan plan) {
  // A watch armed already stays as it was when this one cannot be.
  platform::Work* work = Installed();
  // The waits gather in a local list, so a refusal partway through releases those opened so far
  // and leaves m_waits untouched.
  std::vector<Waiting> waits;
  for (const platform::ProcessEntry& entry : plan.chosen) {
    if (work == nullptr) return Unwatchable{entry, platform::WatchRefusal::Other, "no service"};
    platform::OpenedProcess opened = work->Open(entry);
    if (!opened.process) {
      Log("監視できません: " + ProcessText(entry) + " " + opened.detail);
      return Unwatchable{entry, opened.refusal, opened.detail};
    }
    waits.push_back({entry.key, std::move(opened.process)});
  }
  std::string names;
  for (const platform::ProcessEntry& entry : plan.chosen) {
    names += (names.empty() ? "" : "、") + ProcessText(entry);
  }
  // Comes only after every process has opened, and before the new waits are stored, because Disarm
  // clears m_waits.
  Disarm();
  Log("監視開始 (プログラムの終了後): " + names + (plan.allOfName ? "、同じ名前をすべて" : "") +
      "、猶予 " + Whole(plan.graceSeconds) + " 秒");
  m_waits = std::move(waits);
  m_process.Arm(now, std::move(plan));
  return std::nullopt;
}

void WorkWatch::ArmQuiet(const Clocks& now, const QuietPlan& plan) {
  // Also drops a process watch and its waits, so that at most one of the two watches is armed.
  Disarm();
  m_quiet.Arm(now, plan);
  m_readings.reset();
  m_quietMs = 0;
  // Makes TickQuiet log the first reset after arming even though no quiet time has been counted
  // yet.
  m_measuring = false;
  Log("監視開始 (静かになったら): " + PlanText(plan));
}

void WorkWatch::Disarm() {
  // Asked before the two watches are disarmed, as Armed() answers false afterwards. Arming over a
  // running watch logs this line too.
  if (Armed()) Log("監視を解除");
  m_process.Disarm();
  m_quiet.Disarm();
  m_waits.clear();
  m_unopened.clear();
  m_readings.reset();
}

bool WorkWatch::Tick(const Clocks& now) {
  if (m_process.Armed()) return TickProcesses(now);
  if (m_quiet.Armed()) return TickQuiet(now);
  return false;
}

bool WorkWatch::TickProcesses(const Clocks& now) {
  // Processes that could not be opened in the last tick are reported as ended in this one. The
  // explicit clear leaves the moved-from list in a known state before new keys are added below.
  std::vector<platform::ProcessKey> ended = std::move(m_unopened);
  m_unopened.clear();
  for (auto it = m_waits.begin(); it != m_waits.end();) {
    // A wait that has ended is erased at once, so its key is handed to Poll from here a single
    // time.
    if (it->wait->Ended()) {
      ended.push_back(it->key);
      it = m_waits.erase(it);
    } else {
      ++it;
    }
  }
  platform::Work* work = Installed();
  std::optional<std::vector<platform::ProcessEntry>> running;
  // Without a service the list stays absent and Poll gets null, which means "not read"; an empty
  // list would mean that nothing runs.
  if (work != nullptr) running = work->Processes();
  const ProcessStep step = m_process.Poll(now, ended, running ? &*running : nullptr);
  for (const platform::ProcessEntry& e : step.ended) Log("終了を確認: " + ProcessText(e));
  for (const platform::ProcessEntry& e : step.toWatch) {
    platform::OpenedProcess opened = work->Open(e);
    if (opened.process) {
      m_waits.push_back({e.key, std::move(opened.process)});
      Log("同じ名前のプログラムを監視: " + ProcessText(e));
    } else {
      // Kept for the next tick, where it goes to Poll among the ended ones.
      m_unopened.push_back(e.key);
    }
  }
  if (step.graceStarted) Log("すべて終了: 猶予の待機を開始");
  if (step.done) Log("作業の終了: 確認を表示");
  return step.done;
}

bool WorkWatch::TickQuiet(const Clocks& now) {
  platform::Work* work = Installed();
  Figures figures;
  if (work != nullptr) {
    platform::WorkReadings readings = work->Read();
    // Figures need two readings, so the first tick after arming only stores one and hands Sample
    // absent figures. The divisor is the awake time that really passed, not an assumed second.
    if (m_readings) figures = FiguresBetween(*m_readings, readings, now.awakeMs - m_readAtMs);
    m_readings = std::move(readings);
    m_readAtMs = now.awakeMs;
  }
  const QuietStep step = m_quiet.Sample(now, figures);
  if (step.delayStarted) Log("再開または時計の変更: 計測の開始を待機");
  // A quiet time that had begun and was broken, and what holds it back from the first measured
  // second (a load that ran before the arming would leave the log silent otherwise); a busy
  // machine is not logged every second.
  if (step.reset && (m_quietMs >= 1000 || !m_measuring)) {
    // m_quietMs still holds the last second's value here, so the line tells how long the broken
    // quiet had lasted: 125,000 gives "02:05". Reading the new status earlier would lose it.
    Log("静かな時間 " + MinutesText(m_quietMs) + " をやり直し: " +
        (step.by ? FigureText(*step.by, step.figure) : std::string("計測の途切れ")));
  }
  // Read after Sample so that it includes this second; the two fields kept from it decide the
  // logging in the next tick.
  const QuietStatus status = m_quiet.Status(now);
  m_quietMs = status.quietMs;
  m_measuring = status.delayLeftMs == 0;
  if (step.done) Log("静かになりました: 確認を表示");
  return step.done;
}

void WorkWatch::Extend(const Clocks& now) {
  constexpr std::int64_t kTenMinutesMs = kExtensionSeconds * 1000;
  if (m_process.Armed()) m_process.Extend(now, kTenMinutesMs);
  if (m_quiet.Armed()) m_quiet.Extend(now, kTenMinutesMs);
  if (Armed()) Log("１０分延長: 監視を続行");
}

std::string WorkWatch::Caption(const Clocks& now) const {
  if (m_process.Armed()) {
    const auto& watching = m_process.Watching();
    if (!watching.empty()) {
      std::string text = "待機中: " + watching.front().name;
      // The first process is named and the rest counted: three watched give its name and "ほか 2 件".
      if (watching.size() > 1) text += " ほか " + Whole(watching.size() - 1) + " 件";
      return text;
    }
    // Nothing is left to watch, so the caption turns to the grace and takes its name from the
    // plan's names, which outlast the processes.
    const std::string name = m_process.Names().empty() ? "" : m_process.Names().front();
    return "終了後の猶予 " + MinutesText(m_process.GraceLeftMs(now)) + ": " + name;
  }
  if (m_quiet.Armed()) {
    const QuietStatus status = m_quiet.Status(now);
    std::string text = "静か " + MinutesText(status.quietMs) + " / " + MinutesText(status.neededMs);
    // While the arming delay runs, its remaining time takes the place of the measure holding the
    // quiet back.
    if (status.delayLeftMs > 0) return text + " 開始まで " + MinutesText(status.delayLeftMs);
    if (status.holding) text += " " + FigureText(*status.holding, status.holdingFigure);
    return text;
  }
  return "";
}

}  // namespace vaskor
