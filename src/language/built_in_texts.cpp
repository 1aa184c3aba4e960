// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/built_in_texts.h"

#include <span>

#include "language/en_lines.h"
#include "language/ru_lines.h"

namespace tessellon {

namespace {

// A file's text lines: a last line naming the file's language is no text.
constexpr std::span<const std::string_view> TextLines(std::span<const std::string_view> lines) {
  if (!lines.empty() && lines.back().starts_with("#language:"))
    return lines.first(lines.size() - 1);
  return lines;
}

// Both views are made at compile time and refer to the generated arrays, so no lines are copied.
constexpr std::span<const std::string_view> kRussian = TextLines(generated::kRussianFileLines);
constexpr std::span<const std::string_view> kEnglish = TextLines(generated::kEnglishFileLines);

// Every value other than Russian selects the English lines.
std::span<const std::string_view> LinesOf(BuiltInLanguage language) {
  return language == BuiltInLanguage::Russian ? kRussian : kEnglish;
}

}  // namespace

std::string_view BuiltInText(BuiltInLanguage language, int slot) {
  const std::span<const std::string_view> lines = LinesOf(language);
  // Slots count from 0: with 200 lines, slot 199 has the last text and slot 200 gives an empty
  // view. An empty line of the file gives the same result, so callers can't tell the two apart.
  if (slot < 0 || static_cast<std::size_t>(slot) >= lines.size()) return {};
  return lines[static_cast<std::size_t>(slot)];
}

int BuiltInSlotCount(BuiltInLanguage language) {
  return static_cast<int>(LinesOf(language).size());
}

}  // namespace tessellon
