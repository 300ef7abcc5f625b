#pragma once
// The settings file: 20 lines of bytes beside the program, addressed by line number.

#include <string>
#include <string_view>

namespace platform {
class TApplication;
}

inline constexpr int kSettingLines = 20;

// The program's own file with its extension replaced by ".ini" (or given one).
std::string SettingsPathFor(const std::string& exePath);

// Line n (from 1) of the file, or empty when the file is missing, unreadable or ends before it.
// A line ends at CR, and one LF right after the CR belongs to that end; any other LF is text.
// A byte 0x1A ends the file.
std::string ReadSettingLine(platform::TApplication& app, const std::string& path, int n);

// Replaces line n and leaves exactly 20 lines, each ended by CR LF: the file's first 20 lines
// are carried over byte for byte, later ones dropped. A line number above 20 is reported in a
// message box and nothing is written; below 1 nothing happens. Input and output errors are
// silent, and a failed write leaves the old file whole.
void WriteSettingLine(platform::TApplication& app, const std::string& value, const std::string& path, int n);

// True when the text is non-empty and made only of the digits "0" to "9".
bool IsAllDigits(std::string_view text);
