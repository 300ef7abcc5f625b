#pragma once
// A property of the program that a fuzz input broke: say which, with the values involved, and
// abort, so that libFuzzer keeps the input as a crash case.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* condition, const std::string& detail, const char* file, int line) {
  std::fprintf(stderr, "\n%s:%d: property broken: %s\n  %s\n", file, line, condition, detail.c_str());
  std::abort();
}

// A text as a C string literal, so that control bytes and broken UTF-8 show in the report.
inline std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out + "\"";
}

}  // namespace fuzz

// The detail is only built when the property fails.
#define FUZZ_CHECK(condition, detail)                                    \
  do {                                                                   \
    if (!(condition)) ::fuzz::Fail(#condition, (detail), __FILE__, __LINE__); \
  } while (0)
