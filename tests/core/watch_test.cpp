// The watches' rules with clocks the test moves and samples it makes up: the quiet time that one
// second above a threshold starts again, the arming delay after arming, a resume or a clock
// set, the grace in which a program of the same name may start again, and a process id that
// the system handed out again.
#include "core/watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vaskor {
namespace {

using platform::CpuTimes;
using platform::ProcessEntry;
using platform::ProcessKey;
using platform::WorkReadings;

constexpr ClockValue kNoon = 20'456 * kDaySeconds + 12 * 3600;

// The starting counts differ from one another, so a rule can rest on how far the clocks move but
// not on their being equal. Second moves wall, elapsed and awake time together; a test makes a
// sleep or a clock set by moving just some of them.
struct FakeClocks {
  Clocks now{kNoon, 9'000'000, 7'000'000, 0};
  void Second() {
    ++now.wall;
    now.elapsedMs += 1000;
    now.awakeMs += 1000;
  }
};

// Figures that hold no measure back under the thresholds these tests use. The indexes follow
// Measure: processor, network, disk, input.
Figures Quiet() {
  Figures f;
  f.value[0] = 2.0;
  f.value[1] = 1000.0;
  f.value[2] = 4096.0;
  f.value[3] = 500.0;
  return f;
}

// The second after arming at which the quiet watch is done, or -1 within limit. The road may
// change each second's figures and clocks.
int QuietDoneAt(const QuietPlan& plan,
                const std::function<void(int second, FakeClocks&, Figures&)>& road,
                int limit = 1200, QuietWatch* keep = nullptr) {
  QuietWatch local;
  QuietWatch& watch = keep ? *keep : local;
  FakeClocks clocks;
  // Armed before the first second passes, so s in the loop is the number of seconds since arming.
  watch.Arm(clocks.now, plan);
  for (int s = 1; s <= limit; ++s) {
    clocks.Second();
    // The figures are made anew for each second, so what a road changes at one s lasts for that
    // sample alone, while its changes to the clocks stay.
    Figures f = Quiet();
    // Runs after the clocks have moved and before the sample, so a jump made here is seen in the
    // same second.
    road(s, clocks, f);
    if (watch.Sample(clocks.now, f).done) return s;
  }
  return -1;
}

QuietPlan OneMinute(std::initializer_list<Measure> measures) {
  QuietPlan plan;
  // Clears the plan's own choice first, so that just the listed measures count. The thresholds
  // stay as QuietPlan sets them.
  for (bool& u : plan.use) u = false;
  for (Measure m : measures) plan.use[static_cast<int>(m)] = true;
  plan.minutes = 1;
  return plan;
}

TEST(QuietWatchRule, EachChosenMeasureMustStayBelowForTheWholeTimeAfterTheArmingDelay) {
  // The expected seconds come from two spans of 60: the arming delay and then the quiet minute,
  // together 120. What breaks the quiet at 100 costs the minute, 100 + 60 = 160; what breaks the
  // clocks at 100 costs the delay as well, 100 + 60 + 60 = 220.
  const QuietPlan cpu = OneMinute({Measure::Cpu});
  const struct {
    const char* what;
    QuietPlan plan;
    std::function<void(int, FakeClocks&, Figures&)> road;
    int doneAt;
  } cases[] = {
      {"quiet throughout: the delay, then the minute", cpu, [](int, FakeClocks&, Figures&) {}, 120},
      {"one second's spike starts the minute again", cpu,
       [](int s, FakeClocks&, Figures& f) {
         if (s == 100) f.value[0] = 50.0;
       },
       160},
      {"a figure at the threshold is not below it", cpu,
       [](int s, FakeClocks&, Figures& f) {
         // Exactly the threshold counts as busy, since a figure must be below it.
         if (s == 100) f.value[0] = 10.0;
       },
       160},
      {"a spike during the arming delay counts for nothing", cpu,
       [](int s, FakeClocks&, Figures& f) {
         if (s == 30) f.value[0] = 90.0;
       },
       120},
      {"a figure the system did not give starts it again", cpu,
       [](int s, FakeClocks&, Figures& f) {
         // An absent figure is not taken as zero; unknown work counts as a break of the quiet.
         if (s == 100) f.value[0].reset();
       },
       160},
      {"a measure not chosen does not count", cpu,
       [](int, FakeClocks&, Figures& f) { f.value[1] = 1e9; }, 120},
      {"a stall of the download shorter than the minute does not fire",
       OneMinute({Measure::Network}),
       [](int s, FakeClocks&, Figures& f) {
         // Quiet from 70 to 110 is 41 seconds, too short for the minute, and the load then goes on
         // to the limit, hence -1.
         if (s < 70 || s > 110) f.value[1] = 400.0 * 1024;
       },
       -1},
      {"the download ends", OneMinute({Measure::Network}),
       [](int s, FakeClocks&, Figures& f) {
         // The last loud second is 199, so the minute is full at 199 + 60 = 259.
         if (s < 200) f.value[1] = 400.0 * 1024;
       },
       259},
      {"a resume starts the arming delay again", cpu,
       [](int s, FakeClocks& c, Figures&) {
         // An hour passes on the wall and elapsed clocks but not on the awake one, as in a sleep,
         // and the resume count goes up with it.
         if (s == 100) {
           c.now.wall += 3600;
           c.now.elapsedMs += 3'600'000;
           ++c.now.resumes;
         }
       },
       220},
      {"a sleep the resume count missed starts it again too", cpu,
       [](int s, FakeClocks& c, Figures&) {
         // The same sleep without the count: just the gap between elapsed and awake time gives it
         // away.
         if (s == 100) {
           c.now.wall += 3600;
           c.now.elapsedMs += 3'600'000;
         }
       },
       220},
      {"a clock set starts it again", cpu,
       [](int s, FakeClocks& c, Figures&) {
         // Just the wall clock moves back while the other two run on, which tells a clock set from
         // a sleep.
         if (s == 100) c.now.wall -= 3600;
       },
       220},
      {"seconds nobody measured start the minute again", cpu,
       [](int s, FakeClocks& c, Figures&) {
         // All three clocks jump together, so this is neither a sleep nor a clock set but a gap
         // between samples. It costs the minute alone, 160 and not 220.
         if (s == 100) {
           c.now.wall += 5;
           c.now.elapsedMs += 5000;
           c.now.awakeMs += 5000;
         }
       },
       160},
      {"a key pressed breaks the quiet", OneMinute({Measure::Input}),
       [](int s, FakeClocks&, Figures& f) {
         // The idle figure still says 500 here; the seen input alone must break the quiet.
         if (s == 100) f.inputSeen = true;
       },
       160},
      {"no input at all", OneMinute({Measure::Input}), [](int, FakeClocks&, Figures&) {}, 120},
      {"every measure at once, the disk last",
       OneMinute({Measure::Cpu, Measure::Network, Measure::Disk, Measure::Input}),
       [](int s, FakeClocks&, Figures& f) {
         // The three breaks come from different measures, and the latest one decides: 130 + 60 =
         // 190.
         if (s == 90) f.value[0] = 11.0;
         if (s == 95) f.value[1] = 60.0 * 1024;
         if (s == 130) f.value[2] = 2.0 * 1024 * 1024;
       },
       190},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QuietDoneAt(c.plan, c.road), c.doneAt);
  }
}

