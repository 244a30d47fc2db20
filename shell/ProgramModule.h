// Start-up of the resident program: Main, and the entry that a backend's main calls.
#pragma once

#include "platform/forms.h"
#include "program/Program.h"

namespace vaskor {

// What start-up tells the user when no tray is there to hold the icon.
inline constexpr const char* kNoTray =
    "通知領域（タスクトレイ）が見つからないため、アイコンを表示できません。\n"
    "画面の右上に終了ボタンを表示します。右クリックでメニューが開きます"
    "（左クリックするとすぐに終了します）。";

// What a second start in the same session tells the user before it ends.
inline constexpr const char* kAlreadyRunning = "Vaskorは既に起動しています。";

// Start-up: the corner button unless ExitButton/Visible is "0", the hidden main window and its
// tray icon.
void Main(Program& program);

// Claims the one copy of the session; when another copy holds it, says so in a box and
// returns 0 at once. Otherwise creates the program's windows over the toolkit, runs Main, then
// the toolkit's message loop until no window is left. The system services must be installed
// before.
int RunProgram(forms::Toolkit& toolkit);

}  // namespace vaskor
