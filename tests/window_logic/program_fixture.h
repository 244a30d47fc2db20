// The whole program over the headless backend: fake system services with a settings folder of
// the test's own, the headless toolkit, and the program's windows after Main.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/state.h"
#include "platform/headless/fake_system.h"
#include "platform/headless/headless.h"
#include "shell/MenuForm.h"
#include "shell/ProgramModule.h"

namespace vaskor::testing {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    static int serial = 0;
    m_dir = std::filesystem::temp_directory_path() /
            ("vaskor-windows-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(++serial));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    sys.SetExecutableDirectory(m_dir.string());
    sys.SetNow({2026, 12, 20, 12, 0, 0});
    InputAccepted = false;
    ApiResult = 0;
  }
  ~ProgramTest() override {
    program.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  void Start() {
    program = std::make_unique<Program>(kit);
    Main(*program);
  }

  // The settings file, as the user might have left it.
  void WriteIni(const std::string& content) {
    std::ofstream(m_dir / "VSK.INI", std::ios::binary) << content;
  }
  // A file of the settings folder.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ReadIni() const {
    std::ifstream in(m_dir / "VSK.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The shell's callback for a mouse message over the tray icon.
  void Tray(int mouseMessage) {
    kit.Get("MenuForm")
        .PressMouse("", forms::kMiddleButton,
                    static_cast<float>(mouseMessage * kit.TwipsPerPixelX()), 0);
  }
  // A right press on the tray icon and a choice from the main menu.
  void Menu(const std::string& item) {
    kit.Choose(item);
    Tray(kTrayRightDown);
  }

  // One second passes: the clock moves, then every once-a-second timer ticks.
  void Second(int count = 1) {
    for (int i = 0; i < count; ++i) {
      sys.Advance(1);
      kit.FireTimers(1000);
    }
  }
  // Local time of today, as a clock value.
  ClockValue Today(int h, int m, int s = 0) const {
    return DayStart(ClockNow()) + h * 3600 + m * 60 + s;
  }

  // The countdown's target, and whether it stopped.
  ClockValue Target() const { return program->countdown.Target(); }
  bool Stopped() const { return program->countdown.Stopped(); }

  headless::HeadlessWindow& W(const std::string& name) { return kit.Get(name); }
  bool Open(const std::string& name) { return kit.IsOpen(name); }
  std::vector<std::uint32_t> ExitFlags() const {
    std::vector<std::uint32_t> flags;
    for (const auto& c : sys.exitCalls) flags.push_back(c.flags);
    return flags;
  }

  headless::FakeSystem sys;
  headless::HeadlessToolkit kit;
  std::unique_ptr<Program> program;

 private:
  std::filesystem::path m_dir;
};

}  // namespace vaskor::testing