// Both conditions must be met after an extension. The first done at 120 plus 600 seconds gives
// 720, but the spike at 700 starts the minute again, so the second done comes at 760.
TEST(QuietWatchRule, ExtendedItWaitsTenMinutesMoreAndAResetStillStartsItAgain) {
  QuietWatch watch;
  FakeClocks clocks;
  watch.Arm(clocks.now, OneMinute({Measure::Cpu}));
  int doneAt = -1, extendedAt = -1;
  for (int s = 1; s <= 2000 && doneAt < 0; ++s) {
    clocks.Second();
    Figures f = Quiet();
    if (s == 700) f.value[0] = 80.0;  // a spike within the ten minutes
    if (watch.Sample(clocks.now, f).done) {
      if (extendedAt < 0) {
        EXPECT_EQ(s, 120);
        extendedAt = s;
        // Extending keeps the watch armed with its plan; the loop goes on sampling the same object
        // without another Arm.
        watch.Extend(clocks.now, 600'000);
      } else {
        doneAt = s;
      }
    }
  }
  EXPECT_EQ(doneAt, 760);
}

// Nearness is measured against each measure's own threshold, not by the raw figure. The processor
// stands at 2 of 10, while 40 KiB is below the network threshold and 60 KiB is above it, so the
// network has used up at least two thirds of its share.
TEST(QuietWatchRule, TheStatusNamesTheMeasureNearestItsThreshold) {
  QuietWatch watch;
  FakeClocks clocks;
  watch.Arm(clocks.now, OneMinute({Measure::Cpu, Measure::Network}));
  for (int s = 1; s <= 90; ++s) {
    clocks.Second();
    Figures f = Quiet();
    f.value[1] = 40.0 * 1024;
    const QuietStep step = watch.Sample(clocks.now, f);
    // Second 30 lies within the arming delay, so some of it must still be left.
    if (s == 30) {
      EXPECT_GT(watch.Status(clocks.now).delayLeftMs, 0);
    }
    EXPECT_FALSE(step.reset);
  }
  const QuietStatus status = watch.Status(clocks.now);
  EXPECT_EQ(status.delayLeftMs, 0);
  // 90 seconds less the 60 of the delay leave 30 seconds of quiet; time within the delay does not
  // count.
  EXPECT_EQ(status.quietMs, 30'000);
  EXPECT_EQ(status.neededMs, 60'000);
  ASSERT_TRUE(status.holding.has_value());
  EXPECT_EQ(*status.holding, Measure::Network);
  EXPECT_EQ(status.holdingFigure, 40.0 * 1024);
}

TEST(QuietFigures, TheBusiestProcessorAndTheByteRatesBetweenTwoReadings) {
  WorkReadings before;
  before.cpus.assign(8, CpuTimes{1000, 10000});
  before.networkBytes = 1'000'000;
  before.diskBytes = 5'000'000;
  before.idleMs = 9000;
  WorkReadings after = before;
  // Total time grows by 100 with no busy time, so these processors figure as 0 percent.
  for (CpuTimes& c : after.cpus) c = {1000, 10100};  // seven idle processors
  after.cpus[5] = {1100, 10100};                     // and one thread busy on the sixth
  after.networkBytes = 1'000'000 + 2 * 51'200;
  after.diskBytes = 5'000'000;
  after.idleMs = 11000;
  // The sixth processor was busy for 100 of 100, so the figure is 100; an average over the eight
  // would give 12.5 and hide the one busy thread. The network moved 102400 bytes in 2000 ms, which
  // is 51200 a second. The idle figure is the later reading in seconds, not a difference.
  const Figures f = FiguresBetween(before, after, 2000);
  EXPECT_EQ(f.value[0], 100.0);
  EXPECT_EQ(f.value[1], 51'200.0);
  EXPECT_EQ(f.value[2], 0.0);
  EXPECT_EQ(f.value[3], 11.0);
  EXPECT_FALSE(f.inputSeen);

  const struct {
    const char* what;
    std::function<void(WorkReadings&)> change;
    // Indexes the figures in the order of Measure. Absent matters here, because a zero in its
    // place would pass for quiet.
    int absent;  // the measure that is then absent; -1: the input is seen
  } cases[] = {
      {"a network counter that went back", [](WorkReadings& r) { r.networkBytes = 10; }, 1},
      {"a disk counter that went back", [](WorkReadings& r) { r.diskBytes = 0; }, 2},
      {"no network counter", [](WorkReadings& r) { r.networkBytes.reset(); }, 1},
      {"a processor more", [](WorkReadings& r) { r.cpus.push_back({}); }, 0},
      {"no processor", [](WorkReadings& r) { r.cpus.clear(); }, 0},
      {"no idle time", [](WorkReadings& r) { r.idleMs.reset(); }, 3},
      {"input since the last reading", [](WorkReadings& r) { r.idleMs = 700; }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkReadings changed = after;
    c.change(changed);
    const Figures g = FiguresBetween(before, changed, 2000);
    if (c.absent >= 0) {
      EXPECT_FALSE(g.value[c.absent].has_value());
    } else {
      EXPECT_TRUE(g.inputSeen);
    }
  }
  // With no time between the readings a rate would need a division by zero, so it is absent.
  EXPECT_FALSE(FiguresBetween(before, after, 0).value[1].has_value());
}

// --- the process watch ---

const ProcessEntry kRender{{100, 5000}, "render", "", 0};
// A process is told apart by its whole key, not by its id or name. These entries vary one thing at
// a time: the same name under another id, another name, and the first id again with a different
// second part.
const ProcessEntry kRenderTwin{{200, 5100}, "render", "", 0};
const ProcessEntry kRenderAgain{{101, 9000}, "render", "", 0};
const ProcessEntry kCopy{{300, 5200}, "copy", "", 0};
// The id of the first render, handed out again to another program.
const ProcessEntry kReusedId{{100, 9500}, "other", "", 0};
const ProcessEntry kReusedIdSameName{{100, 9600}, "render", "", 0};

// What the system would tell the watch: the list of running processes and the ends reported by the
// waits. The two are kept apart so that a test can let them disagree.
struct World {
  std::vector<ProcessEntry> running;
  std::vector<ProcessKey> ended;  // what the waits report at the next poll
  bool listed = true;
  void End(const ProcessEntry& e, bool told = true) {
    // Compares the whole key, so an entry that has the same id but a later start stays in the
    // list.
    std::erase_if(running, [&](const ProcessEntry& r) { return r.key == e.key; });
    // With told false the process just vanishes from the list, and the watch has to find the end
    // there.
    if (told) ended.push_back(e.key);
  }
  void Start(const ProcessEntry& e) { running.push_back(e); }
};

// The second after arming at which the watch is done, or -1 within limit.
int ProcessDoneAt(ProcessPlan plan, std::vector<ProcessEntry> running,
                  const std::function<void(int, World&)>& road,
                  std::vector<ProcessEntry>* watchedLast = nullptr, int limit = 600) {
  ProcessWatch watch;
  FakeClocks clocks;
  World world{std::move(running)};
  watch.Arm(clocks.now, std::move(plan));
  for (int s = 1; s <= limit; ++s) {
    clocks.Second();
    road(s, world);
    const ProcessStep step =
        watch.Poll(clocks.now, world.ended, world.listed ? &world.running : nullptr);
    // An end is reported at one poll and not repeated.
    world.ended.clear();
    // Taken before the return, so the caller also sees what was watched at the last poll.
    if (watchedLast) *watchedLast = watch.Watching();
    if (step.done) return s;
  }
  return -1;
}

TEST(ProcessWatchRule, TheLastEndThenTheGraceInWhichTheNameMayStartAgain) {
  // The plan holds the chosen processes, whether others of their name count too, and the grace in
  // seconds.
  const ProcessPlan render{{kRender}, false, 60};
  const ProcessPlan allRender{{kRender}, true, 60};
  // With a grace of 60 the watch is done 60 seconds after the last end that counts: an end at 10
  // gives 70. A restart at 40 falls within that grace, so the count starts over from its own end,
  // 100 + 60 = 160.
  const struct {
    const char* what;
    ProcessPlan plan;
    std::vector<ProcessEntry> running;
    std::function<void(int, World&)> road;
    int doneAt;
  } cases[] = {
      {"it ends, then the grace",
       render,
       {kRender, kCopy},
       [](int s, World& w) {
         if (s == 10) w.End(kRender);
       },
       70},
      {"it restarts under its name within the grace",
       render,
       {kRender},
       [](int s, World& w) {
         if (s == 10) w.End(kRender);
         if (s == 40) w.Start(kRenderAgain);
         if (s == 100) w.End(kRenderAgain);
       },
       160},
      {"it restarts after the grace",
       render,
       {kRender},
       [](int s, World& w) {
         if (s == 10) w.End(kRender);
         // The watch is done at 70, so this start comes too late to be seen.
         if (s == 75) w.Start(kRenderAgain);
       },
       70},
      {"another program starting in the grace does not count",
       render,
       {kRender},
       [](int s, World& w) {
         if (s == 10) w.End(kRender);
         if (s == 20) w.Start(kCopy);
       },
       70},
      {"its id handed out again to another program, its end not told",
       render,
       {kRender},
       [](int s, World& w) {
         // Id 100 is in the list without a break, so a comparison by id alone would think the
         // render still running. The end must be found from the changed key, with the grace
         // counted from second 10.
         if (s == 10) {
           w.End(kRender, false);
           w.Start(kReusedId);
         }
       },
       70},
      {"its id handed out again to a program of its name: a restart",
       render,
       {kRender},
       [](int s, World& w) {
         // The new process has both the id and the name of the old one. It is taken as a restart,
         // so its end at 30 counts: 30 + 60 = 90.
         if (s == 10) {
           w.End(kRender, false);
           w.Start(kReusedIdSameName);
         }
         if (s == 30) w.End(kReusedIdSameName);
       },
       90},
      {"a twin of its name already running does not hold it",
       render,
       {kRender, kRenderTwin},
       [](int s, World& w) {
         // The twin ran before the end, so it is no restart and does not stop the grace.
         if (s == 10) w.End(kRender);
       },
       70},
      {"every process of its name: the twin too",
       allRender,
       {kRender, kRenderTwin},
       [](int s, World& w) {
         if (s == 10) w.End(kRender);
         if (s == 50) w.End(kRenderTwin);
       },
       110},
      {"every process of its name: one that starts meanwhile too",
       allRender,
       {kRender},
       [](int s, World& w) {
         // Started after arming and before the first end, yet it counts, as the plan takes in the
         // whole name: 80 + 60 = 140.
         if (s == 5) w.Start(kRenderAgain);
         if (s == 10) w.End(kRender);
         if (s == 80) w.End(kRenderAgain);
       },
       140},
      {"a list that cannot be read ends nothing",
       render,
       {kRender},
       [](int, World& w) { w.listed = false; },
       -1},
      {"no grace",
       ProcessPlan{{kRender}, false, 0},
       {kRender},
       [](int s, World& w) {
         // With no grace the watch is done at the same poll that reports the end.
         if (s == 10) w.End(kRender);
       },
       10},
      {"two chosen: the later end counts",
       ProcessPlan{{kRender, kCopy}, false, 60},
       {kRender, kCopy},
       [](int s, World& w) {
         if (s == 10) w.End(kCopy);
         if (s == 30) w.End(kRender);
       },
       90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProcessDoneAt(c.plan, c.running, c.road), c.doneAt);
  }
}

TEST(ProcessWatchRule, ARestartWithinTheGraceIsWatchedFromThenOn) {
  std::vector<ProcessEntry> watched;
  // The limit of 50 stops the run after the restart at 40 and before an end, so the returned -1 is
  // of no interest; the result is the list in watched.
  ProcessDoneAt(
      {{kRender}, false, 60}, {kRender},
      [](int s, World& w) {
        if (s == 10) w.End(kRender);
        if (s == 40) w.Start(kRenderAgain);
      },
      &watched, 50);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].key, kRenderAgain.key);
}

// The end at 10 and the grace give the first done at 70, and the extension runs to 670. The
// restart at 600 is still within it, so the watch takes the new process up, and its end at 650
// gives 650 + 60 = 710.
TEST(ProcessWatchRule, ExtendedAfterItsEndItGivesTenMinutesForTheNameToStartAgain) {
  ProcessWatch watch;
  FakeClocks clocks;
  std::vector<ProcessEntry> running{kRender};
  watch.Arm(clocks.now, {{kRender}, false, 60});
  std::vector<int> done;
  for (int s = 1; s <= 1000; ++s) {
    clocks.Second();
    std::vector<ProcessKey> ended;
    if (s == 10) {
      running.clear();
      ended.push_back(kRender.key);
    }
    if (s == 600) running.push_back(kRenderAgain);
    if (s == 650) {
      running.clear();
      ended.push_back(kRenderAgain.key);
    }
    if (watch.Poll(clocks.now, ended, &running).done) {
      done.push_back(s);
      // Extended just once, after the first done. The loop runs on to 1000 to show that no further
      // done follows the second.
      if (done.size() == 1) watch.Extend(clocks.now, 600'000);
    }
  }
  EXPECT_EQ(done, (std::vector<int>{70, 710}));
}

}  // namespace
}  // namespace vaskor

#include "core/work_watch.h"
#include "platform/headless/fake_work.h"

namespace vaskor {
namespace {

// The armed watch over the system's waits: a process that cannot be opened arms nothing, the
// done is told once, and every decision reaches the log.
TEST(WorkWatch, ArmsOnlyWhatItCanWaitForAndLogsEachDecision) {
  headless::FakeWork work;
  work.Start(kRender);
  work.Start(kCopy);
  work.refusals[kCopy.key.id] = platform::WatchRefusal::NoAccess;
  WorkWatch watch;
  std::vector<std::string> log;
  watch.LogTo([&](const std::string& line) { log.push_back(line); });
  FakeClocks clocks;

  // One refusal is enough to arm nothing, although the other process could be waited for. The
  // result names the entry that failed and why.
  const std::optional<Unwatchable> refused =
      watch.ArmProcesses(clocks.now, {{kRender, kCopy}, false, 5});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->entry.key, kCopy.key);
  EXPECT_EQ(refused->why, platform::WatchRefusal::NoAccess);
  EXPECT_FALSE(watch.Armed());
  // The second entry was not started in the fake system, so it is refused as gone. The failed
  // arming before it leaves nothing behind that would stop a new try.
  const std::optional<Unwatchable> gone =
      watch.ArmProcesses(clocks.now, {{kRender, kRenderAgain}, false, 5});
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->why, platform::WatchRefusal::Gone);
  EXPECT_FALSE(watch.Armed());

  ASSERT_FALSE(watch.ArmProcesses(clocks.now, {{kRender}, false, 5}).has_value());
  EXPECT_TRUE(watch.Armed());
  EXPECT_NE(watch.Caption(clocks.now).find("render"), std::string::npos);
  int doneAt = -1;
  for (int s = 1; s <= 30 && doneAt < 0; ++s) {
    clocks.Second();
    if (s == 3) work.End(kRender.key.id);
    if (watch.Tick(clocks.now)) doneAt = s;
  }
  // The end at 3 plus the grace of 5 seconds.
  EXPECT_EQ(doneAt, 8);
  std::string all;
  for (const std::string& line : log) all += line + "\n";
  EXPECT_NE(all.find("render (100)"), std::string::npos) << all;
  EXPECT_NE(all.find("終了"), std::string::npos) << all;
}

TEST(WorkWatch, AQuietWatchReadsTheCountersEachSecondAndShowsWhatHoldsItBack) {
  headless::FakeWork work;
  // Two processors, each with its busy and total count at zero; the figures come from how far
  // these counts move between readings.
  work.readings.cpus = {{0, 0}, {0, 0}};
  WorkWatch watch;
  std::vector<std::string> log;
  watch.LogTo([&](const std::string& line) { log.push_back(line); });
  FakeClocks clocks;
  QuietPlan plan = OneMinute({Measure::Cpu});
  watch.ArmQuiet(clocks.now, plan);
  int doneAt = -1;
  for (int s = 1; s <= 400 && doneAt < 0; ++s) {
    clocks.Second();
    // The second processor is busy from 101 s to 150 s.
    work.readings.cpus[0].total += 100;
    work.readings.cpus[1].total += 100;
    // 60 busy of 100 total makes 60 percent on this processor while the other stays at 0, so the
    // busier one must show in the caption.
    if (s > 100 && s <= 150) work.readings.cpus[1].busy += 60;
    if (watch.Tick(clocks.now)) doneAt = s;
    if (s == 120) {
      EXPECT_NE(watch.Caption(clocks.now).find("CPU 60%"), std::string::npos)
          << watch.Caption(clocks.now);
    }
  }
  // The last busy second is 150, and the quiet minute follows it.
  EXPECT_EQ(doneAt, 210);
  std::string all;
  for (const std::string& line : log) all += line + "\n";
  EXPECT_NE(all.find("CPU 60%"), std::string::npos) << all;
}

// A load that runs from before the arming holds the quiet back from the first measured second:
// the log tells so once when the measuring begins, and again after a resume, not every second;
// once the load stops, the quiet minute is counted from its stop.
TEST(WorkWatch, ALoadFromTheStartIsLoggedWhenTheMeasuringBegins) {
  headless::FakeWork work;
  work.readings.cpus = {{0, 0}, {0, 0}};
  WorkWatch watch;
  std::vector<std::string> log;
  watch.LogTo([&](const std::string& line) { log.push_back(line); });
  FakeClocks clocks;
  QuietPlan plan = OneMinute({Measure::Cpu});
  // Sets the threshold explicitly, so the number in the expected log line comes from this test.
  plan.below[0] = 90;
  watch.ArmQuiet(clocks.now, plan);
  // One processor busy, the other idle: the busiest one counts.
  const auto second = [&](bool busy) {
    clocks.Second();
    for (auto& cpu : work.readings.cpus) cpu.total += 100;
    if (busy) work.readings.cpus[0].busy += 100;
    return watch.Tick(clocks.now);
  };
  const auto busySeconds = [&](int n) {
    for (int s = 0; s < n; ++s) EXPECT_FALSE(second(true));
  };
  // The quiet time in the line is 00:00 because the load was there from the first measured second
  // and no quiet had yet built up.
  const std::string broken = "静かな時間 00:00 をやり直し: CPU 100%";
  busySeconds(59);
  // Just the line of the arming itself.
  EXPECT_EQ(log.size(), 1u) << "nothing is measured within the arming delay";
  // Runs well past the end of the delay; 120 more busy seconds must add one line, not one for each
  // reading that fails.
  busySeconds(120);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "監視開始 (静かになったら): CPU 90% 未満、1 分");
  EXPECT_EQ(log[1], broken);
  // Raises the resume count with no jump in the clocks, so the count alone must start the delay
  // again. The 150 busy seconds outlast it, which adds two lines: the wait and then the new break.
  clocks.now.resumes += 1;
  busySeconds(150);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "再開または時計の変更: 計測の開始を待機");
  EXPECT_EQ(log[3], broken);
  // Starts at 1 because the loop does not count the tick that ends it; the result is then the
  // number of quiet ticks made, and 200 bounds the wait.
  int quietSeconds = 1;
  while (quietSeconds < 200 && !second(false)) ++quietSeconds;
  EXPECT_EQ(quietSeconds, 60) << "seconds of quiet after the load's stop";
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "静かになりました: 確認を表示");
}

}  // namespace
}  // namespace vaskor

