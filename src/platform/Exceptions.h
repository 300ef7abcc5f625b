#pragma once
// The error types a handler can leave with; the application's default handler shows Message().

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A text that is not a number of the expected kind.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A system call that failed; the message carries the system's code and text.
class EOSError : public Exception {
 public:
  EOSError(const std::string& message, unsigned code) : Exception(message), ErrorCode(code) {}
  unsigned ErrorCode;
};

class EClipboardException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace platform
