// The Win32 forms toolkit (see forms_win32.h and window_win32.h).
//
// Every top-level window is of one private class whose procedure falls back on the dialog
// manager (DefDlgProc, DLGWINDOWEXTRA): default button, Tab order, access keys, Esc and the
// focus kept across activation then behave as in any Windows dialog, and the one message
// loop hands keyboard messages to IsDialogMessage for the window they belong to.
#include "platform/win32/forms_win32.h"

#include "platform/win32/windows_api.h"
// The headers below need windows.h before them.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/pixels.h"
#include "platform/win32/pictures_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_win32.h"

namespace vaskor::win32 {

// The 88-byte record is passed to Shell_NotifyIconA as it stands: it must be the first
// NOTIFYICONDATAA layout of a 32-bit process.
static_assert(sizeof(void*) == 4, "the tray record carries 32-bit handles");
static_assert(NOTIFYICONDATAA_V1_SIZE == sizeof(TrayIconRecord));
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == offsetof(TrayIconRecord, hWnd));
static_assert(offsetof(NOTIFYICONDATAA, uID) == offsetof(TrayIconRecord, uID));
static_assert(offsetof(NOTIFYICONDATAA, uFlags) == offsetof(TrayIconRecord, uFlags));
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) ==
              offsetof(TrayIconRecord, uCallbackMessage));
static_assert(offsetof(NOTIFYICONDATAA, hIcon) == offsetof(TrayIconRecord, hIcon));
static_assert(offsetof(NOTIFYICONDATAA, szTip) == offsetof(TrayIconRecord, szTip));
static_assert(NIM_ADD == kNimAdd && NIM_DELETE == kNimDelete);

namespace {

constexpr wchar_t kFormClass[] = L"VaskorForm";
constexpr wchar_t kPictureClass[] = L"VaskorPicture";
constexpr wchar_t kOwnerClass[] = L"VaskorOwner";
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL

[[noreturn]] void Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "vaskor: %s %s\n", what, name.c_str());
  std::abort();
}

COLORREF ToColorRef(forms::Rgb c) { return RGB(c.r, c.g, c.b); }

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

int FloatTwipsToPixels(float twips, int tpp) {
  const float px = std::floor(twips / static_cast<float>(tpp));
  return static_cast<int>(std::clamp(px, -30000.0f, 30000.0f));
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Win32Window*>(create->lpCreateParams)->Attach(hwnd);
  }
  auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefDlgProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    window->Detach();
    return DefDlgProcW(hwnd, msg, wParam, lParam);
  }
  return window->FormMessage(msg, wParam, lParam);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* control = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (!control || !control->window || control->hwnd != hwnd) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return control->window->PictureMessage(*control, msg, wParam, lParam);
}

// Standard controls are subclassed only to report mouse presses before their own handling.
LRESULT CALLBACK ControlSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR refData) {
  auto* control = reinterpret_cast<Win32Control*>(refData);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    // The second press of a double click is a press as well.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (control->window && !control->window->ControlMouseDown(*control, msg, lParam)) {
        return 0;
      }
      if (!IsWindow(hwnd)) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, ControlSubclassProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = FormProc;
  form.cbWndExtra = DLGWINDOWEXTRA;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);

  WNDCLASSEXW picture{};
  picture.cbSize = sizeof picture;
  picture.lpfnWndProc = PictureProc;
  picture.hInstance = instance;
  picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  picture.lpszClassName = kPictureClass;
  RegisterClassExW(&picture);

  WNDCLASSEXW owner{};
  owner.cbSize = sizeof owner;
  owner.lpfnWndProc = DefWindowProcW;
  owner.hInstance = instance;
  owner.lpszClassName = kOwnerClass;
  RegisterClassExW(&owner);
}

int MouseButton(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return forms::kLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return forms::kRightButton;
    default:
      return forms::kMiddleButton;
  }
}

}  // namespace

// Geometry and timing ------------------------------------------------------------------------

int TwipsToPixelPosition(int twips, int twipsPerPixel) {
  const int q = twips / twipsPerPixel;
  return (twips % twipsPerPixel != 0 && twips < 0) ? q - 1 : q;
}

int TwipsToPixelSize(int twips, int twipsPerPixel) {
  return (twips + twipsPerPixel / 2) / twipsPerPixel;
}

int TwipsPerPixelForDpi(int dpi) { return dpi > 0 ? 1440 / dpi : 15; }

int SecondAlignedDelayMs(int millisecondsIntoSecond) {
  const int ms = std::clamp(millisecondsIntoSecond, 0, 999);
  return 1000 - ms + kSecondAlignedSlackMs;
}

WindowStyles StylesFor(const forms::WindowDesign& design) {
  WindowStyles s;
  switch (design.border) {
    case forms::Border::None:
      s.style = WS_POPUP;
      break;
    case forms::Border::FixedSingle:
      s.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
      break;
    case forms::Border::FixedDialog:
      s.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
      s.exStyle = WS_EX_DLGMODALFRAME;
      break;
  }
  if (design.border != forms::Border::None) {
    if (design.minButton) s.style |= WS_MINIMIZEBOX;
    if (design.maxButton) s.style |= WS_MAXIMIZEBOX;
  }
  // An owned window has no taskbar button and keeps the caption and close box of its border
  // kind, which a tool window would shrink. The hidden main window needs no owner.
  s.ownedForNoTaskbarButton = !design.showInTaskbar && !design.neverShown;
  return s;
}

