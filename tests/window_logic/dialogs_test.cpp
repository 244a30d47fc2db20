// The time-entry dialogs: what they store, the target they set, how they cancel, and the
// refusal of entries that no 16-bit hour or minute can hold.
#include "core/schedule.h"
#include "core/settings.h"
#include "countdown/TimeInput.h"
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

// Drives both time-entry dialogs through the program's own menu on a headless kit, then checks the
// settings writes, the shared Target() and InputAccepted, the message boxes and the countdown
// window TimerFrm. A Member says which dialog a case uses, so one test body covers both. The
// dialogs are modal: what happens inside one is handed over as a callback before the menu item is
// chosen, and answers to message boxes are queued before the key press that raises them. Tests
// that start the program in a loop reset it and clear the kit's records between passes.
struct Member {
  const char* window;
  const char* item;
  const char* hourKey;
  const char* minuteKey;
  bool clockTime;  // else a duration
};

constexpr Member kTimeInput{"TimeInput", "MnuMinExit_Get", "TimeH", "TimeM", true};
constexpr Member kTimerInput{"TimerInput", "MnuTimeExit_Get", "TimerH", "TimerM", false};

// The stored texts are the raw values written, where a number without a minus sign carries a
// leading blank. h and m are the whole numbers the target is built from, so "1.5" is stored as "
// 1.5" but counts as 2 hours.
struct EntryCase {
  const char* hour;
  const char* minute;
  const char* storedHour;
  const char* storedMinute;
  int h, m;
  const char* readBackHour;      // what the box shows at the next opening
  bool pastClock, pastDuration;  // at 9:30 the target is not later than now: asked first
};

class DialogTest : public ProgramTest {
 protected:
  // Opens the member's dialog from the menu and runs action inside it.
  void WithDialog(const Member& m, std::function<void(headless::HeadlessWindow&)> action) {
    // Must come before Menu: the dialog opens and closes within that call, so an action registered
    // afterwards would miss it.
    kit.WhenModal(m.window, std::move(action));
    Menu(m.item);
  }
};

class Dialogs : public DialogTest,
                public ::testing::WithParamInterface<std::tuple<Member, EntryCase>> {};

TEST_P(Dialogs, OkStoresTheEntryTextsThenSetsTheTargetAndOpensTheCountdown) {
  const auto& [m, c] = GetParam();
  sys.SetNow({2026, 12, 20, 9, 30, 0});
  Start();
  const bool past = m.clockTime ? c.pastClock : c.pastDuration;
  if (past) kit.Answer(forms::kIdYes);
  WithDialog(m, [&](headless::HeadlessWindow& d) {
    EXPECT_EQ(d.Caption(), "タイマーの時間設定");
    EXPECT_EQ(d.Text("TextH"), "");
    d.Type("TextH", c.hour);
    d.Type("TextM", c.minute);
    d.PressEnter();
  });
  // Reading back drops the leading blank that the write carried. The comparison yields 1 or 0 as
  // the start of substr: " 1.5" becomes "1.5", while "-3" stays whole.
  EXPECT_EQ(ReadSetting("Timer", m.hourKey),
            std::string(c.storedHour).substr(c.storedHour[0] == ' '));
  ASSERT_EQ(sys.profileWrites.size(), 2u);
  EXPECT_EQ(sys.profileWrites[0].key, m.hourKey);
  EXPECT_EQ(sys.profileWrites[0].value, c.storedHour);
  EXPECT_EQ(sys.profileWrites[1].key, m.minuteKey);
  EXPECT_EQ(sys.profileWrites[1].value, c.storedMinute);
  // A clock time counts from today's midnight, a duration from now. With 25 and 0 the clock target
  // is 90000 s after midnight, 01:00 tomorrow; with 9 and 30 the duration ends at 19:00.
  const ClockValue base = m.clockTime ? DayStart(ClockNow()) : ClockNow();
  EXPECT_EQ(Target(), base + c.h * 3600 + c.m * 60);
  EXPECT_TRUE(InputAccepted);
  EXPECT_TRUE(Open("TimerFrm"));
  EXPECT_FALSE(Open(m.window));
  ASSERT_EQ(kit.boxes.size(), past ? 1u : 0u);
  if (past) {
    EXPECT_EQ(kit.boxes[0].text, kTargetPassed);
  }

  // The next opening shows what the store reads back.
  WithDialog(m, [&](headless::HeadlessWindow& d) {
    EXPECT_EQ(d.Text("TextH"), c.readBackHour);
    d.PressEsc();
  });
  EXPECT_TRUE(kit.abandonedModals.empty());
}

