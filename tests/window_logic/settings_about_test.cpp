// The settings window (reads when it opens, three writes in order on OK, nothing otherwise)
// and the About window (texts, the system-information tool, links).
#include "core/settings.h"
#include "program_fixture.h"
#include "settings_about/frmAbout.h"

namespace vaskor::testing {
namespace {

using headless::HeadlessWindow;

// The base of the settings tests. A test hands in the steps it wants carried out inside the modal
// window; the checks that belong after closing follow the call.
class SettingsWindow : public ProgramTest {
 protected:
  // The action is registered before the menu command because that command opens the window
  // modally: steps written after Menu would run only once the window had gone. The action has to
  // close the window itself, by OK, Cancel, Esc or the close box.
  void WithSettings(std::function<void(HeadlessWindow&)> action) {
    kit.WhenModal("PropatyForm", std::move(action));
    Menu("MnuPropaty");
    EXPECT_TRUE(kit.abandonedModals.empty());
  }
};

// The text goes into the settings file as it stands and the three flags say what the window must
// then show. With Visible=0 and Doing=False the row is false, true, false: the left pair is
// greyed, yet its stored selection is still read.
struct ReadCase {
  const char* ini;
  bool visible;      // box checked, left pair enabled
  bool exitForced;   // left pair shows 強制終了
  bool timerForced;  // right pair shows 強制終了: what the countdown will ask for
};

class SettingsReads : public SettingsWindow, public ::testing::WithParamInterface<ReadCase> {};

// Both options of a pair are checked, one against the negation of the other, so a window that
// selected neither or both would fail. The right pair has no check box over it and stays enabled
// in each case.
TEST_P(SettingsReads, ShowTheStoredChoices) {
  const auto& c = GetParam();
  WriteIni(c.ini);
  Start();
  WithSettings([&](HeadlessWindow& w) {
    EXPECT_EQ(w.Caption(), "Vaskor  -Propaty-");
    EXPECT_EQ(w.Value("ExitButton_Vi"), c.visible);
    EXPECT_EQ(w.Enabled("ExitButton_Do1"), c.visible);
    EXPECT_EQ(w.Enabled("ExitButton_Do2"), c.visible);
    EXPECT_EQ(w.Value("ExitButton_Do1"), !c.exitForced);
    EXPECT_EQ(w.Value("ExitButton_Do2"), c.exitForced);
    EXPECT_EQ(w.Value("TimerE_Do1"), !c.timerForced);
    EXPECT_EQ(w.Value("TimerE_Do2"), c.timerForced);
    EXPECT_TRUE(w.Enabled("TimerE_Do1"));
    // Esc leaves without writing, so the test covers reading alone.
    w.PressEsc();
  });
}

// The values are compared as text. "False" selects the forced mode, while "false", "0" and an
// empty value do not; Visible=00 still counts as visible, which a comparison by number would get
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsReads,
    ::testing::Values(
        // Both pairs select 強制終了 exactly for "False", as the requests decide.
        ReadCase{"", true, false, false}, ReadCase{"[Timer]\r\nDoing=True\r\n", true, false, false},
        ReadCase{"[Timer]\r\nDoing=False\r\n", true, false, true},
        ReadCase{"[Timer]\r\nDoing=false\r\n", true, false, false},
        ReadCase{"[Timer]\r\nDoing=\r\n", true, false, false},
        ReadCase{"[Timer]\r\nDoing=0\r\n", true, false, false},
        ReadCase{"[ExitButton]\r\nDoing=False\r\n", true, true, false},
        ReadCase{"[ExitButton]\r\nDoing=false\r\n", true, false, false},
        ReadCase{"[ExitButton]\r\nVisible=0\r\nDoing=False\r\n", false, true, false},
        ReadCase{"[ExitButton]\r\nVisible=00\r\n", true, false, false},
        ReadCase{"[ExitButton]\r\nVisible=2\r\n[Timer]\r\nDoing=False\r\n", true, false, true}));

// The red notes beside the shutdown modes tell of Windows NT's limit on them, on a system that
// has it, and show nothing on one that does not.
class SettingsNote : public SettingsWindow, public ::testing::WithParamInterface<bool> {};

// The parameter is true for a system that has the limit. Both labels carry the same note there,
// and an empty text otherwise.
TEST_P(SettingsNote, TellsOfTheNtLimitOnlyWhereTheSystemHasIt) {
  sys.SetNtShutdownLimit(GetParam());
  Start();
  WithSettings([&](HeadlessWindow& w) {
    const std::string note = GetParam() ? "NTでは使用不可" : "";
    EXPECT_EQ(w.Text("Label1"), note);
    EXPECT_EQ(w.Text("Label2"), note);
    // Checks what is shown apart from the text the label holds. With the limit, empty() must be
    // false, which is !true; without it, true, which is !false.
    EXPECT_EQ(w.ShownText("Label2").empty(), !GetParam());
    w.PressEsc();
  });
}

INSTANTIATE_TEST_SUITE_P(Systems, SettingsNote, ::testing::Bool());

// The clicks are made in the order given, before OK. The written values are indexed by the order
// of the writes, so each row needs exactly three of them.
struct WriteCase {
  const char* ini;
  std::vector<std::string> clicks;
  std::vector<std::string> written;  // ExitButton/Visible, ExitButton/Doing, Timer/Doing
};

class SettingsWrites : public SettingsWindow, public ::testing::WithParamInterface<WriteCase> {};

// Each value is checked twice, in the recorded call and by reading the setting back. The calls
// prove the order, which the finished file could not show.
TEST_P(SettingsWrites, OkWritesTheThreeKeysInOrder) {
  WriteIni(GetParam().ini);
  Start();
  WithSettings([&](HeadlessWindow& w) {
    for (const auto& c : GetParam().clicks) w.ClickOn(c);
    w.ClickOn("Cmd_OK");
  });
  // This has to stop the test on a wrong count, as the loop below indexes three entries without
  // looking at the size.
  ASSERT_EQ(sys.profileWrites.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> keys{
      {"ExitButton", "Visible"}, {"ExitButton", "Doing"}, {"Timer", "Doing"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sys.profileWrites[i].section, keys[i].first);
    EXPECT_EQ(sys.profileWrites[i].key, keys[i].second);
    EXPECT_EQ(sys.profileWrites[i].value, GetParam().written[i]);
    EXPECT_EQ(ReadSetting(keys[i].first, keys[i].second), GetParam().written[i]);
  }
  // A save that succeeds closes the window; the tests with a failing save find it still alive.
  EXPECT_FALSE(Open("PropatyForm"));
  EXPECT_EQ(ApiResult, 1);
}

// OK writes what the window shows and not the text it read: "yes" is not "False", so the ordinary
// mode is selected and "True" is written back. In the last row the order of the clicks matters, as
// the option takes its click only after the box above it is ticked.
INSTANTIATE_TEST_SUITE_P(
    Choices, SettingsWrites,
    ::testing::Values(
        // Confirmed unchanged, the file says what the program did before.
        WriteCase{"", {}, {"1", "True", "True"}},
        WriteCase{"[Timer]\r\nDoing=False\r\n", {}, {"1", "True", "False"}},
        WriteCase{"[Timer]\r\nDoing=yes\r\n", {}, {"1", "True", "True"}},
        WriteCase{"", {"TimerE_Do2", "ExitButton_Do2"}, {"1", "False", "False"}},
        // Cleared, the left pair is greyed yet its selection is still written.
        WriteCase{"[ExitButton]\r\nDoing=False\r\n", {"ExitButton_Vi"}, {"0", "False", "True"}},
        // A greyed option takes no click.
        WriteCase{"[ExitButton]\r\nVisible=0\r\n", {"ExitButton_Do2"}, {"0", "True", "True"}},
        WriteCase{"[ExitButton]\r\nVisible=0\r\n",
                  {"ExitButton_Vi", "ExitButton_Do2"},
                  {"1", "False", "True"}}));

// --- a settings file that cannot be read ------------------------------------------------

class UnreadableSettings : public SettingsWindow {
 protected:
  // VSK.INI is a folder: the profile functions read it as no file at all.
  void MakeUnreadable() { std::filesystem::create_directory(IniPath()); }
  // The user's file comes back while the window is open.
  void PutBack(const std::string& content) {
    // The folder has to go first, since a file cannot be created under a name that a folder holds.
    // This remove deletes a folder only when it is empty, so nothing may be put into it before.
    std::filesystem::remove(IniPath());
    WriteIni(content);
  }
  // Chosen to differ from the defaults in both pairs: the box is cleared, the left pair is forced,
  // and Action=Sleep beside Doing=True selects TimerE_Do3. A test can thus tell the user's values
  // from the defaults.
  static constexpr const char* kUsers =
      "[ExitButton]\r\nVisible=0\r\nDoing=False\r\n[Timer]\r\nDoing=True\r\nAction=Sleep\r\n";
};

TEST_F(UnreadableSettings, TheWindowSaysSoWithThePathAndTheReasonAndShowsTheDefaults) {
  MakeUnreadable();
  Start();
  WithSettings([&](HeadlessWindow& w) {
    // The box has already been shown when the action begins. A failing ASSERT in here leaves only
    // the lambda, so the checks after WithSettings still run.
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text,
              std::string("設定を読み込めませんでした。次のファイルを読み込めません。\n\n") +
                  SettingsPath() + "\n\n同じ名前のフォルダーがあります。\n\n" +
                  "この画面には既定の設定を表示しています。");
    EXPECT_EQ(kit.boxes[0].title, "Vaskor");
    EXPECT_EQ(kit.boxes[0].style, forms::kMbOk | forms::kMbIconWarning);
    EXPECT_TRUE(w.Value("ExitButton_Vi"));
    EXPECT_TRUE(w.Value("TimerE_Do1"));
    w.PressEsc();
  });
  // Showing defaults in place of an unreadable file must not by itself store them.
  EXPECT_TRUE(sys.profileWrites.empty());
}

// The counterpart of the test above: the warning depends on the file being unreadable and does not
// come with each opening.
TEST_F(UnreadableSettings, AReadableFileOpensWithoutABox) {
  WriteIni(kUsers);
  Start();
  WithSettings([&](HeadlessWindow& w) { w.PressEsc(); });
  EXPECT_TRUE(kit.boxes.empty());
}

// The window holds defaults that the user never chose. Once the real file is back, a plain save
// would replace the stored choices with them, so OK has to ask first.
TEST_F(UnreadableSettings, OkAfterTheFileIsBackAsksAndNoShowsTheUsersChoicesWithoutWriting) {
  MakeUnreadable();
  Start();
  WithSettings([&](HeadlessWindow& w) {
    // The file returns only after the window has loaded its defaults, so the click on OK is the
    // first step that can notice it.
    PutBack(kUsers);
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    kit.Answer(forms::kIdNo);
    w.ClickOn("Cmd_OK");
    ASSERT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[1].text, std::string("設定ファイルを読み込めるようになりました。\n\n") +
                                     SettingsPath() +
                                     "\n\n保存されている設定を、この画面の設定で上書きしますか？"
                                     "\n\n「いいえ」を選ぶと、保存されている設定を表示します。");
    // The second button of a Yes/No box is No, so pressing Enter without reading keeps the user's
    // file.
    EXPECT_EQ(kit.boxes[1].style, forms::kMbYesNo | forms::kMbIconQuestion | forms::kMbDefButton2);
    EXPECT_TRUE(sys.profileWrites.empty());
    // The whole content is compared, so a rewrite that kept the values but changed the layout
    // would fail as well.
    EXPECT_EQ(ReadIni(), kUsers);
    // Still open, now with what the file holds.
    ASSERT_TRUE(w.alive());
    EXPECT_FALSE(w.Value("ExitButton_Vi"));
    EXPECT_FALSE(w.Enabled("ExitButton_Do2"));
    EXPECT_TRUE(w.Value("ExitButton_Do2"));
    EXPECT_TRUE(w.Value("TimerE_Do3"));
    // Confirmed now, it writes what it shows, unasked.
    w.ClickOn("Cmd_OK");
  });
  // The count is still two: after No has loaded the stored values, the second OK raises no further
  // question.
  EXPECT_EQ(kit.boxes.size(), 2u);
  EXPECT_FALSE(Open("PropatyForm"));
  EXPECT_EQ(ReadSetting("ExitButton", "Visible"), "0");
  EXPECT_EQ(ReadSetting("ExitButton", "Doing"), "False");
  EXPECT_EQ(ReadSetting("Timer", "Action"), "Sleep");
}

