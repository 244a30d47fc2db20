// The tests' work services: a process list the test edits, waits that end when the test ends a
// process, refusals of the test's choosing, and counters the test sets.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/work.h"

namespace vaskor::headless {

class FakeWork : public platform::Work {
 public:
  // Installs itself as the process's work services for its lifetime.
  FakeWork() : m_previous(platform::InstalledWork()) { platform::InstallWork(this); }
  ~FakeWork() override { platform::InstallWork(m_previous); }
  FakeWork(const FakeWork&) = delete;
  FakeWork& operator=(const FakeWork&) = delete;

  std::vector<platform::ProcessEntry> running;
  platform::WorkReadings readings;
  std::map<std::uint32_t, platform::WatchRefusal> refusals;  // by process id
  int opened = 0;

  void Start(const platform::ProcessEntry& e) { running.push_back(e); }
  void End(std::uint32_t id) {
    std::erase_if(running, [&](const platform::ProcessEntry& e) { return e.key.id == id; });
  }

  bool listed = true;  // false: the list cannot be read
  std::optional<std::vector<platform::ProcessEntry>> Processes() override {
    if (!listed) return std::nullopt;
    return running;
  }
  platform::OpenedProcess Open(const platform::ProcessEntry& entry) override {
    platform::OpenedProcess result;
    if (auto r = refusals.find(entry.key.id); r != refusals.end()) {
      result.refusal = r->second;
      result.detail = "test";
      return result;
    }
    const bool listed = std::any_of(running.begin(), running.end(),
                                    [&](const auto& e) { return e.key == entry.key; });
    if (!listed) {
      result.refusal = platform::WatchRefusal::Gone;
      return result;
    }
    ++opened;
    result.process = std::make_unique<Wait>(*this, entry.key);
    return result;
  }
  platform::WorkReadings Read() override { return readings; }

 private:
  class Wait : public platform::WatchedProcess {
   public:
    Wait(FakeWork& work, platform::ProcessKey key) : m_work(work), m_key(key) {}
    bool Ended() override {
      return std::none_of(m_work.running.begin(), m_work.running.end(),
                          [&](const auto& e) { return e.key == m_key; });
    }

   private:
    FakeWork& m_work;
    platform::ProcessKey m_key;
  };

  platform::Work* m_previous;
};

}  // namespace vaskor::headless
