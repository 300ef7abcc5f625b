// StrToInt and StrToFloat against their grammars, with either decimal separator: a text the
// grammar accepts gives its value (the nearest double, to the bit), any other raises EConvertError
// naming the whole text.

#include <bit>
#include <cstdint>
#include <string>

#include "fuzz/Check.h"
#include "fuzz/Input.h"
#include "fuzz/Models.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

void CheckInteger(const std::string& text) {
  const auto expected = fuzz::ExpectedInt(text);
  try {
    const std::int32_t value = platform::StrToInt(text);
    FUZZ_CHECK(expected && value == *expected,
               fuzz::Quote(text) + " gave " + std::to_string(value) +
                   (expected ? ", expected " + std::to_string(*expected) : ", expected an error"));
  } catch (const platform::EConvertError& error) {
    FUZZ_CHECK(!expected, fuzz::Quote(text) + " raised, expected " + std::to_string(*expected));
    FUZZ_CHECK(error.Message() == fuzz::NotAnInteger(text), "message " + fuzz::Quote(error.Message()));
  }
}

void CheckFloat(const std::string& text, const std::string& separator) {
  const auto expected = fuzz::ExpectedFloat(text, separator);
  const std::string context = fuzz::Quote(text) + " with separator " + fuzz::Quote(separator);
  try {
    const double value = platform::StrToFloat(text, separator);
    // Bit for bit, so that the sign of a zero counts too.
    FUZZ_CHECK(expected && std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(*expected),
               context + " gave " + platform::Format("%.17g", value) +
                   (expected ? ", expected " + platform::Format("%.17g", *expected) : ", expected an error"));
  } catch (const platform::EConvertError& error) {
    FUZZ_CHECK(!expected, context + " raised, expected " + platform::Format("%.17g", *expected));
    FUZZ_CHECK(error.Message() == fuzz::NotAFloat(text), "message " + fuzz::Quote(error.Message()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string separator = input.Byte() & 1 ? "," : ".";
  const std::string text = input.Rest();
  CheckInteger(text);
  CheckFloat(text, separator);
  return 0;
}
