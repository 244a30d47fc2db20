// The headless list box: its lines and its selection, and the user choosing lines.
#include <algorithm>

#include "platform/headless/headless.h"

namespace vaskor::headless {

// Does nothing on a closed window or a disabled control. Otherwise the selection is stored before
// Click is raised, so a handler that reads Selection already sees the new lines.
void HeadlessWindow::SelectLines(const std::string& control, const std::vector<int>& lines) {
  ControlState& c = Control(control);
  if (!m_alive || !c.enabled) return;
  SetSelection(control, lines);
  m_events.Click(control);
}

void HeadlessWindow::SetItems(const std::string& control, const std::vector<std::string>& items) {
  ControlState& c = Control(control);
  // Equal items leave the selection alone; a real change clears it, since its indexes referred to
  // the old lines.
  if (c.items == items) return;
  c.items = items;
  c.selected.clear();
}

std::vector<std::string> HeadlessWindow::Items(const std::string& control) const {
  return Control(control).items;
}

// Raises no event. With three items, {2, 0, 2, 5, -1} is kept as {0, 2}: in range, sorted, without
// duplicates.
void HeadlessWindow::SetSelection(const std::string& control, const std::vector<int>& selected) {
  ControlState& c = Control(control);
  c.selected.clear();
  for (int i : selected) {
    if (i >= 0 && i < static_cast<int>(c.items.size())) c.selected.push_back(i);
  }
  std::sort(c.selected.begin(), c.selected.end());
  c.selected.erase(std::unique(c.selected.begin(), c.selected.end()), c.selected.end());
}

std::vector<int> HeadlessWindow::Selection(const std::string& control) const {
  return Control(control).selected;
}

}  // namespace vaskor::headless
