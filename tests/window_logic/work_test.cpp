// The watches from the menu as a user takes them: a program chosen in the list, its end, the
// grace, then 確認 for its whole 30 s and one request; a program that cannot be watched; a
// quiet watch over counters the test sets; １０分延長 of a countdown and of a watch; one plan at
// a time.
#include "core/settings.h"
#include "core/work_log.h"
#include "countdown/CheckForm.h"
#include "countdown/ProcessInput.h"
#include "countdown/QuietInput.h"
#include "platform/headless/fake_work.h"
#include "program_fixture.h"

namespace vaskor::testing {
namespace {

const platform::ProcessEntry kRender{{4100, 77}, "render", "レンダリング", 0};
const platform::ProcessEntry kEditor{{4200, 88}, "editor", "", 0};

class Work : public ProgramTest {
 protected:
  Work() {
    work.Start(kRender);
    work.Start(kEditor);
    work.readings.cpus = {{0, 0}};
  }
  // The process dialog from the menu, with action inside it.
  void WithProcessDialog(std::function<void(headless::HeadlessWindow&)> action) {
    kit.WhenModal("ProcessInput", std::move(action));
    Menu("MnuWorkExit_Process");
  }
  int LineOf(headless::HeadlessWindow& d, const std::string& start) {
    const std::vector<std::string> lines = d.Items("ListProcess");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no line for " << start;
    return -1;
  }
  // Seconds until the first exit request, within limit; -1: none.
  int UntilRequest(int limit) {
    for (int s = 0; s <= limit; ++s) {
      if (!sys.exitCalls.empty()) return s;
      Second();
    }
    return -1;
  }

  headless::FakeWork work;
};

TEST_F(Work, TheMenuOffersBothWatchesOnlyWhereTheSystemHasWhatTheyNeed) {
  Start();
  const forms::MenuItem menu = MenuForm::MainMenu();
  const forms::MenuItem* sub = forms::FindMenuItem(menu, "MnuWorkExit");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->caption, "作業の後で終了");
  ASSERT_EQ(sub->items.size(), 2u);
  EXPECT_EQ(sub->items[0].caption, "プログラムの終了後...");
  EXPECT_EQ(sub->items[1].caption, "パソコンが静かになったら...");
  // It stands after 時間後の終了.
  std::size_t at = 0;
  while (menu.items[at].name != "MnuWorkExit") ++at;
  EXPECT_EQ(menu.items[at - 1].name, "MnuTimeExit");

  platform::InstallWork(nullptr);
  EXPECT_EQ(forms::FindMenuItem(MenuForm::MainMenu(), "MnuWorkExit"), nullptr);
  platform::InstallWork(&work);
}

TEST_F(Work, AProgramsEndThenTheGraceThenTheWholeConfirmationThenOneRequest) {
  Start();
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    EXPECT_NE(d.Text("LabelAction").find("通常終了します。"), std::string::npos);
    EXPECT_EQ(d.Text("TextGrace"), "60");
    d.SelectLines("ListProcess", {LineOf(d, "render (4100)")});
    d.Type("TextGrace", "5");
    d.PressEnter();
  });
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_EQ(ReadSetting("Work", "ProcessGrace"), "5");
  Second(3);
  EXPECT_EQ(W("TimerFrm").Caption(), "待機中: render");
  EXPECT_EQ(W("TimerFrm").Text("LabelWorkView"), "待機中: render");
  EXPECT_EQ(W("TimerFrm").Text("LabelTimerView"), "");
  work.End(kRender.key.id);
  Second(3);
  EXPECT_FALSE(Open("CheckForm")) << "within the grace";
  Second(3);
  EXPECT_TRUE(Open("CheckForm"));
  EXPECT_EQ(UntilRequest(40), 31);
  Second(5);
  EXPECT_EQ(Requests().front(), platform::PowerRequest::Shutdown);
  // Each decision in the log beside the settings, once.
  const std::string log = ReadFile("vaskor.log");
  for (const char* line : {"監視開始 (プログラムの終了後): render (4100)、猶予 5 秒",
                           "終了を確認: render (4100)", "すべて終了: 猶予の待機を開始",
                           "作業の終了: 確認を表示", "確認を表示",
                           "シャットダウンを要求: 受け付けられました"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("シャットダウンを要求"), log.rfind("シャットダウンを要求")) << log;
}

TEST_F(Work, AProgramAlreadyGoneIsRefusedWithABoxAndNothingIsArmed) {
  Start();
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    d.SelectLines("ListProcess", {LineOf(d, "editor (4200)")});
    work.End(kEditor.key.id);  // between the list and OK
    d.PressEnter();
    EXPECT_TRUE(d.alive()) << "the dialog stays for another choice";
    d.PressEsc();
  });
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_NE(kit.boxes[0].text.find("editor (4200) は既に終了しています。"), std::string::npos);
  EXPECT_NE(kit.boxes[0].text.find("監視は設定されていません。"), std::string::npos);
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(program->work.Armed());
}

TEST_F(Work, NoChoiceOrABadGraceIsToldAndTheDialogStays) {
  Start();
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    d.PressEnter();
    d.SelectLines("ListProcess", {0});
    d.Type("TextGrace", "601");
    d.PressEnter();
    EXPECT_TRUE(d.alive());
    d.PressEsc();
  });
  ASSERT_EQ(kit.boxes.size(), 2u);
  EXPECT_EQ(kit.boxes[0].text, kNoProgramChosen);
  EXPECT_EQ(kit.boxes[1].text, kGraceOutOfRange);
  EXPECT_FALSE(Open("TimerFrm"));
}