// Drawing surface ----------------------------------------------------------------------------

// A picture box used for drawing: everything goes into a bitmap of the box's inner size,
// which WM_PAINT copies to the screen, so a refresh never flickers. The drawing calls create
// no GDI object (the brush is the DC brush, the font the toolkit's), so no refresh can leak.
class PictureSurface : public forms::Surface {
 public:
  PictureSurface(HWND hwnd, int width, int height, int tppX, int tppY, HFONT font, COLORREF back,
                 COLORREF fore)
      : m_hwnd(hwnd),
        m_width(std::max(width, 1)),
        m_height(std::max(height, 1)),
        m_tppX(tppX),
        m_tppY(tppY),
        m_back(back),
        m_fore(fore) {
    HDC screen = GetDC(hwnd);
    m_dc = CreateCompatibleDC(screen);
    m_bitmap = CreateCompatibleBitmap(screen, m_width, m_height);
    ReleaseDC(hwnd, screen);
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_oldFont = SelectObject(m_dc, font);
    m_oldBrush = SelectObject(m_dc, GetStockObject(DC_BRUSH));
    SetBkMode(m_dc, TRANSPARENT);
    Fill(RECT{0, 0, m_width, m_height}, m_back);
  }
  ~PictureSurface() override {
    SelectObject(m_dc, m_oldBrush);
    SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_oldBitmap);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  PictureSurface(const PictureSurface&) = delete;
  PictureSurface& operator=(const PictureSurface&) = delete;

  float ScaleWidth() const override { return static_cast<float>(m_width * m_tppX); }
  float ScaleHeight() const override { return static_cast<float>(m_height * m_tppY); }
  void SetForeColor(forms::Rgb color) override { m_fore = ToColorRef(color); }
  void Clear() override {
    Fill(RECT{0, 0, m_width, m_height}, m_back);
    m_x = m_y = 0;
    Changed();
  }
  void Box(float x1, float y1, float x2, float y2) override {
    RECT r{
        FloatTwipsToPixels(std::min(x1, x2), m_tppX), FloatTwipsToPixels(std::min(y1, y2), m_tppY),
        FloatTwipsToPixels(std::max(x1, x2), m_tppX), FloatTwipsToPixels(std::max(y1, y2), m_tppY)};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, m_width);
    r.bottom = std::min<LONG>(r.bottom, m_height);
    if (r.left < r.right && r.top < r.bottom) Fill(r, m_fore);
    Changed();
  }
  float TextWidth(const std::string& text) override {
    return static_cast<float>(Extent(text).cx * m_tppX);
  }
  float TextHeight(const std::string& text) override {
    return static_cast<float>(Extent(text).cy * m_tppY);
  }
  void SetCurrentPos(float x, float y) override {
    m_x = x;
    m_y = y;
  }
  float CurrentX() const override { return m_x; }
  float CurrentY() const override { return m_y; }
  void Print(const std::string& text) override {
    const std::wstring wide = Widen(text);
    SetTextColor(m_dc, m_fore);
    TextOutW(m_dc, FloatTwipsToPixels(m_x, m_tppX), FloatTwipsToPixels(m_y, m_tppY), wide.c_str(),
             static_cast<int>(wide.size()));
    // The next print goes to the start of the following line.
    m_y += static_cast<float>(Extent(text).cy * m_tppY);
    m_x = 0;
    Changed();
  }

  void Paint(HDC target) const { BitBlt(target, 0, 0, m_width, m_height, m_dc, 0, 0, SRCCOPY); }

 private:
  void Fill(const RECT& r, COLORREF color) {
    SetDCBrushColor(m_dc, color);
    FillRect(m_dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
  SIZE Extent(const std::string& text) {
    const std::wstring wide = Widen(text);
    SIZE size{0, 0};
    if (wide.empty()) {
      TEXTMETRICW metrics{};
      GetTextMetricsW(m_dc, &metrics);
      size.cy = metrics.tmHeight;
    } else {
      GetTextExtentPoint32W(m_dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    }
    return size;
  }
  void Changed() { InvalidateRect(m_hwnd, nullptr, FALSE); }

  HWND m_hwnd;
  int m_width, m_height, m_tppX, m_tppY;
  COLORREF m_back, m_fore;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr, m_oldFont = nullptr, m_oldBrush = nullptr;
  float m_x = 0, m_y = 0;
};

// Window -------------------------------------------------------------------------------------

Win32Window::Win32Window(Win32Toolkit& kit, const forms::WindowDesign& design,
                         forms::WindowEvents& events)
    : m_kit(kit), m_design(design), m_events(events) {
  RegisterClasses();
  const WindowStyles styles = StylesFor(design);
  if (design.backColor) m_backBrush = CreateSolidBrush(ToColorRef(*design.backColor));

  RECT r{0, 0, TwipsToPixelSize(design.clientWidth, Tpp()),
         TwipsToPixelSize(design.clientHeight, TppY())};
  AdjustWindowRectEx(&r, styles.style, FALSE, styles.exStyle);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (design.clientPosition) {
    x = TwipsToPixelPosition(design.clientPosition->x, Tpp()) + r.left;
    y = TwipsToPixelPosition(design.clientPosition->y, TppY()) + r.top;
  } else if (design.border == forms::Border::None) {
    x = y = 0;
  }
  HWND owner = styles.ownedForNoTaskbarButton ? static_cast<HWND>(kit.Owner()) : nullptr;
  m_hwnd = CreateWindowExW(styles.exStyle, kFormClass, Widen(design.caption).c_str(), styles.style,
                           x, y, r.right - r.left, r.bottom - r.top, owner, nullptr,
                           GetModuleHandleW(nullptr), this);
  if (!m_hwnd) Fail("cannot create window", design.name);
  kit.Register(this);

  switch (design.icon) {
    case forms::WindowIcon::Program:
      SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(kit.ProgramIconLarge()));
      SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(kit.ProgramIconSmall()));
      break;
    case forms::WindowIcon::Tray:
      SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(kit.TrayIcon()));
      SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(kit.TrayIcon()));
      break;
    case forms::WindowIcon::None:
      break;
  }

  CreateControls();

  UINT_PTR nextTimer = 1;
  for (const forms::TimerDesign& t : design.timers) {
    Win32Timer timer;
    timer.design = t;
    timer.id = nextTimer++;
    m_timers.push_back(timer);
  }
  for (Win32Timer& t : m_timers) {
    if (t.design.enabled) {
      t.enabled = true;
      Arm(t);
    }
  }
}

