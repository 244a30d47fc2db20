// The command line's two ends: the running copy carrying out a command it was handed (through
// the same roads as the menu's), and the command line itself, which hands its words to the
// running copy, starting one first for a plan when none runs.
#pragma once

#include <string>
#include <vector>

#include "core/command_line.h"
#include "platform/system.h"
#include "program/Program.h"

namespace vaskor {

// The running copy's answer to the words (read again here, on its own clock). A scheduled plan
// takes the presets' road (MenuForm::Plan) with the confirmation that follows; "now" the
// immediate items' (run once the answer is on its way); cancel stops the countdown without the
// stop question; snooze puts the plan off.
platform::CommandAnswer CarryOut(Program& program, const std::vector<std::string>& words);

// What status answers now: the plan armed (status 0), or nothing planned (1).
platform::CommandAnswer PlanStatus(Program& program);

// Serves the commands of the session and tells the plan's changes, from Main on.
void ServeCommands(Program& program);

// What the command line prints and ends with.
struct CommandLineResult {
  int status = 0;
  std::string out;  // for stdout, each line ending in a line feed
  std::string err;  // for stderr
};
// The whole command line but a plain start: the words read (bad input: one line, status 2,
// nothing sent), the questions answered here, any other command handed to the running copy.
CommandLineResult RunCommandLine(const std::vector<std::string>& words, ProcessQuery processes);

}  // namespace vaskor
