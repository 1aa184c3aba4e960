// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_texts.h"

#include <cstdint>

#include "container/codepage.h"

namespace tessellon {

namespace {

// The largest slot count either built-in file has: every slot of the table.
int SlotCount() {
  const int russian = BuiltInSlotCount(BuiltInLanguage::Russian);
  const int english = BuiltInSlotCount(BuiltInLanguage::English);
  // Both languages get a table of the same size, so a slot known to just one file is still a valid
  // slot in the other.
  return russian > english ? russian : english;
}

}  // namespace

LanguageTexts::LanguageTexts(BuiltInLanguage language) {
  texts_.reserve(static_cast<std::size_t>(SlotCount()));
  for (int slot = 0; slot < SlotCount(); ++slot) {
    // A slot that this language's file lacks gets an empty string; it is not filled from the other
    // language.
    texts_.emplace_back(BuiltInText(language, slot));
  }
}

LanguageTexts LanguageTexts::FromLines(const std::vector<std::string>& lines,
                                       BuiltInLanguage base) {
  LanguageTexts texts(base);
  for (std::size_t slot = 0; slot < lines.size(); ++slot) {
    // Set ignores lines past the end of the table. An empty line does replace the built-in text.
    texts.Set(static_cast<int>(slot), lines[slot]);
  }
  return texts;
}

LanguageTexts LanguageTexts::FromFileText(std::string_view text, BuiltInLanguage base) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun since the last break
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before the next line is
      // gathered.
      line.clear();
      open = false;
      continue;
    }
    // The escape is converted after the test for real breaks, so the line feed it adds stays
    // inside the line and doesn't split it.
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      line += '\n';
      ++i;
    } else {
      line += c;
    }
    open = true;
  }
  // A final line without a break is still added, while a break at the very end starts no further
  // line: "a", LF gives one line.
  if (open) lines.push_back(std::move(line));
  if (!lines.empty() && lines.back().starts_with("#language:")) lines.pop_back();
  return FromLines(lines, base);
}

const std::string& LanguageTexts::Text(int slot) const {
  // The result is a reference, so the empty text needs an object that outlives the call.
  static const std::string kNone;
  if (slot < 0 || static_cast<std::size_t>(slot) >= texts_.size()) return kNone;
  return texts_[static_cast<std::size_t>(slot)];
}

void LanguageTexts::Set(int slot, std::string text) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= texts_.size()) return;
  texts_[static_cast<std::size_t>(slot)] = std::move(text);
}

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      // "%1" is index 0. Only one digit is read, so "%10" is the first argument followed by a 0.
      // With the pattern "%2: %1" and the arguments "a%2" and "b", the result is "b: a%2".
      const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (index < arguments.size()) {
        text += *(arguments.begin() + index);
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

std::string WithNumber(std::string_view text, std::size_t number) {
  const std::string value = std::to_string(number);
  // "Files" with 3 becomes "Files 3", and "Files: %1" becomes "Files: 3".
  if (text.find("%1") == std::string_view::npos) return std::string(text) + ' ' + value;
  return FillIn(text, {value});
}

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = DecodeUtf8(bytes).length;
    // A length of 0 is taken as a bad byte. Dropping exactly one byte keeps the loop moving and
    // lets decoding resume at the next: 61 FF 62 is shown as "a", U+FFFD, "b".
    if (length == 0) {
      shown += "\xEF\xBF\xBD";
      bytes.remove_prefix(1);
    } else {
      shown.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return shown;
}

}  // namespace tessellon