// Each entry runs against both dialogs. Halves round to the even number: 1.5 and 2.5 both give 2.
// Trailing letters are dropped, "abc" counts as 0, and the blank inside "1 5" is skipped, giving
// 15. As a clock time, 9 and 30 equals now and is asked about, while 9 and 31 is not. The last
// entry is hexadecimal A with a minus sign of U+2212: 10 hours less 5 minutes is 9:55, still later
// than 9:30.
INSTANTIATE_TEST_SUITE_P(
    Entries, Dialogs,
    ::testing::Combine(
        ::testing::Values(kTimeInput, kTimerInput),
        ::testing::Values(
            EntryCase{"", "", " 0", " 0", 0, 0, "0", true, true},
            EntryCase{"2", "30", " 2", " 30", 2, 30, "2", true, false},
            EntryCase{"1.5", "12abc", " 1.5", " 12", 2, 12, "1.5", true, false},
            EntryCase{"2.5", "abc", " 2.5", " 0", 2, 0, "2.5", true, false},
            EntryCase{"0", "90", " 0", " 90", 0, 90, "0", true, false},
            EntryCase{"9", "30", " 9", " 30", 9, 30, "9", true, false},
            EntryCase{"9", "31", " 9", " 31", 9, 31, "9", false, false},
            EntryCase{"25", "0", " 25", " 0", 25, 0, "25", false, false},
            EntryCase{"-3", "1 5", "-3", " 15", -3, 15, "-3", true, true},
            EntryCase{"0", "-1", " 0", "-1", 0, -1, "0", true, true},
            EntryCase{"32767", "-32768", " 32767", "-32768", 32767, -32768, "32767", false, false},
            // Typed with the input method on: read, and stored, as ASCII.
            EntryCase{"１８", "３０", " 18", " 30", 18, 30, "18", false, false},
            EntryCase{"１", "２０", " 1", " 20", 1, 20, "1", true, false},
            EntryCase{"\u3000９", "３１", " 9", " 31", 9, 31, "9", false, false},
            EntryCase{"－１", "１．５", "-1", " 1.5", -1, 2, "-1", true, true},
            EntryCase{"＆Ｈａ", "\u2212５", " 10", "-5", 10, -5, "10", false, false})));

class DialogCancel : public DialogTest {};

TEST_F(DialogCancel, EveryWayButOkLeavesTheCountdownAndTheFileAlone) {
  for (const Member& m : {kTimeInput, kTimerInput}) {
    for (const char* how : {"cancel", "esc", "close box", "session", "task manager"}) {
      SCOPED_TRACE(std::string(m.window) + " " + how);
      Start();
      Menu("MnuTimeExit_30");
      const ClockValue target = Target();
      // Set to true beforehand, so the check below proves that the cancelled dialog itself put it
      // back to false.
      InputAccepted = true;
      sys.profileWrites.clear();
      WithDialog(m, [&](headless::HeadlessWindow& d) {
        d.Type("TextH", "5");
        if (std::string(how) == "cancel") d.ClickOn("NG");
        if (std::string(how) == "esc") d.PressEsc();
        if (std::string(how) == "close box") d.RequestClose(forms::kCloseUser);
        if (std::string(how) == "session") d.RequestClose(forms::kCloseSession);
        if (std::string(how) == "task manager") d.RequestClose(forms::kCloseTaskManager);
      });
      EXPECT_FALSE(InputAccepted);
      EXPECT_EQ(Target(), target);
      EXPECT_TRUE(sys.profileWrites.empty());
      EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create TimerFrm"), 1);
      EXPECT_TRUE(kit.abandonedModals.empty());
      kit.Answer(forms::kIdYes);
      program.reset();
      // The log outlives the program, so without this the next pass would count this pass's
      // "create TimerFrm" as well.
      kit.log.clear();
    }
  }
}

TEST_F(DialogCancel, WithoutACountdownNoneOpens) {
  Start();
  kit.WhenModal("TimerInput", [](headless::HeadlessWindow& d) { d.PressEsc(); });
  Menu("MnuTimeExit_Get");
  EXPECT_FALSE(Open("TimerFrm"));
}

