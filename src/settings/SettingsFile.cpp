#include "settings/SettingsFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Application.h"
#include "platform/Toolkit.h"

namespace {

// Up to `count` lines from the start of the file. A missing or unreadable file, or a read
// error, simply ends the reading there.
std::vector<std::string> ReadLines(const std::filesystem::path& path, int count) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::istreambuf_iterator<char> it(in), end;
  while (static_cast<int>(lines.size()) < count && it != end && *it != '\x1A') {
    std::string& line = lines.emplace_back();
    while (it != end && *it != '\r' && *it != '\x1A') line += *it++;
    if (it != end && *it == '\r' && ++it != end && *it == '\n') ++it;
  }
  return lines;
}

}  // namespace

std::filesystem::path SettingsPathFor(const std::filesystem::path& exePath) {
  return std::filesystem::path(exePath).replace_extension(".ini");
}

std::string ReadSettingLine(const std::filesystem::path& path, int n) {
  const std::vector<std::string> lines = ReadLines(path, n);
  return n >= 1 && lines.size() == static_cast<std::size_t>(n) ? lines.back() : std::string();
}

void WriteSettingLine(platform::TApplication& app, const std::string& value, const std::filesystem::path& path, int n) {
  if (n > kSettingLines) {
    app.ShowMessage(" max_parametre = " + std::to_string(kSettingLines) + "\n" +
                    " augmenter ce nombre dans le source...");
    return;
  }
  if (n < 1) return;
  std::vector<std::string> lines = ReadLines(path, kSettingLines);
  lines.resize(kSettingLines);
  lines[static_cast<std::size_t>(n - 1)] = value;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  // A failed save leaves the old file whole, and is not reported.
  app.GetToolkit().SaveFileAtomically(path, bytes);
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
