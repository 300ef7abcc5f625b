// The two colour parsers on any text: either a colour whose components format back to a text
// that parses to the same colour, or the documented error with the documented message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/Colour.h"
#include "colour/ColourText.h"
#include "fuzz/Check.h"
#include "fuzz/Models.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

// Field n (from 1) of a comma-separated text, trimmed of spaces: the text between the n-th and
// the next comma once the text is framed by commas.
std::string ExpectedField(std::string_view text, int n) {
  if (text.empty()) return {};
  std::string framed(text);
  if (framed.front() != ',') framed.insert(framed.begin(), ',');
  if (framed.back() != ',') framed.push_back(',');
  std::vector<std::size_t> commas;
  for (std::size_t i = 0; i < framed.size(); ++i) {
    if (framed[i] == ',') commas.push_back(i);
  }
  if (static_cast<std::size_t>(n) >= commas.size()) return {};
  std::string field = framed.substr(commas[n - 1] + 1, commas[n] - commas[n - 1] - 1);
  field.erase(0, field.find_first_not_of(' ') == std::string::npos ? field.size() : field.find_first_not_of(' '));
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

TColor Compose(std::int32_t r, std::int32_t g, std::int32_t b) {
  return static_cast<TColor>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

// The two notations written out by hand: "%3d,%3d,%3d" and "#" with two upper-case digits each.
void CheckFormatsBack(TColor colour, const std::string& context) {
  FUZZ_CHECK((colour & 0xFF000000u) == 0, context + platform::Format(" gave %08X, not an RGB colour", colour));
  std::string rgb;
  std::string hex = "#";
  for (const int shift : {0, 8, 16}) {
    const unsigned byte = (colour >> shift) & 0xFF;
    const std::string decimal = std::to_string(byte);
    rgb += (rgb.empty() ? "" : ",") + std::string(3 - decimal.size(), ' ') + decimal;
    hex += "0123456789ABCDEF"[byte >> 4];
    hex += "0123456789ABCDEF"[byte & 15];
  }
  FUZZ_CHECK(FormatRgbText(colour) == rgb, context + " formats as " + fuzz::Quote(FormatRgbText(colour)));
  FUZZ_CHECK(FormatHexText(colour) == hex, context + " formats as " + fuzz::Quote(FormatHexText(colour)));
  FUZZ_CHECK(ParseRgbText(rgb) == colour && ParseHexText(hex) == colour, context + " does not read back");
}

void CheckRgb(std::string_view text) {
  const std::string context = "ParseRgbText(" + fuzz::Quote(text) + ")";
  std::optional<TColor> expected;
  std::string badField;
  if (text.empty() || text.front() == '#') {
    expected = 0;
  } else {
    std::int32_t values[3];
    for (int i = 0; i < 3 && badField.empty(); ++i) {
      const std::string field = ExpectedField(text, i + 1);
      const auto value = fuzz::ExpectedInt(field);
      if (!value) badField = fuzz::NotAnInteger(field);
      values[i] = value.value_or(0);
    }
    if (badField.empty()) expected = Compose(values[0], values[1], values[2]);
  }
  try {
    const TColor colour = ParseRgbText(text);
    FUZZ_CHECK(expected == colour, context + platform::Format(" gave %06X", colour) +
                                       (expected ? platform::Format(", expected %06X", *expected)
                                                 : ", expected " + fuzz::Quote(badField)));
    CheckFormatsBack(colour, context);
  } catch (const platform::EConvertError& error) {
    FUZZ_CHECK(!expected && error.Message() == badField,
               context + " raised " + fuzz::Quote(error.Message()) + ", expected " +
                   (expected ? platform::Format("%06X", *expected) : fuzz::Quote(badField)));
  }
}

void CheckHex(std::string_view text) {
  const std::string context = "ParseHexText(" + fuzz::Quote(text) + ")";
  // The outcome a well-formed text must have; a broken one must at least raise one of the errors.
  std::optional<TColor> expected;
  std::string expectedError;
  if (const auto characters = fuzz::Characters(text)) {
    if (characters->size() != 7 || (*characters)[0] != "#") {
      expectedError = fuzz::kHexFormatError;
    } else {
      std::int32_t values[3];
      for (int i = 0; i < 3 && expectedError.empty(); ++i) {
        const std::string pair = "$" + (*characters)[1 + 2 * i] + (*characters)[2 + 2 * i];
        const auto value = fuzz::ExpectedInt(pair);
        if (!value) expectedError = fuzz::NotAnInteger(pair);
        values[i] = value.value_or(0);
      }
      if (expectedError.empty()) expected = Compose(values[0], values[1], values[2]);
    }
  }
  const bool wellFormed = expected || !expectedError.empty();
  try {
    const TColor colour = ParseHexText(text);
    FUZZ_CHECK(expected == colour, context + platform::Format(" gave %06X, expected ", colour) +
                                       fuzz::Quote(expectedError));
    CheckFormatsBack(colour, context);
    std::string upper(text);
    for (char& c : upper) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    FUZZ_CHECK(FormatHexText(colour) == upper, context + " formats back as " + FormatHexText(colour));
  } catch (const platform::EConvertError& error) {
    const std::string message = error.Message();
    const std::string tail = fuzz::NotAnInteger("");
    if (wellFormed) {
      FUZZ_CHECK(message == expectedError, context + " raised " + fuzz::Quote(message) + ", expected " +
                                               (expected ? platform::Format("%06X", *expected) : fuzz::Quote(expectedError)));
    } else {
      const bool cut = text.find('\0') != std::string_view::npos;  // see NotAnInteger
      FUZZ_CHECK(message.starts_with("'$") && (cut || message.ends_with(tail.substr(1))),
                 context + " raised " + fuzz::Quote(message));
    }
  } catch (const platform::Exception& error) {
    FUZZ_CHECK(error.Message() == fuzz::kHexFormatError, context + " raised " + fuzz::Quote(error.Message()));
    FUZZ_CHECK(!wellFormed || expectedError == fuzz::kHexFormatError,
               context + " raised the format error, expected " +
                   (expected ? platform::Format("%06X", *expected) : fuzz::Quote(expectedError)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckRgb(text);
  CheckHex(text);
  return 0;
}
