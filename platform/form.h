// The form lifetime, written once for every window: created when first shown (its load
// handler runs then, and only then), a show of an open window creates nothing, a close of a
// window that is not open does nothing, a modal show returns after the window has closed.
// Every close, from any origin, goes through the window's close handler, which may cancel it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.h"

namespace vaskor::forms {

// One row of a window's handler table: a control or timer by its design name, and the handler
// that its event runs.
template <class F>
struct Handler {
  std::string_view name;
  void (F::*run)();
};

// The events a handler table answers.
enum class HandlerEvent { Click, Timer };

// A bound row as the table check sees it.
struct HandlerName {
  HandlerEvent event;
  std::string name;
};

// Why the row cannot belong to the design, given the rows bound before it: no control or timer
// of that name, a control whose kind reports no click, a second row for the same event. ""
// when it can.
std::string HandlerFault(const WindowDesign& design, const std::vector<HandlerName>& bound,
                         const HandlerName& row);

class Form : private WindowEvents {
 public:
  Form(Toolkit& toolkit, const WindowDesign& design);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the window if it is not open, without showing it.
  void Load();
  void Show();  // modeless
  // Runs the window as a modal dialog and returns true when it has closed. A window that is
  // open already is only brought to the front, and false says that this call ran nothing: only
  // the caller whose show ran the dialog may read its outcome.
  bool ShowModal();
  // A close from code (origin 1) unless told otherwise; nothing when the window is not open.
  // Returns whether the window is closed afterwards.
  bool Close(int origin = kCloseCode);
  bool IsOpen() const { return m_window != nullptr; }

  // A message box owned by this window while it is open.
  int MsgBox(const std::string& text, const std::string& title, unsigned style) {
    return m_toolkit.MessageBox(m_window.get(), text, title, style);
  }

  const WindowDesign& Design() const { return m_design; }
  // The rows of the window's handler tables, in the order they were bound.
  std::vector<HandlerName> Handlers() const;
  // Only while open.
  NativeWindow& Window();

 protected:
  Toolkit& Kit() { return m_toolkit; }

  // The window's handlers; each window overrides those it has.
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(bool& cancel, int origin) {
    (void)cancel;
    (void)origin;
  }
  // A click and a tick run the handler that the window's tables name for them, if any.
  virtual void OnClick(const std::string& control);
  virtual void OnMouseDown(const std::string& control, int button, float x, float y) {
    (void)control, (void)button, (void)x, (void)y;
  }
  virtual void OnTimer(const std::string& timer);
  virtual void OnMenuChosen(const std::string& item) { (void)item; }
  virtual void OnMenuOpening() {}
  virtual void OnTrayEvent(const TrayEvent& event) { (void)event; }

  // The window's handler tables, bound in its constructor. A row that names what the design
  // does not have ends the program there, with the reason: it would never run, and nothing else
  // would tell.
  template <class F, std::size_t N>
  void HandleClicks(const Handler<F> (&table)[N]) {
    Bind(HandlerEvent::Click, table);
  }
  template <class F, std::size_t N>
  void HandleTimers(const Handler<F> (&table)[N]) {
    Bind(HandlerEvent::Timer, table);
  }

  // Shorthands over the open window.
  std::string Text(const std::string& control) { return Window().Text(control); }
  void SetText(const std::string& control, const std::string& text) {
    Window().SetText(control, text);
  }

 private:
  bool CloseRequested(int origin) override;
  void Click(const std::string& control) override;
  void MouseDown(const std::string& control, int button, float x, float y) override;
  void Timer(const std::string& timer) override;
  void MenuChosen(const std::string& item) override;
  void MenuOpening() override;
  void Tray(const TrayEvent& event) override;
  void Create();
  template <class F, std::size_t N>
  void Bind(HandlerEvent event, const Handler<F> (&table)[N]) {
    for (const Handler<F>& row : table) {
      AddHandler({event, std::string(row.name)},
                 [this, run = row.run] { (static_cast<F&>(*this).*run)(); });
    }
  }
  void AddHandler(HandlerName name, std::function<void()> run);
  void RunHandler(HandlerEvent event, const std::string& name);

  struct Bound {
    HandlerName name;
    std::function<void()> run;
  };

  Toolkit& m_toolkit;
  const WindowDesign& m_design;
  std::unique_ptr<NativeWindow> m_window;
  // A closed window's object waits here until the next opening: the close may have come from
  // inside one of its own events.
  std::unique_ptr<NativeWindow> m_closed;
  std::vector<Bound> m_handlers;
};

}  // namespace vaskor::forms