#include "core/work_log.h"

namespace vaskor {
namespace {

// The limit applies to old and new text together, 5 + 4 = 9 bytes here. At 8 the line a goes and 7
// bytes remain, which also fit a limit of exactly 7; at 6 the line bb goes whole instead of being
// cut. A new line longer than the limit leaves an empty log, not a part of the line.
TEST(WorkLog, KeepsTheNewestWholeLinesWithinTheLimit) {
  EXPECT_EQ(KeptLog("a\nbb\n", "ccc\n", 100), "a\nbb\nccc\n");
  EXPECT_EQ(KeptLog("a\nbb\n", "ccc\n", 8), "bb\nccc\n");
  EXPECT_EQ(KeptLog("a\nbb\n", "ccc\n", 7), "bb\nccc\n");
  EXPECT_EQ(KeptLog("a\nbb\n", "ccc\n", 6), "ccc\n");
  EXPECT_EQ(KeptLog("", "0123456789\n", 4), "");
  std::string big;
  for (int i = 0; i < 10000; ++i) big += "line " + std::to_string(i) + "\n";
  const std::string kept = KeptLog(big, "last\n", kLogKeptBytes);
  EXPECT_LE(kept.size(), kLogKeptBytes);
  // No line is longer than 10 bytes, so dropping whole lines must stop close below the limit; a
  // far smaller result would mean that too much was dropped.
  EXPECT_GT(kept.size(), kLogKeptBytes - 20);
  EXPECT_EQ(kept.rfind("line ", 0), 0u) << "a whole line first";
  EXPECT_EQ(kept.substr(kept.size() - 5), "last\n");
}

// The stamp ends in a blank, ready for the text after it. -1 must fall on the day before 1970 with
// 23:59:59, so the day is rounded down as for the clock values.
TEST(WorkLog, StampsWithTheLocalDateAndTime) {
  EXPECT_EQ(LogStamp(0), "1970-01-01 00:00:00 ");
  EXPECT_EQ(LogStamp(20'456 * kDaySeconds + 15 * 3600 + 52 * 60 + 2), "2026-01-03 15:52:02 ");
  EXPECT_EQ(LogStamp(11'016 * kDaySeconds + 86399), "2000-02-29 23:59:59 ");
  EXPECT_EQ(LogStamp(-1), "1969-12-31 23:59:59 ");
}

}  // namespace
}  // namespace vaskor