TEST_F(DialogTest, ADurationOfNothingConfirmedTheSecondTimeRequestsASecondLater) {
  Start();
  kit.Answer(forms::kIdYes);
  // Both boxes stay empty, which counts as 0:00, so the target equals now. It is not yet overdue
  // when the countdown opens: CheckForm appears first and the request follows on the next tick. A
  // target earlier than now is requested during the opening instead.
  WithDialog(kTimerInput, [](headless::HeadlessWindow& d) { d.PressEnter(); });
  EXPECT_TRUE(Open("CheckForm"));
  EXPECT_TRUE(sys.exitCalls.empty());
  Second();
  EXPECT_EQ(sys.exitCalls.size(), 1u);
}

TEST_F(DialogTest, OkWhileACountdownRunsReplacesItsTarget) {
  Start();
  Menu("MnuTimeExit_30");
  WithDialog(kTimerInput, [](headless::HeadlessWindow& d) {
    d.Type("TextH", "1");
    d.PressEnter();
  });
  EXPECT_EQ(W("TimerFrm").Caption(), "00:30:00 - 残り時間 - ");  // until the next tick
  // The new target is 3600 s away when OK is pressed, so one tick leaves 3599 s, or 00:59:59.
  Second();
  EXPECT_EQ(W("TimerFrm").Caption(), "00:59:59 - 残り時間 - ");
  EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create TimerFrm"), 1);
}

// Entries whose rounded value does not fit are refused with a message; the dialog stays open.
class OutOfRange : public DialogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutOfRange, IsRefusedAndNothingChanges) {
  for (const Member& m : {kTimeInput, kTimerInput}) {
    SCOPED_TRACE(m.window);
    Start();
    WriteIni("[Timer]\r\nTimeH=1\r\nTimerH=1\r\n");
    Menu("MnuTimeExit_30");
    const ClockValue target = Target();
    InputAccepted = false;
    // Taken after the preset, so any difference seen in the dialog comes from the refused OK. The
    // hour is valid there, which shows that it is not written ahead of the minute's check.
    const std::string before = ReadIni();
    WithDialog(m, [&](headless::HeadlessWindow& d) {
      d.Type("TextH", "13");  // later than now for both members
      d.Type("TextM", GetParam());
      d.PressEnter();
      // A failed ASSERT leaves only this lambda; the checks after WithDialog still run.
      ASSERT_EQ(kit.boxes.size(), 1u);
      EXPECT_EQ(kit.boxes[0].title, "Vaskor");
      EXPECT_EQ(kit.boxes[0].text, kEntryOutOfRange);
      EXPECT_TRUE(d.alive());
      EXPECT_EQ(d.Text("TextM"), GetParam());
      EXPECT_EQ(ReadIni(), before);
      EXPECT_EQ(Target(), target);
      EXPECT_FALSE(InputAccepted);
      d.Type("TextM", "5");  // corrected, the same dialog takes it
      d.PressEnter();
    });
    EXPECT_EQ(ReadSetting("Timer", m.minuteKey), "5");
    EXPECT_TRUE(InputAccepted);
    EXPECT_TRUE(kit.abandonedModals.empty());
    kit.Answer(forms::kIdYes);
    program.reset();
    // The next member expects exactly one box, so this one's must go.
    kit.boxes.clear();
  }
}

// The limits apply after rounding: 32767.5 becomes 32768 and -32768.6 becomes -32769, each one
// past the 16-bit range. 1e999 is too large even for a double.
INSTANTIATE_TEST_SUITE_P(Entries, OutOfRange,
                         ::testing::Values("99999", "1e10", "32767.5", "-32768.6", "-1e300",
                                           "1e999"));

