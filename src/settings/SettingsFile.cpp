#include "settings/SettingsFile.h"

#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "platform/Toolkit.h"

namespace {

// Up to `count` lines from the start of the file, which ends at its first 0x1A.
std::vector<std::string> ReadLines(platform::TApplication& app, const std::string& path, int count) {
  const std::string bytes = app.GetToolkit().ReadFileBytes(path);
  std::string_view rest(bytes.data(), std::min(bytes.find('\x1A'), bytes.size()));
  std::vector<std::string> lines;
  while (static_cast<int>(lines.size()) < count && !rest.empty()) {
    const std::size_t end = std::min(rest.find('\r'), rest.size());
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
    // One LF right after the CR belongs to the line end; any other LF is text.
    if (!rest.empty()) rest.remove_prefix(rest.starts_with("\r\n") ? 2 : 1);
  }
  return lines;
}

}  // namespace

std::string SettingsPathFor(const std::string& exePath) {
  const std::size_t name = exePath.find_last_of("\\/") + 1;  // 0 when there is no folder
  const std::size_t dot = exePath.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > name;
  return (hasExtension ? exePath.substr(0, dot) : exePath) + ".ini";
}

std::string ReadSettingLine(platform::TApplication& app, const std::string& path, int n) {
  const std::vector<std::string> lines = ReadLines(app, path, n);
  return n >= 1 && lines.size() == static_cast<std::size_t>(n) ? lines.back() : std::string();
}

void WriteSettingLine(platform::TApplication& app, const std::string& value, const std::string& path, int n) {
  if (n > kSettingLines) {
    app.ShowMessage(" max_parametre = " + std::to_string(kSettingLines) + "\n" +
                    " augmenter ce nombre dans le source...");
    return;
  }
  if (n < 1) return;
  std::vector<std::string> lines = ReadLines(app, path, kSettingLines);
  lines.resize(kSettingLines);
  // A CR or 0x1A in the value (a text pasted into the delay field) would end the line or the
  // whole file there, and the next read would lose the lines after it: the value is kept up to
  // that byte, which is all a read of the line gives back anyway.
  lines[static_cast<std::size_t>(n - 1)] = value.substr(0, value.find_first_of("\r\x1A"));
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
