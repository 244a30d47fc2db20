// The decisions log: stamped lines, the newest 64 KB kept.
#include "core/work_log.h"

#include <cstdio>

#include "core/settings.h"

namespace vaskor {

std::string KeptLog(const std::string& existing, const std::string& addition, std::size_t limit) {
  std::string text = existing + addition;
  if (text.size() <= limit) return text;
  // From the first whole line that leaves the rest within the limit.
  std::size_t from = text.size() - limit;
  if (from > 0 && text[from - 1] != '\n') {
    const std::size_t next = text.find('\n', from);
    from = next == std::string::npos ? text.size() : next + 1;
  }
  return text.substr(from);
}

std::string LogStamp(ClockValue t) {
  // Days to the civil date (proleptic Gregorian), as the schedule counts them.
  const ClockValue day = DayStart(t) / kDaySeconds;
  const ClockValue seconds = t - DayStart(t);
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld ",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

void WriteLog(const std::string& line) {
  // C's files: the Windows program's lean runtime has no room for the iostreams. Each line is
  // appended, so that the log as it stood survives a write cut short (the machine going off
  // is what it tells of) and a reader never finds it emptied; only when it has grown a quarter
  // past its size is it cut back to the newest lines, written aside and put in its place.
  const std::string path = AppDirectory() + kLogFileName;
  const std::string stamped = LogStamp(ClockNow()) + line + "\n";
  long size = 0;
  if (std::FILE* out = std::fopen(path.c_str(), "ab")) {
    std::fwrite(stamped.data(), 1, stamped.size(), out);
    // The end, as every C library tells it (one in append mode may tell the start until then).
    std::fflush(out);
    std::fseek(out, 0, SEEK_END);
    size = std::ftell(out);
    std::fclose(out);
  }
  if (size <= static_cast<long>(kLogKeptBytes + kLogKeptBytes / 4)) return;
  std::string existing;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) existing.append(buffer, n);
    std::fclose(in);
  }
  const std::string kept = KeptLog(existing, "", kLogKeptBytes);
  const std::string aside = path + ".new";
  std::FILE* out = std::fopen(aside.c_str(), "wb");
  if (out == nullptr) return;
  const bool written = std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
  if (std::fclose(out) != 0 || !written) {
    std::remove(aside.c_str());
    return;
  }
  // Windows' rename does not replace a file: the old one goes first.
  if (std::rename(aside.c_str(), path.c_str()) != 0) {
    std::remove(path.c_str());
    if (std::rename(aside.c_str(), path.c_str()) != 0) std::remove(aside.c_str());
  }
}

}  // namespace vaskor
