// The Win32 toolkit's message boxes and pop-up menus (see forms_win32.h). The seam's style
// words and answers are the Win32 values, passed through unchanged.
#include "platform/win32/classes_win32.h"
#include "platform/win32/forms_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

static_assert(forms::kMbOk == MB_OK && forms::kMbYesNo == MB_YESNO);
static_assert(forms::kMbIconQuestion == MB_ICONQUESTION);
static_assert(forms::kMbIconWarning == MB_ICONWARNING);
static_assert(forms::kMbDefButton2 == MB_DEFBUTTON2 && forms::kMbSystemModal == MB_SYSTEMMODAL);
static_assert(forms::kIdOk == IDOK && forms::kIdCancel == IDCANCEL);
static_assert(forms::kIdYes == IDYES && forms::kIdNo == IDNO);

namespace {

// Command ids count from 1 in the order of `commands`; 0 is what a dismissed menu returns.
void AppendItems(HMENU menu, const forms::MenuItem& parent,
                 std::vector<const forms::MenuItem*>& commands) {
  for (const forms::MenuItem& item : parent.items) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
      // The menu owns a submenu once it is appended.
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item, commands);
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                  Widen(item.caption).c_str());
    } else {
      commands.push_back(&item);
      AppendMenuW(menu, MF_STRING, commands.size(), Widen(item.caption).c_str());
    }
  }
}

}  // namespace

int Win32Toolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                             const std::string& title, unsigned style) {
  HWND ownerHwnd = owner ? static_cast<Win32Window*>(owner)->Hwnd() : nullptr;
  // A minimized or hidden owner would hide its box with it.
  if (ownerHwnd && (!IsWindowVisible(ownerHwnd) || IsIconic(ownerHwnd))) ownerHwnd = nullptr;
  // The program's windows take no input meanwhile, while their timers go on inside the box's
  // own loop. The owner is left to the box: it disables it and enables it again before it
  // goes, so that activation returns there and not to another program.
  const std::vector<HWND> disabled = DisableOthers(ownerHwnd);
  CommonControlsLoaded();  // the box's buttons in the same style as the dialogs'
  const int answer = MessageBoxW(ownerHwnd, Widen(text).c_str(), Widen(title).c_str(), style);
  Reenable(disabled);
  return answer;
}

std::string Win32Toolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const HWND hwnd = static_cast<Win32Window&>(owner).Hwnd();
  if (!hwnd) return "";
  std::vector<const forms::MenuItem*> commands;
  const UniqueMenu popup(CreatePopupMenu());
  AppendItems(popup.get(), menu, commands);
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(hwnd);
  const int chosen =
      static_cast<int>(TrackPopupMenu(popup.get(), TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  if (chosen <= 0 || chosen > static_cast<int>(commands.size())) return "";
  return commands[static_cast<std::size_t>(chosen) - 1]->name;
}

}  // namespace vaskor::win32
