// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/names.h"

#include <algorithm>
#include <array>

#include "container/byte_order.h"
#include "container/codepage.h"

namespace tessellon {
namespace {

// Indexing by unsigned byte gives each of the 256 values a slot, so a lookup needs no range check.
constexpr std::array<bool, 256> BuildAllowedTable() {
  std::array<bool, 256> table{};
  for (char c : kAllowedNameChars) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kAllowed = BuildAllowedTable();
static_assert(kAllowedNameChars.size() == 84);

}  // namespace

// When the name area holds no zero, the search ends at its end and all 56 bytes become the name.
std::string EntryNameBytes(ConstEntryBytes entry) {
  const auto* begin = entry.data() + kNameAreaOffset;
  const auto* end = begin + kNameAreaSize;
  const auto* zero = std::find(begin, end, std::uint8_t{0});
  return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(zero - begin));
}

std::u16string EntryToName(ConstEntryBytes entry) { return Cp1251ToUtf16(EntryNameBytes(entry)); }

bool IsAllowedNameChar(std::uint8_t byte) { return kAllowed[byte]; }

// Removed characters are not made up from beyond the cut: 60 characters with five disallowed among
// the first 55 give 50.
std::string SanitizeGameName(std::string_view name) {
  std::string result(name.substr(0, kMaxGameNameLength));
  std::erase_if(result, [](char c) { return !IsAllowedNameChar(static_cast<std::uint8_t>(c)); });
  return result;
}

// Does not filter the name. It must not point into the entry, which is zeroed before the copy;
// that zeroing also leaves a terminator after even a 55-byte name.
void NameToEntry(std::string_view name, EntryBytes entry) {
  std::fill(entry.begin(), entry.end(), std::uint8_t{0});
  const std::size_t length = std::min(name.size(), kMaxGameNameLength);
  std::copy_n(name.begin(), length, entry.begin() + kNameAreaOffset);
  WriteLe32(entry.data() + kPictureDataLengthOffset, kPictureDataLength);
}

// Converting first makes the 55 limit count code page bytes, not UTF-16 units.
std::string NameFromUtf16(std::u16string_view text) {
  return SanitizeGameName(Utf16ToCp1251(text));
}

std::string NameFromUtf8(std::string_view text) { return SanitizeGameName(Utf8ToCp1251(text)); }

}  // namespace tessellon
