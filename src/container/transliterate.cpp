// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/transliterate.h"

#include <array>
#include <string_view>

#include "container/game.h"
#include "container/names.h"

namespace tessellon {
namespace {

// U+00C0 .. U+00FF; an empty entry keeps the character.
constexpr std::array<std::string_view, 64> kLatin1 = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// U+0100 .. U+017F, one base letter each; the ligatures are handled apart.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
// The lookup below indexes this table with c - 0x0100 and checks nothing, so it must hold exactly
// one letter for each of the 128 code points; a letter added or lost would also shift those after
// it.
static_assert(kLatinExtendedA.size() == 128);

// а .. я (U+0430 .. U+044F) by the Russian passport scheme.
constexpr std::array<std::string_view, 32> kCyrillic = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "i",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia"};

constexpr bool IsSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// A dropped character leaves the space handling alone: in "a ™ b" the two spaces still join into
// one. U+200B lies just past the range of IsSpace, so it vanishes without parting the words around
// it.
constexpr bool IsDropped(char16_t c) {
  return c == 0x2122 || c == 0x00AE || c == 0x00A9 || c == 0x2120 || c == 0x2117 ||  // ™ ® © ℠ ℗
         c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0xFEFF ||               // invisible
         (c >= 0x0300 && c <= 0x036F);  // combining accents
}

// The Cyrillic letter's Latin spelling in lower case, or nullptr for none.
const std::string_view* CyrillicLower(char16_t lower) {
  // Static, because the caller gets a pointer to them. A pointer to an empty string (ь) means a
  // letter that is written as nothing; nullptr means there is no rule for it.
  static constexpr std::string_view kYo = "e", kYe = "ie", kI = "i", kShortU = "u", kGhe = "g";
  if (lower >= 0x0430 && lower <= 0x044F) return &kCyrillic[lower - 0x0430];
  switch (lower) {
    case 0x0451:
      return &kYo;  // ё
    case 0x0454:
      return &kYe;  // є
    case 0x0456:
      return &kI;  // і
    case 0x0457:
      return &kI;  // ї
    case 0x045E:
      return &kShortU;  // ў
    case 0x0491:
      return &kGhe;  // ґ
    default:
      return nullptr;
  }
}

// Upper-case Cyrillic to its lower-case letter, or 0.
char16_t CyrillicToLower(char16_t c) {
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  // Ё (U+0401) becomes ё (U+0451). The range also takes in letters without a Latin spelling, such
  // as U+0402, for which CyrillicLower then gives nullptr.
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c == 0x0490) return 0x0491;
  return 0;
}

// Accented Latin capitals count as neither upper nor lower case here, so they do not sway the
// spelling of a Cyrillic neighbour.
bool IsUpperLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || CyrillicToLower(c) != 0; }
bool IsLowerLetter(char16_t c) { return (c >= u'a' && c <= u'z') || CyrillicLower(c) != nullptr; }

// The plain form of one character; `keep` when it has none.
std::u16string_view Plain(char16_t c, bool& keep) {
  keep = false;
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x02BC:
    case 0x00B4:
    case 0x2039:
    case 0x203A:
      return u"'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x00AB:
    case 0x00BB:
      return u"\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return u"-";
    case 0x2026:
      return u"...";
    default:
      // The empty view alone would read as "dropped"; the flag tells the caller to copy the
      // character itself.
      keep = true;
      return {};
  }
}

void AppendAscii(std::u16string& out, std::string_view ascii) {
  for (char a : ascii) out.push_back(static_cast<char16_t>(a));
}

}  // namespace

std::u16string TransliterateText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool pendingSpace = false;
  std::u16string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsSpace(c)) {
      pendingSpace = !out.empty();
      continue;
    }
    if (IsDropped(c)) continue;
    if (c == u'&' || c == 0xFF06) {
      // The console has no "&"; "Sonic & Knuckles" reads as "Sonic and
      // Knuckles", and "Tom&Jerry" as "Tom and Jerry".
      if (!out.empty()) out.push_back(u' ');
      AppendAscii(out, "and");
      pendingSpace = true;
      continue;
    }
    piece.clear();
    bool keep = false;
    if (c >= 0x00C0 && c <= 0x00FF) {
      AppendAscii(piece, kLatin1[c - 0x00C0]);
      keep = piece.empty();  // ÷
    } else if (c >= 0x0100 && c <= 0x017F) {
      switch (c) {
        case 0x0132:
          AppendAscii(piece, "IJ");
          break;
        case 0x0133:
          AppendAscii(piece, "ij");
          break;
        case 0x0152:
          AppendAscii(piece, "OE");
          break;
        case 0x0153:
          AppendAscii(piece, "oe");
          break;
        default:
          piece.push_back(static_cast<char16_t>(kLatinExtendedA[c - 0x0100]));
      }
    } else if (const char16_t lower = CyrillicToLower(c); lower != 0 || CyrillicLower(c)) {
      const std::string_view* latin = CyrillicLower(lower != 0 ? lower : c);
      if (!latin) {
        keep = true;
      } else {
        AppendAscii(piece, *latin);
        if (lower != 0 && !piece.empty()) {
          // A capital starts a word (Zh) or stands among capitals (ZH).
          const bool nextUpper = i + 1 < text.size() && IsUpperLetter(text[i + 1]);
          const bool nextLower = i + 1 < text.size() && IsLowerLetter(text[i + 1]);
          const bool prevUpper = i > 0 && IsUpperLetter(text[i - 1]);
          const bool allCaps = nextUpper || (prevUpper && !nextLower);
          for (std::size_t k = 0; k < piece.size(); ++k) {
            if (k == 0 || allCaps) piece[k] = static_cast<char16_t>(piece[k] - u'a' + u'A');
          }
        }
      }
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
      piece.push_back(static_cast<char16_t>(c - 0xFF01 + 0x21));
    } else {
      const std::u16string_view plain = Plain(c, keep);
      piece.assign(plain);
    }
    if (keep) piece.assign(1, c);
    if (piece.empty()) continue;
    if (pendingSpace) out.push_back(u' ');
    pendingSpace = false;
    out += piece;
  }
  return out;
}

ProposedName ProposeGameName(std::u16string_view text) {
  ProposedName name;
  const std::string filtered = NameFromUtf16(TransliterateText(text));
  // What the filter took out may leave spaces side by side or at an end,
  // which a file system may not keep in a file name.
  for (char c : filtered) {
    if (c == ' ' && (name.stored.empty() || name.stored.back() == ' ')) continue;
    name.stored.push_back(c);
  }
  // The loop above never stores two spaces in a row, so removing one is enough.
  if (!name.stored.empty() && name.stored.back() == ' ') name.stored.pop_back();
  // An empty text keeps its empty name; the placeholder is for a text of which nothing was left.
  if (name.stored.empty() && !text.empty()) {
    name.stored = kDefaultGameName;
    name.placeholder = true;
  }
  return name;
}

}  // namespace tessellon
