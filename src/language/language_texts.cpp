// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_texts.h"

#include <cstdint>

namespace tessellon {

namespace {

// The largest slot count either built-in file has: every slot of the table.
int SlotCount() {
  const int russian = BuiltInSlotCount(BuiltInLanguage::Russian);
  const int english = BuiltInSlotCount(BuiltInLanguage::English);
  return russian > english ? russian : english;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 if none.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past Unicode are no text.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

LanguageTexts::LanguageTexts(BuiltInLanguage language) {
  texts_.reserve(static_cast<std::size_t>(SlotCount()));
  for (int slot = 0; slot < SlotCount(); ++slot) {
    texts_.emplace_back(BuiltInText(language, slot));
  }
}

LanguageTexts LanguageTexts::FromLines(const std::vector<std::string>& lines,
                                       BuiltInLanguage base) {
  LanguageTexts texts(base);
  for (std::size_t slot = 0; slot < lines.size(); ++slot) {
    texts.Set(static_cast<int>(slot), lines[slot]);
  }
  return texts;
}

LanguageTexts LanguageTexts::FromFileText(std::string_view text, BuiltInLanguage base) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun since the last break
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      continue;
    }
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      line += '\n';
      ++i;
    } else {
      line += c;
    }
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  if (!lines.empty() && lines.back().starts_with("#language:")) lines.pop_back();
  return FromLines(lines, base);
}

const std::string& LanguageTexts::Text(int slot) const {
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
  if (text.find("%1") == std::string_view::npos) return std::string(text) + ' ' + value;
  return FillIn(text, {value});
}

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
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
