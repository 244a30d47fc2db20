// The form lifetime (see form.h).
#include "platform/form.h"

#include <cstdio>
#include <cstdlib>

namespace vaskor::forms {

Form::Form(Toolkit& toolkit, const WindowDesign& design) : m_toolkit(toolkit), m_design(design) {}

Form::~Form() {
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
  if (cancel || !m_window) return !m_window;
  m_window->Destroy();
  m_closed = std::move(m_window);
  return true;
}

void Form::Click(const std::string& control) {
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

void Form::MenuOpening() {
  if (m_window) OnMenuOpening();
}

}  // namespace vaskor::forms
