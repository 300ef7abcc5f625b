#pragma once
// The grammars the program reads, written again from their description and independently of the
// program's code, for the fuzz targets to hold the program against.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// An integer field: an optional sign and decimal digits within 32 bits, or "$", "x", "X", "0x"
// or "0X" and hexadecimal digits worth at most FFFFFFFF, read as signed 32 bits.
std::optional<std::int32_t> ExpectedInt(std::string_view text);

// A floating-point text with the given decimal separator, rounded to the nearest double; empty
// when the text is not one or its value is too large for a double.
std::optional<double> ExpectedFloat(std::string_view text, std::string_view separator);

// The lines of a settings file: each ends at CR, an LF right after the CR belongs to that end,
// the file ends at its first 0x1A, and text after the last line end is one more line.
std::vector<std::string> ExpectedLines(std::string_view bytes);

// The characters of a well-formed UTF-8 text (each lead byte followed by as many continuation
// bytes as it announces), or nothing when it is not one.
std::optional<std::vector<std::string>> Characters(std::string_view text);

// The exact message texts of a conversion error. An error's message is a C string, so a NUL
// byte in the text ends it there; no native field can hold one, so only fuzz inputs show this.
std::string NotAnInteger(std::string_view text);
std::string NotAFloat(std::string_view text);
inline constexpr std::string_view kHexFormatError = "Format de couleur invalide. Format: \"#RRGGBB\".";

}  // namespace fuzz
