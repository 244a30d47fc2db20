// The tests' system services (see fake_system.h).
#include "platform/headless/fake_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ini/ini_file.h"

namespace vaskor::headless {
namespace {

using Seconds = std::chrono::sys_seconds;

// Reads the local fields as if they were UTC, so second arithmetic has no time zone or
// daylight-saving shift.
Seconds ToSeconds(const platform::LocalTime& t) {
  using namespace std::chrono;
  const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                      day{static_cast<unsigned>(t.day)}};
  return date + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

platform::LocalTime FromSeconds(Seconds s) {
  using namespace std::chrono;
  // floor rather than a truncating cast: before 1970 the count is negative, and rounding toward
  // zero would leave a negative time of day.
  const sys_days date = floor<days>(s);
  const year_month_day ymd{date};
  const hh_mm_ss<seconds> time{s - date};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(unsigned(ymd.month())),
          static_cast<int>(unsigned(ymd.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

}  // namespace

FakeSystem::FakeSystem() : m_previous(platform::InstalledSystem()) {
  // Installed over another one, the previous one comes back afterwards.
  platform::InstallSystem(this);
}

// Fakes that overlap must be destroyed in reverse order of construction, or a destroyed one is
// installed again.
FakeSystem::~FakeSystem() { platform::InstallSystem(m_previous); }

// Goes through seconds so that fields carry: 45 s after 2026-12-31 23:59:30 gives 2027-01-01
// 00:00:15.
void FakeSystem::Advance(int seconds) {
  m_now = FromSeconds(ToSeconds(m_now) + std::chrono::seconds{seconds});
  // Widened before multiplying: 30 days are 2,592,000 s, whose milliseconds overflow a 32-bit int.
  m_monotonicMs += static_cast<std::int64_t>(seconds) * 1000;
  m_elapsedMs += static_cast<std::int64_t>(seconds) * 1000;
}

void FakeSystem::Sleep(int seconds) {
  m_now = FromSeconds(ToSeconds(m_now) + std::chrono::seconds{seconds});
  // The gap between the elapsed and monotonic clocks is the time slept: 3,600,000 ms at the start,
  // 3,660,000 after Sleep(60).
  m_elapsedMs += static_cast<std::int64_t>(seconds) * 1000;
}

void FakeSystem::JumpWall(int seconds) {
  m_now = FromSeconds(ToSeconds(m_now) + std::chrono::seconds{seconds});
}

platform::FileReadCheck FakeSystem::CheckReadable(const std::string& path) {
  ++readChecks;
  // Through u8string the bytes are taken as UTF-8 on every platform, not in the system's code
  // page.
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  // Tested before ec, which may also be set for a missing path and would turn Absent into Denied.
  if (status.type() == std::filesystem::file_type::not_found) {
    return {platform::FileReadKind::Absent, {}};
  }
  // Tested before opening, since some systems let a directory be opened for reading.
  if (status.type() == std::filesystem::file_type::directory) {
    return {platform::FileReadKind::Folder, {}};
  }
  if (ec || !std::ifstream(p, std::ios::binary)) return {platform::FileReadKind::Denied, {}};
  return {platform::FileReadKind::Readable, {}};
}

std::string FakeSystem::GetProfileString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue, std::size_t bufferSize,
                                         const std::string& path) {
  return ini::GetProfileString(section, key, defaultValue, bufferSize, path);
}

// Call exactly once per write or key removal, as both share the countdowns. FailWrite(3) passes
// two calls, fails the third and passes the fourth; FailWritesFrom(2) passes one and fails the
// rest until it is called again.
bool FakeSystem::NextWriteFails() {
  const bool once = m_failingWrite > 0 && --m_failingWrite == 0;
  if (m_failingFrom > 0 && --m_failingFrom == 0) m_failingAll = true;
  return once || m_failingAll;
}

std::int32_t FakeSystem::WriteProfileString(const std::string& section, const std::string& key,
                                            const std::string& value, const std::string& path) {
  const bool fails = NextWriteFails();
  const std::int32_t result = fails ? 0 : ini::WriteProfileString(section, key, value, path);
  // Failed writes are recorded too, with result 0.
  profileWrites.push_back({section, key, value, result});
  return result;
}

std::int32_t FakeSystem::DeleteProfileString(const std::string& section, const std::string& key,
                                             const std::string& path) {
  // Recorded before the outcome is known, so the list holds attempts, not successes.
  profileDeletes.push_back(section + "/" + key);
  if (NextWriteFails()) return 0;
  return ini::DeleteProfileString(section, key, path);
}

std::int32_t FakeSystem::RequestPower(platform::PowerRequest request,
                                      const platform::ExitRefusalHandler& refused) {
  // Branches off first: a sleep is neither held back by a waiting exit nor counted against
  // AcceptExits.
  if (request == platform::PowerRequest::Sleep || request == platform::PowerRequest::Hibernate) {
    return Suspend(request == platform::PowerRequest::Hibernate ? platform::SleepKind::Hibernate
                                                                : platform::SleepKind::Sleep,
                   refused);
  }
  // A held-back request uses up none of the AcceptExits count.
  if (!m_pending.empty()) {
    exitCalls.push_back({request, false});
    if (refused) refused({platform::ExitRefusalKind::Pending, "", true});
    return 0;
  }
  exitCalls.push_back({request, true});
  if (m_acceptsLeft > 0) {
    --m_acceptsLeft;
    return 1;
  }
  if (!m_refusal) return 1;
  // Returns 1 although a refusal will follow. After AcceptExits(1) and RefuseExits(r, true), the
  // first request is taken, the second returns 1 and waits, the third returns 0 with Pending.
  if (m_answersLater) {
    m_pending.push_back(refused);
    return 1;
  }
  if (refused) refused(*m_refusal);
  return 0;
}

std::int32_t FakeSystem::Suspend(platform::SleepKind kind,
                                 const platform::ExitRefusalHandler& refused) {
  // Captures the awake state at the moment of the request; later KeepAwake calls don't alter the
  // record.
  sleepCalls.push_back({kind, keptAwake()});
  if (!m_sleepRefusal) return 1;
  if (refused) refused(*m_sleepRefusal);
  return 0;
}

int FakeSystem::AnswerExits() {
  std::vector<platform::ExitRefusalHandler> waiting;
  // Emptied before any handler runs, so a handler may request an exit again: it is not seen as
  // pending, and it waits for the next AnswerExits.
  waiting.swap(m_pending);
  for (const auto& refused : waiting) {
    // Uses the refusal set now, not the one at request time; if it was cleared meanwhile, the
    // handlers are dropped uncalled but still counted.
    if (refused && m_refusal) refused(*m_refusal);
  }
  return static_cast<int>(waiting.size());
}


void FakeSystem::ShellExecute(const std::string& operation, const std::string& file,
                              const std::string& parameters, const std::string& directory,
                              int show) {
  shellCalls.push_back({operation, file, parameters, directory, show});
}

bool FakeSystem::StartProgram(const std::string& path, int show) {
  startCalls.push_back({path, show});
  // An empty path fails whatever SetStartResult said, yet the call is recorded.
  return m_startResult && !path.empty();
}

platform::FileInfo FakeSystem::QueryFile(const std::string& path) {
  // Matches the exact string given to SetFile, without normalizing the path; find adds no entry
  // for an unknown one.
  auto it = m_files.find(path);
  return it == m_files.end() ? platform::FileInfo{} : it->second;
}

}  // namespace vaskor::headless