// With Yes the defaults on show win over the file: Visible goes from 0 to 1, Doing from False to
// True, and the stored Sleep action reads back empty.
TEST_F(UnreadableSettings, OkAfterTheFileIsBackAndYesWritesWhatTheWindowShows) {
  MakeUnreadable();
  Start();
  WithSettings([&](HeadlessWindow& w) {
    PutBack(kUsers);
    kit.Answer(forms::kIdYes);
    w.ClickOn("Cmd_OK");
  });
  EXPECT_EQ(kit.boxes.size(), 2u);
  EXPECT_FALSE(Open("PropatyForm"));
  EXPECT_EQ(ReadSetting("ExitButton", "Visible"), "1");
  EXPECT_EQ(ReadSetting("ExitButton", "Doing"), "True");
  EXPECT_EQ(ReadSetting("Timer", "Action"), "");
}

// The window stays open after the failed save, so the choices made in it are not lost.
TEST_F(UnreadableSettings, OkWhileTheFileStillCannotBeReadSavesNothingAndSaysSo) {
  MakeUnreadable();
  Start();
  WithSettings([&](HeadlessWindow& w) {
    w.ClickOn("Cmd_OK");
    EXPECT_TRUE(w.alive());
    w.PressEsc();
  });
  ASSERT_EQ(kit.boxes.size(), 2u);
  // A result of 0 from rfind with start position 0 means that the text begins with the message;
  // what follows it is left open here. The text is printed when the check fails.
  EXPECT_EQ(kit.boxes[1].text.rfind(kSettingsWriteFailed, 0), 0u) << kit.boxes[1].text;
  // The failed save must leave the folder standing and not replace it with a new file.
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

TEST_F(SettingsWindow, AFailedPutBackSaysThatTheFileMayBePartlyChanged) {
  WriteIni("[ExitButton]\r\nVisible=0\r\n");
  Start();
  sys.FailWritesFrom(2);  // the second write and the put-back of the first
  WithSettings([&](HeadlessWindow& w) {
    w.ClickOn("Cmd_OK");
    EXPECT_TRUE(w.alive());
    w.PressEsc();
  });
  ASSERT_EQ(kit.boxes.size(), 1u);
  // The whole text is compared, since the paragraph after the path is the point of this test and a
  // check of the beginning alone would miss it.
  EXPECT_EQ(kit.boxes[0].text, std::string(kSettingsWriteFailed) + "\n\n" + SettingsPath() +
                                   "\n\n書き込んだ値を元に戻せなかったため、" +
                                   "ファイルの一部が変更されている可能性があります。");
}

// Starts from the forced option, which is not the default. If greying or restoring reset the pair,
// ExitButton_Do1 would become selected and the last checks would catch it.
TEST_F(SettingsWindow, TheCheckBoxGreysAndRestoresTheLeftPairWithoutChangingIt) {
  WriteIni("[ExitButton]\r\nDoing=False\r\n");
  Start();
  WithSettings([&](HeadlessWindow& w) {
    w.ClickOn("ExitButton_Vi");
    EXPECT_FALSE(w.Enabled("ExitButton_Do1"));
    EXPECT_FALSE(w.Enabled("ExitButton_Do2"));
    EXPECT_TRUE(w.Value("ExitButton_Do2"));
    w.ClickOn("ExitButton_Vi");
    EXPECT_TRUE(w.Enabled("ExitButton_Do1"));
    EXPECT_TRUE(w.Enabled("ExitButton_Do2"));
    EXPECT_TRUE(w.Value("ExitButton_Do2"));
    EXPECT_FALSE(w.Value("ExitButton_Do1"));
    w.PressEsc();
  });
}

TEST_F(SettingsWindow, CancelEscAndTheCloseBoxWriteNothing) {
  WriteIni("[Timer]\r\nDoing=True\r\n");
  const std::string before = ReadIni();
  Start();
  // The three ways run one after another in the same program. Each round changes the choices
  // before leaving, so the reopening at the end would show a choice that had leaked from one of
  // them.
  for (const char* how : {"Cmd_NG", "esc", "close"}) {
    SCOPED_TRACE(how);
    WithSettings([&](HeadlessWindow& w) {
      w.ClickOn("ExitButton_Vi");
      w.ClickOn("TimerE_Do2");
      if (std::string(how) == "Cmd_NG") w.ClickOn("Cmd_NG");
      if (std::string(how) == "esc") w.PressEsc();
      if (std::string(how) == "close") w.RequestClose(forms::kCloseUser);
    });
    EXPECT_FALSE(Open("PropatyForm"));
  }
  EXPECT_TRUE(sys.profileWrites.empty());
  EXPECT_EQ(ReadIni(), before);
  WithSettings([&](HeadlessWindow& w) {  // the next opening shows the stored values again
    EXPECT_TRUE(w.Value("ExitButton_Vi"));
    EXPECT_TRUE(w.Value("TimerE_Do1"));
    w.PressEsc();
  });
}

// The three-minute countdown is already running when the mode is changed, which separates a mode
// read at the request from one fixed when the countdown began.
TEST_F(SettingsWindow, ModeChangesApplyAtOnceVisibilityAtTheNextStart) {
  Start();
  Menu("MnuTimeExit_3");
  WithSettings([&](HeadlessWindow& w) {
    w.ClickOn("ExitButton_Vi");
    w.ClickOn("TimerE_Do2");
    w.ClickOn("ExitButton_Do2");  // greyed: ignored
    // Enter has to save here: the forced request and the missing corner button further down both
    // depend on it.
    w.PressEnter();
  });
  EXPECT_TRUE(Open("EForm"));  // stays until the next start
  // One second past the 180 of the countdown, so the request has been made, and in the mode saved
  // while it was running.
  Second(181);
  EXPECT_EQ(Requests(), std::vector<PowerRequest>{kForced});
  kit.Answer(forms::kIdYes);
  program.reset();
  // The second start reads the stored Visible=0, so no corner button is made.
  Start();
  EXPECT_FALSE(Open("EForm"));
}

// --- About ---------------------------------------------------------------------------------

class About : public ProgramTest {
 protected:
  // Starts the program on each call, so a test that calls it again resets the program in between,
  // as the loop over the information tool does.
  HeadlessWindow& OpenAbout() {
    Start();
    Menu("about");
    return W("frmAbout");
  }
  void ExpectFailureMessage() {
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, "現時点ではｼｽﾃﾑ情報を使用できません");
    EXPECT_EQ(kit.boxes[0].title, "Vaskor");
    EXPECT_EQ(kit.boxes[0].style, forms::kMbOk);
  }
};

