// The form lifetime (see form.h).
#include "platform/form.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vaskor::forms {

namespace {

// Keeps one native window per form and stands between the toolkit and the form's own handlers.
// Show, Load and ShowModal reach Create, which stores the window and then runs Form_Load;
// CloseRequested asks Form_QueryUnload and parks the object in m_closed. Whether m_window is null
// is the shared state that opening, closing and event forwarding test. Clicks and ticks pass
// through RunHandler to the rows that AddHandler has checked with HandlerFault.
const char* EventWord(HandlerEvent event) {
  return event == HandlerEvent::Click ? "click" : "timer";
}

// The kinds whose controls a backend reports clicks of (see WindowEvents::Click).
bool ReportsClicks(Kind kind) {
  switch (kind) {
    case Kind::Label:
    case Kind::CommandButton:
    case Kind::OptionButton:
    case Kind::CheckBox:
    case Kind::PictureBox:
      return true;
    case Kind::TextBox:
    case Kind::Frame:
    case Kind::Line:
      return false;
  }
  return false;
}

}  // namespace

std::string HandlerFault(const WindowDesign& design, const std::vector<HandlerName>& bound,
                         const HandlerName& row) {
  const std::string what = std::string(EventWord(row.event)) + " handler for " + row.name;
  // Rows clash on event and name together, so a timer and a control of the same name may each have
  // a handler.
  for (const HandlerName& earlier : bound) {
    if (earlier.event == row.event && earlier.name == row.name) return "a second " + what;
  }
  if (row.event == HandlerEvent::Timer) {
    for (const TimerDesign& timer : design.timers) {
      if (timer.name == row.name) return "";
    }
    return what + ": the window has no such timer";
  }
  for (const ControlDesign& control : design.controls) {
    if (control.name != row.name) continue;
    return ReportsClicks(control.kind) ? "" : what + ": the control reports no clicks";
  }
  return what + ": the window has no such control";
}

Form::Form(Toolkit& toolkit, const WindowDesign& design) : m_toolkit(toolkit), m_design(design) {}

Form::~Form() {
  // Form_QueryUnload is not asked here: the derived part is already gone, so its override could
  // not run.
  if (m_window) m_window->Destroy();
}

NativeWindow& Form::Window() {
  if (!m_window) {
    std::fprintf(stderr, "vaskor: window %s used while closed\n", m_design.name.c_str());
    std::abort();
  }
  return *m_window;
}

void Form::Create() {
  m_closed.reset();
  m_window = m_toolkit.CreateWindow(m_design, *this);
  // Runs after m_window is set, so the load handler can use Window(). It may also close the
  // window, which is why callers test m_window again after Create.
  Form_Load();
}

void Form::Load() {
  if (!m_window) Create();
}

void Form::Show() {
  if (!m_window) Create();
  if (m_window) m_window->Show();
}

bool Form::ShowModal() {
  if (m_window) {
    m_window->Show();
    return false;
  }
  Create();
  if (!m_window) return true;  // its load handler closed it
  m_window->Show();
  NativeWindow& dialog = *m_window;
  // The reference outlives the close, because CloseRequested moves the object to m_closed instead
  // of deleting it.
  m_toolkit.RunModal(dialog, [this] { return m_window == nullptr; });
  return true;
}

bool Form::Close(int origin) {
  if (!m_window) return true;
  return CloseRequested(origin);
}

bool Form::CloseRequested(int origin) {
  if (!m_window) return true;
  bool cancel = false;
  Form_QueryUnload(cancel, origin);
  // The handler may itself have closed the window through a nested call; that counts as closed
  // even if cancel was set.
  if (cancel || !m_window) return !m_window;
  m_window->Destroy();
  m_closed = std::move(m_window);
  return true;
}

std::vector<HandlerName> Form::Handlers() const {
  std::vector<HandlerName> names;
  for (const Bound& bound : m_handlers) names.push_back(bound.name);
  return names;
}

void Form::AddHandler(HandlerName name, std::function<void()> run) {
  const std::string fault = HandlerFault(m_design, Handlers(), name);
  if (!fault.empty()) {
    std::fprintf(stderr, "vaskor: window %s: %s\n", m_design.name.c_str(), fault.c_str());
    std::abort();
  }
  m_handlers.push_back({std::move(name), std::move(run)});
}

void Form::RunHandler(HandlerEvent event, const std::string& name) {
  // HandlerFault refuses a second row for the same event and name, so the first match is the one
  // match.
  for (const Bound& bound : m_handlers) {
    if (bound.name.event == event && bound.name.name == name) {
      bound.run();
      return;
    }
  }
}

void Form::OnClick(const std::string& control) { RunHandler(HandlerEvent::Click, control); }
void Form::OnTimer(const std::string& timer) { RunHandler(HandlerEvent::Timer, timer); }

void Form::Click(const std::string& control) {
  // Like the forwarders below, drops an event that comes before CreateWindow has returned or after
  // the close.
  if (m_window) OnClick(control);
}

void Form::MouseDown(const std::string& control, int button, float x, float y) {
  if (m_window) OnMouseDown(control, button, x, y);
}

void Form::Timer(const std::string& timer) {
  if (m_window) OnTimer(timer);
}

void Form::MenuChosen(const std::string& item) {
  if (m_window) OnMenuChosen(item);
}

void Form::Tray(const TrayEvent& event) {
  if (m_window) OnTrayEvent(event);
}

void Form::MenuOpening() {
  if (m_window) OnMenuOpening();
}

}  // namespace vaskor::forms
