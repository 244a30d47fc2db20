// frmAbout: the About window. The only window that reports a failure: when the
// system-information tool cannot be found or started.
#include "settings_about/frmAbout.h"

#include <algorithm>
#include <vector>

#include "platform/system.h"
#include "vaskor_version.h"

namespace vaskor {
namespace {

using forms::Kind;
constexpr forms::Rgb kBlack{0, 0, 0};

// The design table stands as the designer laid it out.
// clang-format off
const forms::WindowDesign kDesign{
    .name = "frmAbout",
    .caption = "",
    .border = forms::Border::FixedDialog,
    .minButton = false,
    .maxButton = false,
    .showInTaskbar = false,
    .clientWidth = 5730,
    .clientHeight = 3555,
    .clientPosition = forms::Point{2340, 1935},
    .controls =
        {
            {.name = "cmdOK", .kind = Kind::CommandButton, .text = "OK",
             .rect = {4260, 2625, 1310, 345}, .tabIndex = 0, .isDefault = true,
             .isCancel = true},
            {.name = "picIcon", .kind = Kind::PictureBox, .rect = {240, 240, 540, 540},
             .tabIndex = 1, .picture = forms::Picture::ProgramIcon32, .sunkenBorder = true},
            {.name = "cmdSysInfo", .kind = Kind::CommandButton, .text = "ｼｽﾃﾑ情報(&S)...",
             .rect = {4260, 3075, 1310, 345}, .tabIndex = 2},
            {.name = "lblDisclaimer", .kind = Kind::Label,
             .text = "警告: 著作権は作者にあります。改変したものの配布を禁じます。"
                     "本ソフトウェアは無保証です。使用による損害に作者は責任を負いません。",
             .rect = {240, 2625, 3870, 825}, .tabIndex = 3, .foreColor = kBlack, .wrap = true},
            {.name = "lblTitle", .kind = Kind::Label, .rect = {1050, 240, 3885, 480},
             .tabIndex = 4, .foreColor = kBlack},
            {.name = "lblVersion", .kind = Kind::Label, .rect = {1050, 780, 3885, 225},
             .tabIndex = 5},
            {.name = "Copy", .kind = Kind::Label,
             .text = "Copyright (C) 2026 Vaskor Project. All rights reserved.",
             .rect = {120, 1200, 5535, 255}, .tabIndex = 6, .align = forms::Align::Center},
            {.name = "Line1(1)", .kind = Kind::Line, .rect = {90, 1678, 5654, 1672},
             .foreColor = forms::Rgb{128, 128, 128}, .lineWidth = 1},
            {.name = "Line1(0)", .kind = Kind::Line, .rect = {105, 1680, 5654, 1680},
             .foreColor = forms::Rgb{255, 255, 255}, .lineWidth = 2},
            {.name = "HP", .kind = Kind::CommandButton, .text = "https://www.example.jp/vaskor/",
             .rect = {480, 1800, 4815, 375}, .tabIndex = 7},
            {.name = "Mail", .kind = Kind::CommandButton, .text = "mailto:vaskor@example.jp",
             .rect = {480, 2160, 4815, 375}, .tabIndex = 8},
        },
};
// clang-format on

constexpr std::uint32_t kBufferSize = 1024;

}  // namespace

// Fills in what the design table leaves empty: the caption, lblTitle and lblVersion have no text
// there. The window caption and the title label both come from kAppTitle, so a new title reaches
// them without touching the table.
void frmAbout::Form_Load() {
  Window().SetCaption(std::string(kAppTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
  // Major, minor and the fourth part, the revision: the form the window always showed.
  SetText("lblVersion", "ﾊﾞｰｼﾞｮﾝ " + std::to_string(VASKOR_VERSION_MAJOR) + "." +
                            std::to_string(VASKOR_VERSION_MINOR) + "." +
                            std::to_string(VASKOR_VERSION_TWEAK));
  SetText("lblTitle", kAppTitle);
}

void frmAbout::cmdOK_Click() { Close(); }
void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }
void frmAbout::HP_Click() { OpenLink("HP"); }
void frmAbout::Mail_Click() { OpenLink("Mail"); }

// The button's own text is the target that gets opened, so changing the text of HP or Mail in the
// design table also changes where the button leads. The control name passed in must be one from
// that table.
void frmAbout::OpenLink(const std::string& control) {
  platform::System& sys = platform::Sys();
  sys.ShellExecute("open", Text(control), "", sys.CurrentDirectory(), platform::kSwShowNormal);
}

// Tries two registry values in turn. The first is taken as the full path of the tool and started
// as it stands; the second is taken as a folder and needs the file name added. No value, an
// unsuitable file and a failed start all end in the same message.
void frmAbout::StartSysInfo() {
  platform::System& sys = platform::Sys();
  std::string path;
  bool broken = false;
  bool found = GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                           "PATH", path, broken);
  // A broken first value skips the second lookup, so an overlong entry leads straight to the
  // message.
  if (!found && !broken) {
    found = GetKeyValue(platform::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location",
                        "MSINFO", path, broken);
    if (found) {
      const std::string file = path + "\\MSINFO32.EXE";
      const platform::FileInfo info = sys.QueryFile(file);
      // A folder of that name, or a file marked hidden or system, counts as not found.
      found = info.exists && !info.directory && !info.hidden && !info.system;
      path = file;
    }
  }
  if (found && !broken && sys.StartProgram(path, platform::kSwShowNormal)) return;
  MsgBox(kSysInfoUnavailable, kAppTitle, forms::kMbOk);
}

// Strings are returned up to their first zero byte and DWORDs as decimal text. broken is only ever
// set here, never reset, so the caller must pass it in as false; one flag can then serve both
// lookups.
bool frmAbout::GetKeyValue(std::uint32_t keyRoot, const std::string& keyName,
                           const std::string& subKeyRef, std::string& keyVal, bool& broken) {
  platform::System& sys = platform::Sys();
  std::uintptr_t key = 0;
  // No key is open on this early return, so there is nothing to close; every later return must
  // close it.
  if (sys.RegOpenKey(keyRoot, keyName, 0, platform::kKeyRead, &key) != platform::kErrorSuccess) {
    keyVal.clear();
    return false;
  }
  // The zero fill ends a value stored without its own terminator: 1023 nonzero bytes still leave a
  // zero in the last place, while 1024 leave none and count as broken.
  std::vector<std::uint8_t> buffer(kBufferSize, 0);
  std::uint32_t size = kBufferSize;
  std::uint32_t type = 0;
  const bool read =
      sys.RegQueryValue(key, subKeyRef, &type, buffer.data(), &size) == platform::kErrorSuccess;
  auto zero = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
  if (read && zero == buffer.end()) broken = true;
  // keyVal is emptied on failure so that no text from an earlier lookup stays in it.
  if (!read || broken) {
    keyVal.clear();
    sys.RegCloseKey(key);
    return false;
  }
  const std::string text(buffer.begin(), zero);
  if (type == platform::kRegSz) {
    keyVal = text;
  } else if (type == platform::kRegDword) {
    std::uint32_t value = 0;
    // The lowest byte is stored first, so the loop runs from the last byte down: 2C 01 00 00 gives
    // 0, 0, 1, then 1 * 256 + 44 = 300. The limit by size keeps a shorter value to the bytes it
    // has, and an empty one gives 0.
    for (std::uint32_t i = std::min<std::uint32_t>(size, 4); i-- > 0;)
      value = value << 8 | buffer[i];
    keyVal = std::to_string(value);
  }
  sys.RegCloseKey(key);
  return true;
}

namespace {
// The names must match the control names in kDesign.
const forms::Handler<frmAbout> kClicks[] = {{"cmdOK", &frmAbout::cmdOK_Click},
                                            {"cmdSysInfo", &frmAbout::cmdSysInfo_Click},
                                            {"HP", &frmAbout::HP_Click},
                                            {"Mail", &frmAbout::Mail_Click}};
}  // namespace

frmAbout::frmAbout(Program& program) : Form(program.toolkit, kDesign) { HandleClicks(kClicks); }

}  // namespace vaskor