// Choosing the command again must bring back the same window. The log is counted for this, because
// Open alone could not tell one window from two.
TEST_F(About, ShowsTitleAndVersionAndOpensOnce) {
  auto& w = OpenAbout();
  EXPECT_EQ(w.Caption(), "Vaskorのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(w.Text("lblTitle"), "Vaskor");
  EXPECT_EQ(w.Text("lblVersion"), "ﾊﾞｰｼﾞｮﾝ 0.1.10");
  EXPECT_TRUE(w.shown());
  Menu("about");
  EXPECT_EQ(std::count(kit.log.begin(), kit.log.end(), "create frmAbout"), 1);
  w.PressEsc();
  EXPECT_FALSE(Open("frmAbout"));
}

// The system's information program is one call; where it does not open, the box says so and
// the window stays.
TEST_F(About, SystemInformationOpensTheSystemsProgramOrTellsItCannot) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    sys.SetSystemInformation(opens);
    // The counter and the boxes belong to the fixture and outlive the program, so each round
    // clears them to count its own click only.
    sys.systemInformationOpened = 0;
    kit.boxes.clear();
    OpenAbout().ClickOn("cmdSysInfo");
    // Counts the attempt, so it is 1 in the failing round too.
    EXPECT_EQ(sys.systemInformationOpened, 1);
    if (opens) {
      EXPECT_TRUE(kit.boxes.empty());
    } else {
      ExpectFailureMessage();
    }
    EXPECT_TRUE(Open("frmAbout"));
    program.reset();
  }
}

