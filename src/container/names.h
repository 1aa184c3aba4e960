// SPDX-License-Identifier: GPL-3.0-or-later
// Game names: how they are read out of an entry, filtered and written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "container/game.h"

namespace tessellon {

inline constexpr std::size_t kMaxGameNameLength = 55;
// The 84 characters the console can show, in their canonical order.
inline constexpr std::string_view kAllowedNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789~`!@#$%^()-+='\x3B,[]{}_ ";

// The stored 8-bit name: bytes 4.. up to the first zero, at most 56 bytes.
std::string EntryNameBytes(ConstEntryBytes entry);
// The name as Unicode text, through Windows-1251.
std::u16string EntryToName(ConstEntryBytes entry);
bool IsAllowedNameChar(std::uint8_t byte);
// Cuts to 55 characters first, then removes every character that is not allowed.
std::string SanitizeGameName(std::string_view name);
// Overwrites the whole entry: zeroes, the name (cut to 55 bytes), and the
// picture data length 10344 in bytes 60-63.
void NameToEntry(std::string_view name, EntryBytes entry);

// Window and command-line text to a stored name: code page conversion, then the filter.
std::string NameFromUtf16(std::u16string_view text);
std::string NameFromUtf8(std::string_view text);

}  // namespace tessellon