TEST_F(DialogTest, TheTwoMembersDifferOnlyInTheirLabelsAndPositions) {
  Start();
  std::map<std::string, std::map<std::string, forms::ControlDesign>> seen;
  for (const Member& m : {kTimeInput, kTimerInput}) {
    WithDialog(m, [&](headless::HeadlessWindow& d) {
      // The designs are copied out while each dialog is open, because the comparison needs both
      // and they are never open together.
      for (const auto& c : d.design().controls) seen[m.window][c.name] = c;
      EXPECT_EQ(d.design().clientWidth, 2640);
      EXPECT_EQ(d.design().clientHeight, 1200);
      EXPECT_EQ(d.design().border, forms::Border::FixedDialog);
      EXPECT_FALSE(d.design().showInTaskbar);
      d.PressEsc();
    });
  }
  auto& a = seen["TimeInput"];
  auto& b = seen["TimerInput"];
  EXPECT_EQ(a["Label1"].text, "時");
  EXPECT_EQ(b["Label1"].text, "時間");
  EXPECT_EQ(a["Label2"].text, "分");
  EXPECT_EQ(b["Label2"].text, "分後");
  // Rect holds left, top, width and height. Label1 starts 105 after its box: 360 + 615 + 105 =
  // 1080. The same gap puts the other dialog's Label2 at 1440 + 615 + 105 = 2160.
  EXPECT_EQ(a["TextH"].rect, (forms::Rect{360, 120, 615, 375}));
  EXPECT_EQ(b["TextH"].rect, (forms::Rect{240, 120, 615, 375}));
  EXPECT_EQ(a["TextM"].rect, (forms::Rect{1320, 120, 615, 375}));
  EXPECT_EQ(b["TextM"].rect, (forms::Rect{1440, 120, 615, 375}));
  EXPECT_EQ(a["Label1"].rect.left, 1080);
  EXPECT_EQ(b["Label2"].rect.left, 2160);
  EXPECT_TRUE(a["OK"].isDefault && b["OK"].isDefault);
  EXPECT_TRUE(a["NG"].isCancel && b["NG"].isCancel);
}

// The question for a time already passed names what the countdown does at its end; answered
// yes, that is asked at once, without the confirmation (the user answered "now").
TEST_F(DialogTest, ThePassedTimeQuestionNamesTheActionAndYesActsAtOnce) {
  const struct {
    const char* ini;
    const char* question;
  } cases[] = {
      {"", kTargetPassed},
      {"[Timer]\r\nAction=Sleep\r\n", kTargetPassedSleep},
      {"[Timer]\r\nAction=Hibernate\r\n", kTargetPassedHibernate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    WriteIni(c.ini);
    Start();
    kit.Answer(forms::kIdYes);
    WithDialog(kTimeInput, [](headless::HeadlessWindow& d) {
      d.Type("TextH", "11");
      d.Type("TextM", "0");
      d.PressEnter();
    });
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, c.question);
    // No Second() has run, so the request was made while the countdown opened. The sum accepts a
    // shutdown or a sleep; which of the two came is not checked here.
    EXPECT_EQ(sys.exitCalls.size() + sys.sleepCalls.size(), 1u);
    program.reset();
    kit.boxes.clear();
    sys.exitCalls.clear();
    sys.sleepCalls.clear();
  }
}

// Hours do not wrap at a day: a hundred hours read as such in the caption and the label.
TEST_F(DialogTest, ADurationOfAHundredHoursShowsItsWholeHours) {
  Start();
  WithDialog(kTimerInput, [](headless::HeadlessWindow& d) {
    d.Type("TextH", "100");
    d.Type("TextM", "0");
    d.PressEnter();
  });
  EXPECT_EQ(W("TimerFrm").Caption(), "100:00:00 - 残り時間 - ");
  EXPECT_EQ(W("TimerFrm").Text("LabelTimerView"), "100:00:00");
  // 100 hours are 360000 s; one tick leaves 359999 s, which reads 99:59:59.
  Second();
  EXPECT_EQ(W("TimerFrm").Text("LabelTimerView"), "99:59:59");
}

// A failed write whose first value could not be put back says so, and that no timer was set.
TEST_F(DialogTest, AFailedPutBackSaysTheFileMayBePartlyChangedAndNoTimerIsSet) {
  Start();
  sys.FailWritesFrom(2);  // the minute's write and the put-back of the hour
  WithDialog(kTimerInput, [](headless::HeadlessWindow& d) {
    d.Type("TextH", "1");
    d.Type("TextM", "0");
    d.PressEnter();
    EXPECT_TRUE(d.alive());
    // The failed OK leaves the dialog open, so it has to be closed here before Menu can return.
    d.PressEsc();
  });
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, std::string(kSettingsWriteFailed) + "\n\n" + SettingsPath() +
                                   "\n\n" + kSettingsPartlyWritten + "\n\n" + kNoTimerSet);
  EXPECT_FALSE(Open("TimerFrm"));
}

}  // namespace
}  // namespace vaskor::testing
