// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251, the 8-bit code page names are stored in, and the conversions
// between it, UTF-16 and UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessellon {

// Every byte maps to one UTF-16 unit (the five unassigned bytes map to U+FFFD).
std::u16string Cp1251ToUtf16(std::string_view bytes);
std::string Cp1251ToUtf8(std::string_view bytes);

// Characters the code page lacks become '?', which the name filter removes.
std::string Utf16ToCp1251(std::u16string_view text);
// Invalid UTF-8 sequences count as characters the code page lacks.
std::string Utf8ToCp1251(std::string_view text);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// The one UTF-8 decoder every reader of outside bytes uses (names from a
// folder listing, the language files, text shown on a terminal).
struct Utf8Sequence {
  char32_t code = 0;
  // Bytes the sequence takes; 0 when `text` does not start with well-formed
  // UTF-8 (overlong forms, surrogates and values past U+10FFFF are not).
  std::size_t length = 0;
};
// The sequence at the start of `text`, which is not empty.
Utf8Sequence DecodeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view bytes);

}  // namespace tessellon