TEST_F(About, OkIsDefaultAndCancelAndSHasItsAccessKey) {
  auto& w = OpenAbout();
  const auto& controls = w.design().controls;
  // The button is looked up by name, so its place in the design may change. The ASSERT below keeps
  // the iterator from being read when no such control is found.
  auto it = std::find_if(controls.begin(), controls.end(),
                         [](const auto& c) { return c.name == "cmdSysInfo"; });
  ASSERT_NE(it, controls.end());
  EXPECT_EQ(it->text, "ｼｽﾃﾑ情報(&S)...");
  auto ok = std::find_if(controls.begin(), controls.end(),
                         [](const auto& c) { return c.name == "cmdOK"; });
  // Being both default and cancel button, OK answers Enter as well as Esc; the tab index of 0 puts
  // it first in the tab order.
  EXPECT_TRUE(ok->isDefault && ok->isCancel);
  EXPECT_EQ(ok->tabIndex, 0);
}

// The files passed to the shell are compared with the captions and not with fixed texts, so a link
// may change without touching the test. For Mail the prefix is checked too, as it is what makes
// the shell start a mail program.
TEST_F(About, TheLinkButtonsOpenTheirOwnCaptions) {
  auto& w = OpenAbout();
  w.ClickOn("HP");
  w.ClickOn("Mail");
  ASSERT_EQ(sys.shellCalls.size(), 2u);
  EXPECT_EQ(sys.shellCalls[0].operation, "open");
  EXPECT_EQ(sys.shellCalls[0].file, w.Text("HP"));
  EXPECT_EQ(sys.shellCalls[1].file, w.Text("Mail"));
  EXPECT_EQ(sys.shellCalls[1].file.rfind("mailto:", 0), 0u);
  EXPECT_EQ(sys.shellCalls[0].parameters, "");
  EXPECT_EQ(sys.shellCalls[0].directory, sys.CurrentDirectory());
  EXPECT_EQ(sys.shellCalls[0].show, 1);
}

}  // namespace
}  // namespace vaskor::testing