TEST_F(Work, TheQuietWatchFiresOnlyAfterTheLoadStopsForTheWholeTime) {
  Start();
  kit.WhenModal("QuietInput", [&](headless::HeadlessWindow& d) {
    EXPECT_EQ(d.Text("LabelInputNow"), kNotMeasured);  // no idle time here
    EXPECT_FALSE(d.Enabled("CheckInput"));
    d.ClickOn("CheckNetwork");
    d.ClickOn("CheckDisk");
    d.Type("TextMinutes", "2");
    d.PressEnter();
  });
  Menu("MnuWorkExit_Quiet");
  ASSERT_TRUE(Open("TimerFrm"));
  EXPECT_EQ(ReadSetting("Work", "QuietMinutes"), "2");
  EXPECT_EQ(ReadSetting("Work", "QuietNetwork"), "0");
  // Busy for five minutes: 80 % of the one processor.
  for (int s = 0; s < 300; ++s) {
    work.readings.cpus[0].busy += 80;
    work.readings.cpus[0].total += 100;
    Second();
  }
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_NE(W("TimerFrm").Caption().find("CPU 80%"), std::string::npos) << W("TimerFrm").Caption();
  // Then idle.
  int opened = -1;
  for (int s = 1; s <= 200 && opened < 0; ++s) {
    work.readings.cpus[0].total += 100;
    Second();
    if (Open("CheckForm")) opened = s;
  }
  EXPECT_EQ(opened, 120);
}

TEST_F(Work, TenMinutesMoreMovesACountdownAndClosesTheConfirmation) {
  Start();
  Menu("MnuTimeExit_3");
  Second(160);
  ASSERT_TRUE(Open("CheckForm"));
  const ClockValue before = Target();
  W("CheckForm").ClickOn("Extend");
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_EQ(Target(), before + 600);
  EXPECT_EQ(UntilRequest(700), 621);
}

TEST_F(Work, TenMinutesMoreSendsAWatchBackToWatching) {
  Start();
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    d.SelectLines("ListProcess", {LineOf(d, "render (4100)")});
    d.Type("TextGrace", "0");
    d.PressEnter();
  });
  work.End(kRender.key.id);
  Second(2);
  ASSERT_TRUE(Open("CheckForm"));
  Second(10);
  W("CheckForm").ClickOn("Extend");
  EXPECT_FALSE(Open("CheckForm"));
  Second(2);
  EXPECT_NE(W("TimerFrm").Caption().find("猶予"), std::string::npos) << W("TimerFrm").Caption();
  // The program starts again under its name within the ten minutes: watched again.
  Second(300);
  const platform::ProcessEntry again{{4300, 99}, "render", "", 0};
  work.Start(again);
  Second(2);
  EXPECT_EQ(W("TimerFrm").Caption(), "待機中: render");
  Second(900);
  EXPECT_FALSE(Open("CheckForm"));
  EXPECT_TRUE(sys.exitCalls.empty());
}

TEST_F(Work, OnePlanAtATime) {
  Start();
  Menu("MnuTimeExit_30");
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    d.SelectLines("ListProcess", {LineOf(d, "render (4100)")});
    d.PressEnter();
  });
  EXPECT_TRUE(program->countdown.Waiting());
  Second(2);
  EXPECT_EQ(W("TimerFrm").Caption(), "待機中: render");
  // A countdown chosen while armed replaces the watch.
  Menu("MnuTimeExit_10");
  Second(1);
  EXPECT_FALSE(program->countdown.Waiting());
  EXPECT_FALSE(program->work.Armed());
  EXPECT_EQ(W("TimerFrm").Caption(), "00:09:59 - 残り時間 - ");
}

TEST_F(Work, ClosingTheCountdownsWindowDisarmsAfterTheStopQuestion) {
  Start();
  WithProcessDialog([&](headless::HeadlessWindow& d) {
    d.SelectLines("ListProcess", {LineOf(d, "render (4100)")});
    d.PressEnter();
  });
  kit.Answer(forms::kIdNo);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  EXPECT_TRUE(program->work.Armed());
  kit.Answer(forms::kIdYes);
  W("TimerFrm").RequestClose(forms::kCloseUser);
  EXPECT_FALSE(Open("TimerFrm"));
  EXPECT_FALSE(program->work.Armed());
  work.End(kRender.key.id);
  Second(120);
  EXPECT_TRUE(sys.exitCalls.empty());
}

// The log grows by appending, so that what it held survives a write cut short; past a quarter
// over its size it is cut back to its newest whole lines, the new one last.
TEST_F(Work, TheLogIsAppendedToAndCutBackToItsNewestLines) {
  const std::string old(30, 'x');
  std::string before;
  for (int i = 0; before.size() < kLogKeptBytes + kLogKeptBytes / 4 - 100; ++i) {
    before += old + std::to_string(i) + "\n";
  }
  WriteIni("");
  std::ofstream(IniPath().parent_path() / "vaskor.log", std::ios::binary) << before;
  WriteLog("first");
  const std::string grown = ReadFile("vaskor.log");
  EXPECT_EQ(grown.substr(0, before.size()), before);  // appended, nothing rewritten
  EXPECT_NE(grown.find(" first\n", before.size()), std::string::npos);
  for (int i = 0; i < 5; ++i) WriteLog("more " + std::to_string(i));
  const std::string cut = ReadFile("vaskor.log");
  // Cut once, at the write that took it past a quarter over; the later lines appended after.
  EXPECT_LT(cut.size(), before.size());
  EXPECT_LE(cut.size(), kLogKeptBytes + 5 * 64);
  EXPECT_EQ(cut.substr(0, old.size()), old);  // from a whole line
  EXPECT_EQ(cut.substr(cut.size() - 7), "more 4\n");
  EXPECT_FALSE(std::filesystem::exists(IniPath().parent_path() / "vaskor.log.new"));
}

}  // namespace
}  // namespace vaskor::testing
