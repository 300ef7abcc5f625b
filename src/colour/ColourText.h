#pragma once
// The two text notations of a colour, 'r,g,b' and '#RRGGBB', and their parsers.

#include <string>
#include <string_view>

#include "colour/Colour.h"

// "%3d,%3d,%3d": '255,128,  5'.
std::string FormatRgbText(TColor colour);
// "#%.2X%.2X%.2X": '#FF8005'.
std::string FormatHexText(TColor colour);

// Removes spaces (code 32 only) from the end, or from the start.
std::string TrimTrailingSpaces(std::string_view text);
std::string TrimLeadingSpaces(std::string_view text);
// The n-th field (from 1) of a delimited text, without surrounding spaces; empty past the last.
std::string ExtractField(std::string_view text, int n, char delimiter);

// An empty text or one starting with "#" is black. Otherwise three comma-separated integers,
// each taken modulo 256; fields after the third are ignored. Raises EConvertError.
TColor ParseRgbText(std::string_view text);
// Exactly "#" and six hexadecimal digits. Raises Exception with the format message, or
// EConvertError for a pair that is not hexadecimal.
TColor ParseHexText(std::string_view text);
