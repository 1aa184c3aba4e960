// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of every language slot in one language, as plain UTF-8 strings,
// and the small text helpers the report builders share. No Qt: the window,
// the page's module and the CLI build their reports from the same texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "language/built_in_texts.h"

namespace tessellon {

class LanguageTexts {
 public:
  // The built-in texts of a language (Russian: the program's defaults).
  explicit LanguageTexts(BuiltInLanguage language = BuiltInLanguage::Russian);

  // A language file's lines over the built-in texts of `base`: line n
  // replaces slot n; slots past the last line keep the built-in text.
  static LanguageTexts FromLines(const std::vector<std::string>& lines,
                                 BuiltInLanguage base = BuiltInLanguage::Russian);

  // A UTF-8 language file's text (as the page fetches en.dat or ru.dat) over
  // the built-in texts of `base`: a UTF-8 mark is dropped, lines end at CR LF,
  // LF or CR, a NUL ends the text, a last "#language:" line is no text, and
  // each backslash-n is a line break.
  static LanguageTexts FromFileText(std::string_view text,
                                    BuiltInLanguage base = BuiltInLanguage::Russian);

  // Empty for a slot outside the table.
  const std::string& Text(int slot) const;
  // A slot outside the table is ignored.
  void Set(int slot, std::string text);

 private:
  std::vector<std::string> texts_;
};

// `pattern` with %1 ... %9 replaced by the arguments in one pass, so that an
// argument holding "%2" (a file name can) is never filled in itself. A
// placeholder without an argument stays as written.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// `text` with its %1 filled; a translation that dropped the placeholder still
// shows the number, after a blank.
std::string WithNumber(std::string_view text, std::size_t number);

// Bytes from the system (a file name, a folder entry, a system message) as
// text to show: valid UTF-8 stays, every byte that is not becomes U+FFFD.
std::string ShownBytes(std::string_view bytes);

}  // namespace tessellon
