// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tessellon {
namespace {

// UTF-16 code of bytes 0x80-0xFF; bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kHighHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Stands both for a byte with no character and for text that cannot be decoded.
constexpr char16_t kUnassigned = 0xFFFD;

struct ReverseEntry {
  char16_t unit;
  std::uint8_t byte;
};

// Sorted UTF-16 -> byte pairs for the upper half, built once at compile time.
constexpr std::array<ReverseEntry, 128> BuildReverse() {
  std::array<ReverseEntry, 128> table{};
  for (std::size_t i = 0; i < 128; ++i) {
    // The index is the byte less 0x80: index 70 holds 0x0416, so that character is byte 0xC6.
    table[i] = {kHighHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  // UnitToByte does a binary search by unit, which needs this order.
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.unit < b.unit; });
  return table;
}
constexpr std::array<ReverseEntry, 128> kReverse = BuildReverse();

// Gives the Windows-1251 byte for one code point, or '?' when there is none. ASCII maps to itself;
// the rest is looked up in kReverse, where 0x20AC finds byte 0x88.
char UnitToByte(char32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  // kReverse has an entry for U+FFFD too, so without this test undecodable text would become a
  // real byte instead of '?'. The upper limit keeps the cast to 16 bits from folding a larger code
  // onto another character.
  if (code != kUnassigned && code <= 0xFFFF) {
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), static_cast<char16_t>(code),
                               [](const ReverseEntry& e, char16_t unit) { return e.unit < unit; });
    // lower_bound stops at the first unit not below the code, which may be a different character,
    // hence the comparison.
    if (it != kReverse.end() && it->unit == code) return static_cast<char>(it->byte);
  }
  return '?';
}

// Writes one code point as one to four bytes: the lead byte holds the top bits, each later byte
// six more. U+0416 becomes D0 96. Surrogates are not filtered here; callers replace them first.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Decodes one code point; an invalid sequence yields U+FFFD and consumes one byte.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
  // Needs i below text.size(), because DecodeUtf8 reads the first byte unasked.
  const Utf8Sequence sequence = DecodeUtf8(text.substr(i));
  if (sequence.length == 0) {
    // Stepping one byte keeps the loops moving and lets decoding resume at the next byte: a
    // cut-off E2 82 yields two U+FFFD.
    ++i;
    return kUnassigned;
  }
  i += sequence.length;
  return sequence.code;
}

}  // namespace

std::u16string Cp1251ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // char may be signed, and a negative value would pass the test below 0x80 instead of reaching
    // the table.
    const auto b = static_cast<unsigned char>(c);
    out.push_back(b < 0x80 ? static_cast<char16_t>(b) : kHighHalf[b - 0x80]);
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view bytes) { return Utf16ToUtf8(Cp1251ToUtf16(bytes)); }

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    // A surrogate pair is one character the code page lacks.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
      out.push_back('?');
      continue;
    }
    // A lone surrogate gets here as well; it is not in the table and becomes '?'.
    out.push_back(UnitToByte(unit));
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // NextUtf8 advances i. Each character takes at least one byte and gives exactly one, so the
  // reserved size is enough.
  for (std::size_t i = 0; i < text.size();) out.push_back(UnitToByte(NextUtf8(text, i)));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      code = kUnassigned;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextUtf8(text, i);
    if (code >= 0x10000) {
      // The reverse of the sum in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits into
      // D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

Utf8Sequence DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  // The lead byte's high bits give the length and its low bits the start of the code; least is the
  // smallest code that needs that length. A continuation byte or F8 and above cannot lead.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // Tested before the loop so that a sequence cut off by the end of the text is not read past it.
  if (text.size() < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = code << 6 | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {code, length};
}

// Walks from sequence to sequence and stops at the first bad one. Empty input is valid, and the
// loop condition keeps DecodeUtf8 from getting an empty view.
bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = DecodeUtf8(bytes.substr(i)).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace tessellon
