// Whole-file reading for the INI engine, through the standard library on every system.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ini/file_replace.h"

namespace vaskor::ini {

FileRead ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  // The path is UTF-8; on Windows a narrow path would be taken as the ANSI code page.
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  std::error_code ec;
  const auto status = std::filesystem::status(p, ec);
  if (status.type() == std::filesystem::file_type::not_found) return FileRead::kMissing;
  if (ec || status.type() != std::filesystem::file_type::regular) return FileRead::kFailed;
  std::ifstream in(p, std::ios::binary);
  if (!in) return FileRead::kFailed;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    content.clear();
    return FileRead::kFailed;
  }
  return FileRead::kOk;
}

}  // namespace vaskor::ini
