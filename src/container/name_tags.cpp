// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/name_tags.h"

#include <algorithm>
#include <array>

#include "container/file_names.h"

namespace tessellon {
namespace {

// Finds the bracketed groups in a game name and gives each a kind, judged by its text alone.
// TagsOf scans the name, PastClosingBracket finds where a group ends, and KindOfTag runs the
// region, language and version tests on the inside, the first match deciding. No state is kept
// between calls. Text is passed as views into the caller's string, and the returned spans hold
// such views too, so the name must outlive them; region names come back as strings of their own.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Plain range checks: the answer does not depend on the locale, and bytes above 127, negative
// where char is signed, simply give false.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

struct Region {
  std::string_view name;
  char code;  // the letter of older sets' short tags, or 0
};
// KnownRegions returns this order. The size must match the rows, since a larger one pads the table
// with empty names; the letters must stay distinct, because a lookup stops at the first match.
constexpr std::array<Region, 24> kRegions = {{
    {"World", 'W'},     {"USA", 'U'},     {"Europe", 'E'}, {"Japan", 'J'}, {"Asia", 0},
    {"Australia", 'A'}, {"Brazil", 'B'},  {"Canada", 0},   {"China", 'C'}, {"France", 'F'},
    {"Germany", 'G'},   {"Hong Kong", 0}, {"Italy", 'I'},  {"Korea", 'K'}, {"Netherlands", 'H'},
    {"Russia", 'R'},    {"Spain", 'S'},   {"Sweden", 0},   {"Taiwan", 0},  {"UK", 0},
    {"Scandinavia", 0}, {"Portugal", 0},  {"Poland", 0},   {"Greece", 0},
}};

}  // namespace

std::vector<std::string> KnownRegions() {
  std::vector<std::string> regions;
  for (const Region& region : kRegions) regions.emplace_back(region.name);
  return regions;
}

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The parts of a list such as "En,Fr,De" or "USA, Europe".
std::vector<std::string_view> PartsOf(std::string_view inside, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = inside.find(separator);
    // Pushed before the end test, so even empty text yields one empty part. IsLanguageTag needs
    // that: all_of over no parts would be true and make "()" a language tag.
    parts.push_back(Trimmed(inside.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    inside.remove_prefix(at + 1);
  }
}

// "En", "Fr", "En+Fr", "Zh-Hant" style language codes: a capital and a small
// letter, joined by "+", a script of one capital and up to three small
// letters after "-".
bool IsLanguageCode(std::string_view part) {
  if (part.size() < 2 || !IsUpper(part[0]) || !IsLower(part[1])) return false;
  if (part.size() == 2) return true;
  // At least three characters are left here, so substr(3) cannot throw. "En+" leaves an empty
  // rest, which the length test refuses.
  if (part[2] == '+') return IsLanguageCode(part.substr(3));
  const std::string_view script = part.substr(3);
  return part[2] == '-' && script.size() >= 2 && script.size() <= 4 && IsUpper(script[0]) &&
         std::all_of(script.begin() + 1, script.end(), IsLower);
}

bool IsLanguageTag(std::string_view inside) {
  // "(M3)": three languages, as older sets write it.
  if (inside.size() >= 2 && inside[0] == 'M' &&
      std::all_of(inside.begin() + 1, inside.end(), IsDigit)) {
    return true;
  }
  const std::vector<std::string_view> parts = PartsOf(inside, ',');
  return std::all_of(parts.begin(), parts.end(), IsLanguageCode);
}

bool IsVersionTag(std::string_view inside) {
  // "v1.1", "V 1.02", "Rev A", "Rev 1", "REV01"
  std::string_view rest = inside;
  if (!rest.empty() && (rest[0] == 'v' || rest[0] == 'V')) {
    rest.remove_prefix(1);
    rest = Trimmed(rest);
    // "V 1.02" is down to "1.02" here; the first character must be a digit, so "v.1" is refused.
    return !rest.empty() && IsDigit(rest[0]) &&
           std::all_of(rest.begin(), rest.end(), [](char c) { return IsDigit(c) || c == '.'; });
  }
  for (std::string_view word : {"Rev", "Beta", "Proto", "Prototype", "Demo", "Sample", "Alpha",
                                "Pre-release", "Preview", "Unl"}) {
    if (!StartsWithIgnoringAsciiCase(inside, word)) continue;
    // A word that matches with the wrong rest does not end the search: "Prototype" leaves "type"
    // after "Proto", then matches as a whole word later in the list.
    rest = inside.substr(word.size());
    // "Beta", "Beta 2", "Rev A", "REV01"; not "Revenge".
    if (rest.empty() || rest[0] == ' ' || IsDigit(rest[0])) return true;
  }
  return false;
}

}  // namespace

std::size_t PastClosingBracket(std::string_view name, std::size_t open) {
  const char opening = name[open];
  const char closing = opening == '(' ? ')' : ']';
  int depth = 0;
  // Only brackets of the opening one's kind count. In "(a(b)c)" the depth goes 1, 2, 1, 0 and the
  // result is 7.
  for (std::size_t i = open; i < name.size(); ++i) {
    if (name[i] == opening) ++depth;
    if (name[i] == closing && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

std::vector<std::string> RegionsOfTag(std::string_view inside) {
  std::vector<std::string> regions;
  // Short codes: "(U)", "(JUE)"; every letter must be a region's.
  if (!inside.empty() && inside.size() <= 4 && std::all_of(inside.begin(), inside.end(), IsUpper)) {
    for (char c : inside) {
      const auto region = std::find_if(kRegions.begin(), kRegions.end(),
                                       [c](const Region& r) { return r.code == c; });
      if (region == kRegions.end()) return {};
      regions.emplace_back(region->name);
    }
    return regions;
  }
  for (std::string_view part : PartsOf(inside, ',')) {
    const auto region = std::find_if(kRegions.begin(), kRegions.end(), [part](const Region& r) {
      return EqualIgnoringCase(r.name, part);
    });
    // One unknown part drops the regions already found, so "USA, Beta" gives nothing; KindOfTag
    // reads an empty result as no region tag.
    if (region == kRegions.end()) return {};
    regions.emplace_back(region->name);
  }
  return regions;
}

NameTag KindOfTag(char opening, std::string_view inside) {
  if (opening == '[') return NameTag::Dump;
  if (!RegionsOfTag(inside).empty()) return NameTag::Region;
  if (IsLanguageTag(inside)) return NameTag::Language;
  if (IsVersionTag(inside)) return NameTag::Version;
  return NameTag::Other;
}

std::vector<TagSpan> TagsOf(std::string_view name) {
  std::vector<TagSpan> tags;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '(' && name[i] != '[') continue;
    const std::size_t past = PastClosingBracket(name, i);
    // Only this bracket is passed over: in "Foo (a [b]" the scan goes on and still finds "[b]".
    if (past == std::string_view::npos) continue;
    // For "Game (U)" i is 5 and past is 8, leaving a length of 1.
    const std::string_view inside = name.substr(i + 1, past - i - 2);
    tags.push_back({i, past, inside, KindOfTag(name[i], inside)});
    // The loop's ++i then lands on past, so groups nested inside this one are not listed.
    i = past - 1;
  }
  return tags;
}

}  // namespace tessellon
