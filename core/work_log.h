// The decisions log, vaskor.log beside the settings file: what a watch was armed with, each
// quiet time broken and by what, the program ends it saw, 確認 shown, cancelled or extended,
// the requests and their answers. A user who asks why it did or did not shut down reads it
// there. Only the newest 64 KB are kept, in whole lines.
#pragma once

#include <cstddef>
#include <string>

#include "core/schedule.h"

namespace vaskor {

inline constexpr std::size_t kLogKeptBytes = 64 * 1024;
inline constexpr const char* kLogFileName = "vaskor.log";

// The log's text after addition, kept to the newest whole lines within limit bytes.
std::string KeptLog(const std::string& existing, const std::string& addition, std::size_t limit);
// "2027-01-03 15:52:02 " of a clock value.
std::string LogStamp(ClockValue t);
// Adds a line, stamped with the clock now. The log is the program's own account: a file it
// cannot write costs the account, never the countdown, and is not told.
void WriteLog(const std::string& line);

}  // namespace vaskor
