// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1251, the 8-bit code page names are stored in, and the conversions
// between it, UTF-16 and UTF-8.
#pragma once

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

}  // namespace tessellon
