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

using platform::PowerRequest;
inline constexpr PowerRequest kOrdinary = PowerRequest::Shutdown;
inline constexpr PowerRequest kForced = PowerRequest::ForcedShutdown;
inline constexpr PowerRequest kRestart = PowerRequest::Restart;
inline constexpr forms::TrayEvent kTrayLeftDown{forms::TrayButton::Left, forms::TrayAction::Press};
inline constexpr forms::TrayEvent kTrayRightDown{forms::TrayButton::Right,
                                                 forms::TrayAction::Press};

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
  // The settings file's place, where a test may put a folder instead.
  std::filesystem::path IniPath() const { return m_dir / "VSK.INI"; }
  std::string ReadIni() const {
    std::ifstream in(m_dir / "VSK.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The user acts on the tray icon.
  void Tray(const forms::TrayEvent& event) { kit.Get("MenuForm").Tray(event); }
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
  // The shutdowns and restarts asked for, in order.
  std::vector<PowerRequest> Requests() const {
    std::vector<PowerRequest> requests;
    for (const auto& c : sys.exitCalls) requests.push_back(c.request);
    return requests;
  }

  headless::FakeSystem sys;
  headless::HeadlessToolkit kit;
  std::unique_ptr<Program> program;

 private:
  std::filesystem::path m_dir;
};

}  // namespace vaskor::testing
