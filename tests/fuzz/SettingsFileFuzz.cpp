// The settings file on any bytes: lines 1 to 22 read as the line rules say, and a write of one
// line leaves exactly 20 lines ended by CR LF, the others carried over byte for byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/Check.h"
#include "fuzz/Input.h"
#include "fuzz/Models.h"
#include "platform/Application.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/SettingsFile.h"

namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The input: the line to write (its top bit: no file at all), the value's length and bytes, and
// the rest as the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::headless::HeadlessDesktop desktop;
  static platform::TApplication app{desktop};
  const std::filesystem::path path = desktop.Folder() / "tambrel.ini";

  fuzz::Input input(data, size);
  const std::uint8_t head = input.Byte();
  const bool noFile = (head & 0x80) != 0;
  const int n = 1 + (head & 0x7F) % 21;
  std::string value = input.Bytes(input.Byte());
  // The program's values are single lines; a CR or 0x1A in one would be a line end or the end
  // of the file by design.
  std::erase_if(value, [](char c) { return c == '\r' || c == '\x1A'; });
  const std::string bytes = input.Rest();

  std::filesystem::remove(path);
  if (!noFile) std::ofstream(path, std::ios::binary) << bytes;
  const std::vector<std::string> lines = fuzz::ExpectedLines(noFile ? std::string() : bytes);
  const auto expectedLine = [&lines](int line) {
    return static_cast<std::size_t>(line) <= lines.size() ? lines[line - 1] : std::string();
  };

  for (int line = 1; line <= 22; ++line) {
    const std::string read = ReadSettingLine(app, path.string(), line);
    FUZZ_CHECK(read == expectedLine(line),
               "line " + std::to_string(line) + " read " + fuzz::Quote(read) + ", expected " + fuzz::Quote(expectedLine(line)));
  }

  const std::size_t boxes = desktop.MessageBoxes().size();
  WriteSettingLine(app, value, path.string(), n);
  const std::string written = std::filesystem::exists(path) ? FileBytes(path) : "<no file>";
  if (n > kSettingLines) {
    FUZZ_CHECK(desktop.MessageBoxes().size() == boxes + 1, "no message for line " + std::to_string(n));
    FUZZ_CHECK(written == (noFile ? "<no file>" : bytes), "line " + std::to_string(n) + " changed the file");
  } else {
    std::string expected;
    for (int line = 1; line <= kSettingLines; ++line) expected += (line == n ? value : expectedLine(line)) + "\r\n";
    FUZZ_CHECK(written == expected, "writing line " + std::to_string(n) + " gave " + fuzz::Quote(written) +
                                        ", expected " + fuzz::Quote(expected));
  }
  FUZZ_CHECK(!std::filesystem::exists(path.string() + ".tmp"), "a temporary file was left");
  return 0;
}