Win32Window::~Win32Window() {
  if (m_hwnd) DestroyWindow(m_hwnd);
  for (auto& c : m_controls) {
    c->surface.reset();
    if (c->font) DeleteObject(c->font);
    if (c->backBrush) DeleteObject(c->backBrush);
  }
  if (m_backBrush) DeleteObject(m_backBrush);
}

void Win32Window::CreateControls() {
  std::vector<const forms::ControlDesign*> order;
  for (const auto& c : m_design.controls) order.push_back(&c);
  // Creation order is the stacking order, which the dialog manager takes as the Tab order.
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    const int ka = a->tabIndex < 0 ? 1 << 30 : a->tabIndex;
    const int kb = b->tabIndex < 0 ? 1 << 30 : b->tabIndex;
    return ka < kb;
  });
  int nextId = kFirstControlId;
  for (const auto* d : order) {
    auto control = std::make_unique<Win32Control>();
    control->design = *d;
    control->id = nextId++;
    control->window = this;
    m_controls.push_back(std::move(control));
  }
  // Frame positions first: their children are placed relative to them.
  for (auto& c : m_controls) {
    if (c->design.container.empty()) continue;
    const Win32Control* frame = FindControl(c->design.container);
    if (!frame) Fail("no frame named", c->design.container);
    c->offsetX = TwipsToPixelPosition(frame->design.rect.left, Tpp());
    c->offsetY = TwipsToPixelPosition(frame->design.rect.top, TppY());
  }
  // Each run of option buttons in one container is a group; every other control starts a
  // group of its own, which ends the run before it.
  const Win32Control* previous = nullptr;
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::Frame || c->design.kind == forms::Kind::Line) continue;
    const bool option = c->design.kind == forms::Kind::OptionButton;
    const bool groupStart = !option || !previous ||
                            previous->design.kind != forms::Kind::OptionButton ||
                            previous->design.container != c->design.container;
    CreateControl(*c, groupStart);
    previous = c.get();
  }
  // Labels lie under the other controls, as the form designer draws them (a label may reach
  // under a text box beside it), and frames under everything: a control may lie over a
  // frame's edge (a check box serving as its title). Neither takes the focus.
  for (auto& c : m_controls) {
    if (c->design.kind != forms::Kind::Label) continue;
    SetWindowPos(c->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (auto& c : m_controls) {
    if (c->design.kind != forms::Kind::Frame) continue;
    CreateControl(*c, true);
    SetWindowPos(c->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::OptionButton) MoveTabStopToSelection(*c);
  }
  for (auto& c : m_controls) {
    if (c->design.kind == forms::Kind::CommandButton && c->design.isDefault) {
      SendMessageW(m_hwnd, DM_SETDEFID, c->id, 0);
      break;
    }
  }
}

void Win32Window::CreateControl(Win32Control& c, bool groupStart) {
  const forms::ControlDesign& d = c.design;
  const wchar_t* cls = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  const bool tab = d.tabIndex >= 0;
  switch (d.kind) {
    case forms::Kind::Label:
      style |= SS_NOTIFY;
      if (d.align == forms::Align::Center) {
        style |= SS_CENTER;
      } else if (d.align == forms::Align::Right) {
        style |= SS_RIGHT;
      } else {
        // A label's text breaks at its width rather than being cut off, as the designer shows
        // it; design fonts may be wider than the designer's.
        style |= SS_LEFT;
      }
      break;
    case forms::Kind::TextBox:
      cls = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | (tab ? WS_TABSTOP : 0);
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case forms::Kind::CommandButton:
      cls = L"BUTTON";
      style |= BS_PUSHBUTTON | (tab ? WS_TABSTOP : 0);
      break;
    case forms::Kind::OptionButton:
      // Checked by the window itself: a frame's options form one group even where the Tab
      // order interleaves them with other controls, which the automatic kind cannot follow.
      cls = L"BUTTON";
      style |= BS_RADIOBUTTON;
      break;
    case forms::Kind::CheckBox:
      cls = L"BUTTON";
      style |= BS_AUTOCHECKBOX | (tab ? WS_TABSTOP : 0);
      break;
    case forms::Kind::Frame:
      cls = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case forms::Kind::PictureBox:
      cls = kPictureClass;
      style |= tab ? WS_TABSTOP : 0;
      if (d.sunkenBorder) exStyle |= WS_EX_CLIENTEDGE;
      break;
    case forms::Kind::Line:
      return;
  }
  if (groupStart) style |= WS_GROUP;
  if (!d.enabled) style |= WS_DISABLED;

  int x = c.offsetX + TwipsToPixelPosition(d.rect.left, Tpp());
  int y = c.offsetY + TwipsToPixelPosition(d.rect.top, TppY());
  int w = TwipsToPixelSize(d.rect.width, Tpp());
  int h = TwipsToPixelSize(d.rect.height, TppY());
  const pixels::Image* picture = nullptr;
  if (d.kind == forms::Kind::PictureBox && d.picture != forms::Picture::None) {
    picture = d.picture == forms::Picture::ProgramIcon32 ? &pixels::ProgramIcon32()
                                                         : &pixels::CornerButton();
    RECT r{0, 0, picture->width, picture->height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    w = r.right - r.left;
    h = r.bottom - r.top;
  }
  c.hwnd = CreateWindowExW(exStyle, cls, Widen(d.text).c_str(), style, x, y, w, h, m_hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                           GetModuleHandleW(nullptr), &c);
  if (!c.hwnd) Fail("cannot create control", d.name);

  if (d.font) {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(d.font->points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    c.font =
        CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    static_cast<BYTE>(d.font->charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(d.font->face).c_str());
  }
  HFONT font = c.font ? c.font : static_cast<HFONT>(m_kit.DialogFont());
  SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (d.backColor && !d.transparent) c.backBrush = CreateSolidBrush(ToColorRef(*d.backColor));

  if (d.kind == forms::Kind::PictureBox) {
    if (!picture) {
      RECT inner{};
      GetClientRect(c.hwnd, &inner);
      const COLORREF back = d.backColor ? ToColorRef(*d.backColor) : GetSysColor(COLOR_BTNFACE);
      const COLORREF fore = d.foreColor ? ToColorRef(*d.foreColor) : GetSysColor(COLOR_BTNTEXT);
      c.surface = std::make_unique<PictureSurface>(c.hwnd, inner.right, inner.bottom, Tpp(), TppY(),
                                                   font, back, fore);
    }
  } else {
    SetWindowSubclass(c.hwnd, ControlSubclassProc, 0, reinterpret_cast<DWORD_PTR>(&c));
  }
  if ((d.kind == forms::Kind::CheckBox || d.kind == forms::Kind::OptionButton) && d.value) {
    SendMessageW(c.hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
}

Win32Control* Win32Window::FindControl(const std::string& name) const {
  for (const auto& c : m_controls) {
    if (c->design.name == name) return c.get();
  }
  return nullptr;
}

Win32Control& Win32Window::Control(const std::string& name) const {
  Win32Control* c = FindControl(name);
  if (!c) Fail("no control named", name);
  return *c;
}

Win32Control* Win32Window::FindControl(HWND hwnd) const {
  for (const auto& c : m_controls) {
    if (c->hwnd && c->hwnd == hwnd) return c.get();
  }
  return nullptr;
}

Win32Control* Win32Window::FindControlById(int id) const {
  for (const auto& c : m_controls) {
    if (c->hwnd && c->id == id) return c.get();
  }
  return nullptr;
}

HWND Win32Window::ControlHandle(const std::string& control) const {
  const Win32Control* c = FindControl(control);
  return c ? c->hwnd : nullptr;
}

Win32Timer* Win32Window::FindTimer(const std::string& name) {
  for (auto& t : m_timers) {
    if (t.design.name == name) return &t;
  }
  return nullptr;
}

int Win32Window::ArmedDelayMs(const std::string& timer) const {
  for (const auto& t : m_timers) {
    if (t.design.name == timer) return t.armedMs;
  }
  return 0;
}

HBRUSH Win32Window::BackBrush() const {
  return m_backBrush ? m_backBrush : GetSysColorBrush(COLOR_BTNFACE);
}

void Win32Window::Show() {
  if (!m_hwnd || m_design.neverShown) return;
  if (!IsWindowVisible(m_hwnd)) {
    if (m_design.startMinimized) {
      ShowWindow(m_hwnd, SW_SHOWMINNOACTIVE);
    } else if (m_sentToBottom) {
      // Showing must not undo the place at the bottom that the window was given while hidden.
      ShowWindow(m_hwnd, SW_SHOWNA);
      SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (!m_design.activateOnShow) {
      // Taking activation would close an open menu and the user's typing would land here.
      ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
      SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
      ShowWindow(m_hwnd, SW_SHOW);
      SetForegroundWindow(m_hwnd);
      if (HWND first = GetNextDlgTabItem(m_hwnd, nullptr, FALSE)) {
        SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
      }
    }
    UpdateWindow(m_hwnd);
  } else if (!IsIconic(m_hwnd)) {
    if (m_design.activateOnShow) {
      SetForegroundWindow(m_hwnd);
    } else {
      SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

void Win32Window::Destroy() {
  if (m_hwnd) DestroyWindow(m_hwnd);
}

void Win32Window::Detach() {
  for (auto& c : m_controls) c->hwnd = nullptr;
  m_kit.Unregister(this);
  m_hwnd = nullptr;
}

void Win32Window::SetCaption(const std::string& caption) {
  if (m_hwnd) SetWindowTextW(m_hwnd, Widen(caption).c_str());
}

std::string Win32Window::Caption() const { return m_hwnd ? Narrow(WindowText(m_hwnd)) : ""; }

RECT Win32Window::NormalRect() const {
  RECT r{};
  if (IsIconic(m_hwnd)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_hwnd, &placement);
    r = placement.rcNormalPosition;
    // The normal position of a minimized window is in work-area coordinates.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    OffsetRect(&r, work.left, work.top);
  } else {
    GetWindowRect(m_hwnd, &r);
  }
  return r;
}

void Win32Window::SetNormalRect(const RECT& rect) {
  if (IsIconic(m_hwnd)) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(m_hwnd, &placement);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    placement.rcNormalPosition = rect;
    OffsetRect(&placement.rcNormalPosition, -work.left, -work.top);
    placement.showCmd = SW_SHOWMINNOACTIVE;
    SetWindowPlacement(m_hwnd, &placement);
  } else {
    SetWindowPos(m_hwnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

forms::Rect Win32Window::OuterRect() const {
  if (!m_hwnd) return {};
  const RECT r = NormalRect();
  return {r.left * Tpp(), r.top * TppY(), (r.right - r.left) * Tpp(), (r.bottom - r.top) * TppY()};
}

void Win32Window::Move(int left, int top) {
  if (!m_hwnd) return;
  RECT r = NormalRect();
  OffsetRect(&r, TwipsToPixelPosition(left, Tpp()) - r.left,
             TwipsToPixelPosition(top, TppY()) - r.top);
  SetNormalRect(r);
}

void Win32Window::Resize(int width, int height) {
  if (!m_hwnd) return;
  RECT r = NormalRect();
  r.right = r.left + TwipsToPixelSize(width, Tpp());
  r.bottom = r.top + TwipsToPixelSize(height, TppY());
  SetNormalRect(r);
}

std::int32_t Win32Window::SendToBottom() {
  if (!m_hwnd) return 0;
  m_sentToBottom = true;
  // Without SWP_NOACTIVATE the call activates the window, and an active window is raised
  // again: after a pop-up menu, which made it the foreground window, it would stay on top.
  return SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void Win32Window::SetText(const std::string& control, const std::string& text) {
  Win32Control& c = Control(control);
  if (c.hwnd) SetWindowTextW(c.hwnd, Widen(text).c_str());
}

std::string Win32Window::Text(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd ? Narrow(WindowText(c.hwnd)) : c.design.text;
}

void Win32Window::SetValue(const std::string& control, bool value) {
  Win32Control& c = Control(control);
  if (!c.hwnd) return;
  if (c.design.kind != forms::Kind::CheckBox && c.design.kind != forms::Kind::OptionButton) {
    return;
  }
  if (value && c.design.kind == forms::Kind::OptionButton) ClearOtherOptions(c);
  SendMessageW(c.hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (c.design.kind == forms::Kind::OptionButton) MoveTabStopToSelection(c);
}

bool Win32Window::Value(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd && SendMessageW(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::ClearOtherOptions(const Win32Control& option) {
  for (auto& other : m_controls) {
    if (other.get() != &option && other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == option.design.container) {
      SendMessageW(other->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// Tab visits one option of a group, the selected one (the first when none is).
void Win32Window::MoveTabStopToSelection(const Win32Control& option) {
  std::vector<Win32Control*> group;
  for (auto& other : m_controls) {
    if (other->hwnd && other->design.kind == forms::Kind::OptionButton &&
        other->design.container == option.design.container) {
      group.push_back(other.get());
    }
  }
  if (group.empty()) return;
  Win32Control* stop = group.front();
  for (Win32Control* o : group) {
    if (SendMessageW(o->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) stop = o;
  }
  for (Win32Control* o : group) {
    LONG_PTR style = GetWindowLongPtrW(o->hwnd, GWL_STYLE);
    const bool wanted = o == stop && o->design.tabIndex >= 0;
    style = wanted ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(o->hwnd, GWL_STYLE, style);
  }
}

void Win32Window::SetEnabled(const std::string& control, bool enabled) {
  Win32Control& c = Control(control);
  c.design.enabled = enabled;
  if (c.hwnd) EnableWindow(c.hwnd, enabled ? TRUE : FALSE);
}

bool Win32Window::Enabled(const std::string& control) const {
  const Win32Control& c = Control(control);
  return c.hwnd ? IsWindowEnabled(c.hwnd) != FALSE : c.design.enabled;
}

forms::Rect Win32Window::ControlRect(const std::string& control) const {
  const Win32Control& c = Control(control);
  if (!c.hwnd) return c.design.rect;
  RECT r{};
  GetWindowRect(c.hwnd, &r);
  MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&r), 2);
  return {(r.left - c.offsetX) * Tpp(), (r.top - c.offsetY) * TppY(), (r.right - r.left) * Tpp(),
          (r.bottom - r.top) * TppY()};
}

forms::Surface& Win32Window::Drawing(const std::string& control) {
  Win32Control& c = Control(control);
  if (!c.surface) Fail("not a drawing surface:", control);
  return *c.surface;
}

void Win32Window::Arm(Win32Timer& t) {
  if (!m_hwnd) return;
  if (t.design.secondAligned) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    t.armedMs = SecondAlignedDelayMs(now.wMilliseconds);
  } else {
    t.armedMs = std::max(t.design.intervalMs, static_cast<int>(USER_TIMER_MINIMUM));
  }
  SetTimer(m_hwnd, t.id, static_cast<UINT>(t.armedMs), nullptr);
}

void Win32Window::SetTimerEnabled(const std::string& timer, bool enabled) {
  Win32Timer* t = FindTimer(timer);
  if (!t) Fail("no timer named", timer);
  if (t->enabled == enabled) return;
  t->enabled = enabled;
  if (enabled) {
    Arm(*t);
  } else if (m_hwnd) {
    KillTimer(m_hwnd, t->id);
  }
}

void Win32Window::OnTimer(UINT_PTR id) {
  Win32Timer* t = nullptr;
  for (auto& timer : m_timers) {
    if (timer.id == id) t = &timer;
  }
  if (!t) return;
  if (!t->enabled) {
    KillTimer(m_hwnd, id);
    return;
  }
  if (t->design.secondAligned) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const bool early = now.wMilliseconds >= kEarlyTickMs;
    t->armedMs = SecondAlignedDelayMs(now.wMilliseconds);
    SetTimer(m_hwnd, t->id, static_cast<UINT>(t->armedMs), nullptr);
    if (early) return;
  }
  m_events.Timer(t->design.name);
}

std::uint32_t Win32Window::Handle() const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_hwnd));
}

std::uint32_t Win32Window::IconHandle() const {
  void* icon = nullptr;
  switch (m_design.icon) {
    case forms::WindowIcon::Program:
      icon = m_kit.ProgramIconLarge();
      break;
    case forms::WindowIcon::Tray:
      icon = m_kit.TrayIcon();
      break;
    case forms::WindowIcon::None:
      break;
  }
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(icon));
}

void Win32Window::RequestClose(int origin) {
  // The handler may close (the window is then destroyed before this returns) or cancel.
  m_events.CloseRequested(origin);
}

bool Win32Window::ControlMouseDown(Win32Control& control, UINT msg, LPARAM lParam) {
  std::weak_ptr<bool> life = m_life;
  const std::string name = control.design.name;
  const HWND hwnd = control.hwnd;
  m_events.MouseDown(name, MouseButton(msg), static_cast<float>(GET_X_LPARAM(lParam) * Tpp()),
                     static_cast<float>(GET_Y_LPARAM(lParam) * TppY()));
  return !life.expired() && IsWindow(hwnd);
}

void Win32Window::OnCommand(int id, int code) {
  if (id == IDCANCEL) {
    // Esc, through the dialog manager: the cancel button, when there is one to press.
    for (auto& c : m_controls) {
      if (c->design.kind == forms::Kind::CommandButton && c->design.isCancel && c->hwnd) {
        if (IsWindowEnabled(c->hwnd)) m_events.Click(c->design.name);
        return;
      }
    }
    return;
  }
  Win32Control* c = FindControlById(id);
  if (!c) return;
  // A label's second click within the double-click time comes as STN_DBLCLK; it is a click
  // all the same (two quick clicks on ▲ move the target twice).
  if (c->design.kind == forms::Kind::Label && code == STN_DBLCLK) code = STN_CLICKED;
  if (code != BN_CLICKED) return;  // BN_CLICKED and STN_CLICKED are both 0
  switch (c->design.kind) {
    case forms::Kind::Label:
    case forms::Kind::CommandButton:
    case forms::Kind::CheckBox:
      m_events.Click(c->design.name);
      break;
    case forms::Kind::OptionButton:
      if (SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) != BST_CHECKED) {
        ClearOtherOptions(*c);
        SendMessageW(c->hwnd, BM_SETCHECK, BST_CHECKED, 0);
        MoveTabStopToSelection(*c);
        m_events.Click(c->design.name);
      }
      break;
    default:
      break;
  }
}

void Win32Window::PaintLines(HDC dc) {
  for (const auto& c : m_controls) {
    if (c->design.kind != forms::Kind::Line) continue;
    const forms::Rect& r = c->design.rect;  // x1, y1, x2, y2
    const int x1 = c->offsetX + TwipsToPixelPosition(r.left, Tpp());
    const int y1 = c->offsetY + TwipsToPixelPosition(r.top, TppY());
    const int x2 = c->offsetX + TwipsToPixelPosition(r.width, Tpp());
    const int y2 = c->offsetY + TwipsToPixelPosition(r.height, TppY());
    SetDCPenColor(dc, c->design.foreColor ? ToColorRef(*c->design.foreColor) : RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DC_PEN));
    // A wide line is drawn as parallel one-pixel lines, below or right of the designed one,
    // so that two lines of an etched separator lie side by side without overlapping.
    const bool horizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int i = 0; i < std::max(c->design.lineWidth, 1); ++i) {
      const int dx = horizontal ? 0 : i, dy = horizontal ? i : 0;
      MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
      LineTo(dc, x2 + dx, y2 + dy);
      SetPixelV(dc, x2 + dx, y2 + dy, GetDCPenColor(dc));  // LineTo leaves out the end point
    }
    SelectObject(dc, old);
  }
}

LRESULT Win32Window::FormMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == m_kit.TaskbarCreatedMessage() && msg != 0) {
    m_kit.RestoreTrayIcons(Handle());
    return 0;
  }
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(m_hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, BackBrush());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(m_hwnd, &ps);
      PaintLines(dc);
      EndPaint(m_hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // Themed controls draw the parent's background through this.
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r{};
      GetClientRect(m_hwnd, &r);
      FillRect(dc, &r, BackBrush());
      PaintLines(dc);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const Win32Control* c = FindControl(reinterpret_cast<HWND>(lParam));
      if (!c || c->design.kind == forms::Kind::TextBox) break;
      SetTextColor(
          dc, c->design.foreColor ? ToColorRef(*c->design.foreColor) : GetSysColor(COLOR_BTNTEXT));
      if (c->backBrush) {
        SetBkColor(dc, ToColorRef(*c->design.backColor));
        return reinterpret_cast<LRESULT>(c->backBrush);
      }
      // Transparent labels and every other control show the window's own back colour.
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc,
                 m_design.backColor ? ToColorRef(*m_design.backColor) : GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(BackBrush());
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SYSCOMMAND:
      // The close box, the control menu and Alt+F4 all arrive here before any WM_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        RequestClose(forms::kCloseUser);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Not preceded by SC_CLOSE: another program asks, as the task manager does.
      RequestClose(forms::kCloseTaskManager);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) m_kit.CloseForSessionEnd();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // Also the tray callback: message 519 is WM_MBUTTONDOWN, with the mouse message where
      // a real press has its x, so it reaches the handler as x = message x twips per pixel.
      m_events.MouseDown("", MouseButton(msg), static_cast<float>(GET_X_LPARAM(lParam) * Tpp()),
                         static_cast<float>(GET_Y_LPARAM(lParam) * TppY()));
      return 0;
    default:
      break;
  }
  return DefDlgProcW(m_hwnd, msg, wParam, lParam);
}

LRESULT Win32Window::PictureMessage(Win32Control& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = c.hwnd;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PAINTSTRUCT ps{};
      HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
      if (c.surface) {
        c.surface->Paint(dc);
      } else if (c.design.picture != forms::Picture::None) {
        DrawImage(dc, 0, 0,
                  c.design.picture == forms::Picture::ProgramIcon32 ? pixels::ProgramIcon32()
                                                                    : pixels::CornerButton());
      }
      if (msg == WM_PAINT) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!ControlMouseDown(c, msg, lParam)) return 0;
      SetCapture(hwnd);
      c.pressed = true;
      return 0;
    case WM_LBUTTONUP: {
      if (!c.pressed) return 0;
      c.pressed = false;
      ReleaseCapture();
      RECT r{};
      GetClientRect(hwnd, &r);
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&r, p)) m_events.Click(c.design.name);
      return 0;
    }
    case WM_CAPTURECHANGED:
      c.pressed = false;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      ControlMouseDown(c, msg, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Toolkit ------------------------------------------------------------------------------------

Win32Toolkit::Win32Toolkit() {
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof init;
  init.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&init);
  RegisterClasses();

  HDC screen = GetDC(nullptr);
  m_tppX = TwipsPerPixelForDpi(GetDeviceCaps(screen, LOGPIXELSX));
  m_tppY = TwipsPerPixelForDpi(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    m_dialogFont = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (!m_dialogFont) m_dialogFont = GetStockObject(DEFAULT_GUI_FONT);

  m_iconLarge = CreateIconFromImage(pixels::ProgramIcon32());
  m_iconSmall = CreateIconFromImage(pixels::ProgramIcon16());
  m_trayIcon = CreateIconFromImage(pixels::TrayIcon16());
  m_owner = CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
}

Win32Toolkit::~Win32Toolkit() {
  // Windows still open are destroyed by their owners' objects; what is left here is ours.
  while (!m_windows.empty()) DestroyWindow(m_windows.back()->Hwnd());
  if (m_owner) DestroyWindow(static_cast<HWND>(m_owner));
  for (void* icon : {m_iconLarge, m_iconSmall, m_trayIcon}) {
    if (icon) DestroyIcon(static_cast<HICON>(icon));
  }
  if (m_dialogFont && m_dialogFont != GetStockObject(DEFAULT_GUI_FONT)) {
    DeleteObject(static_cast<HGDIOBJ>(m_dialogFont));
  }
}

std::unique_ptr<forms::NativeWindow> Win32Toolkit::CreateWindow(const forms::WindowDesign& design,
                                                                forms::WindowEvents& events) {
  return std::make_unique<Win32Window>(*this, design, events);
}

void Win32Toolkit::Register(Win32Window* window) { m_windows.push_back(window); }

void Win32Toolkit::Unregister(Win32Window* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  // A window may go inside a sent message (the shell delivers the tray callback so), which
  // GetMessage handles without returning; the loops would not look at their end condition
  // until some posted message came. The posts of a destroyed window are gone with it, so
  // the wake-up goes to the thread.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

Win32Window* Win32Toolkit::Find(void* hwnd) const {
  for (Win32Window* w : m_windows) {
    if (w->Hwnd() == hwnd) return w;
  }
  return nullptr;
}

void Win32Toolkit::CloseForSessionEnd() {
  // A close handler may close other windows, or open one: walk a copy, and look each window
  // up again before asking it.
  std::vector<HWND> windows;
  for (Win32Window* w : m_windows) windows.push_back(w->Hwnd());
  for (HWND hwnd : windows) {
    Win32Window* w = Find(hwnd);
    if (!w || w->m_sessionCloseAsked) continue;
    w->m_sessionCloseAsked = true;
    w->RequestClose(forms::kCloseSession);
  }
}

bool Win32Toolkit::Pump(const std::function<bool()>& done) {
  MSG msg{};
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (got == -1) return false;
    Dispatch(&msg);
  }
  return true;
}

// The keyboard belongs to the dialog manager of the window the message is for: Tab, Enter,
// Esc, arrows within an option group and access keys.
void Win32Toolkit::Dispatch(void* message) {
  MSG& msg = *static_cast<MSG*>(message);
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && Find(root) && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Toolkit::ProcessPending() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(&msg);
  }
}

std::vector<void*> Win32Toolkit::DisableOthers(void* except) {
  std::vector<void*> disabled;
  for (Win32Window* w : m_windows) {
    if (w->Hwnd() != except && IsWindowEnabled(w->Hwnd())) {
      EnableWindow(w->Hwnd(), FALSE);
      disabled.push_back(w->Hwnd());
    }
  }
  return disabled;
}

void Win32Toolkit::Reenable(const std::vector<void*>& windows) {
  for (void* hwnd : windows) {
    if (Find(hwnd)) EnableWindow(static_cast<HWND>(hwnd), TRUE);
  }
}

void Win32Toolkit::RunModal(forms::NativeWindow& dialog, const std::function<bool()>& closed) {
  const std::vector<void*> disabled = DisableOthers(static_cast<Win32Window&>(dialog).Hwnd());
  Pump(closed);
  Reenable(disabled);
}

int Win32Toolkit::MessageBox(forms::NativeWindow* owner, const std::string& text,
                             const std::string& title, unsigned style) {
  HWND ownerHwnd = owner ? static_cast<Win32Window*>(owner)->Hwnd() : nullptr;
  // A minimized or hidden owner would hide its box with it.
  if (ownerHwnd && (!IsWindowVisible(ownerHwnd) || IsIconic(ownerHwnd))) ownerHwnd = nullptr;
  // The program's windows take no input meanwhile, while their timers go on inside the box's
  // own loop. The owner is left to the box: it disables it and enables it again before it
  // goes, so that activation returns there and not to another program.
  const std::vector<void*> disabled = DisableOthers(ownerHwnd);
  const int answer = MessageBoxW(ownerHwnd, Widen(text).c_str(), Widen(title).c_str(), style);
  Reenable(disabled);
  return answer;
}

namespace {

void AppendItems(HMENU menu, const forms::MenuItem& parent,
                 std::vector<const forms::MenuItem*>& commands) {
  for (const forms::MenuItem& item : parent.items) {
    if (item.caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.items.empty()) {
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

std::string Win32Toolkit::PopupMenu(forms::NativeWindow& owner, const forms::MenuItem& menu) {
  const HWND hwnd = static_cast<Win32Window&>(owner).Hwnd();
  if (!hwnd) return "";
  std::vector<const forms::MenuItem*> commands;
  HMENU popup = CreatePopupMenu();
  AppendItems(popup, menu, commands);
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(hwnd);
  const int chosen =
      static_cast<int>(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  DestroyMenu(popup);  // submenus go with it
  if (chosen <= 0 || chosen > static_cast<int>(commands.size())) return "";
  return commands[static_cast<std::size_t>(chosen) - 1]->name;
}

int Win32Toolkit::ScreenWidth() const { return GetSystemMetrics(SM_CXSCREEN) * m_tppX; }

int Win32Toolkit::ScreenHeight() const { return GetSystemMetrics(SM_CYSCREEN) * m_tppY; }

std::int32_t Win32Toolkit::ShellNotifyIcon(std::uint32_t message, const TrayIconRecord& record) {
  // Kept whatever the shell answers: an icon that no notification area took now is added
  // when one appears.
  auto same = [&record](const TrayIconRecord& r) {
    return r.hWnd == record.hWnd && r.uID == record.uID;
  };
  const auto kept = std::find_if(m_trayIcons.begin(), m_trayIcons.end(), same);
  if (message == NIM_ADD || message == NIM_MODIFY) {
    if (kept != m_trayIcons.end()) {
      *kept = record;
    } else if (message == NIM_ADD) {
      m_trayIcons.push_back(record);
    }
  } else if (message == NIM_DELETE && kept != m_trayIcons.end()) {
    m_trayIcons.erase(kept);
  }
  return CallShell(message, record);
}

std::int32_t Win32Toolkit::CallShell(std::uint32_t message, const TrayIconRecord& record) {
  if (m_trayObserver) m_trayObserver(message, record);
  // The record goes to the shell byte for byte; cbSize 88 tells it the layout.
  auto* data = reinterpret_cast<NOTIFYICONDATAA*>(const_cast<TrayIconRecord*>(&record));
  return Shell_NotifyIconA(message, data);
}

void Win32Toolkit::RestoreTrayIcons(std::uint32_t hwnd) {
  // The message reaches every top-level window; each brings back its own icons.
  for (const TrayIconRecord& record : m_trayIcons) {
    if (record.hWnd == hwnd) CallShell(NIM_ADD, record);
  }
}

int Win32Toolkit::Run() {
  if (!Pump([this] { return m_windows.empty(); })) {
    MSG msg{};
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    return static_cast<int>(msg.wParam);
  }
  return 0;
}

}  // namespace vaskor::win32
