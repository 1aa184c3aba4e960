// SPDX-License-Identifier: GPL-3.0-or-later
// LanguageList: the lines of the optional interface language file lang.dat,
// read once at start-up. Line n replaces the text of slot n.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace tessellon {

// Slots 0 to 231; lines after the last slot are not kept.
inline constexpr int kLanguageSlotCount = 232;

// The language of the standard texts (buttons and file dialogs) when the file
// declares none, or there is no file: the program's own texts are Russian.
inline constexpr const char* kDefaultInterfaceLanguage = "ru";

// The slot whose backslash-n escapes become line breaks (the name box's hint).
inline constexpr int kAllowedCharsSlot = 2;

class LanguageList {
 public:
  // Empty: every text keeps its default.
  LanguageList() = default;

  // Decodes a whole file's bytes. A UTF-8, UTF-16 LE or UTF-16 BE byte-order
  // mark picks the encoding; without one the bytes are Windows-1251. A NUL
  // ends the text; lines end at CR LF, LF or CR. Bytes after a UTF-8 mark
  // that are not valid UTF-8 make the file unreadable: the list is empty.
  // A last line "#language: TAG" (TAG such as en, de or pt_BR) names the
  // file's language and is not a text line; a file may have none.
  static LanguageList FromBytes(QByteArrayView bytes);

  // The list of the file at path; empty when it is missing, unreadable, not
  // a regular file (a FIFO would block, a device never end) or larger than
  // kMaxFileBytes. A file that is there but cannot be used leaves Problem().
  static LanguageList FromFile(const QString& path);

  // Far above any real translation (kLanguageSlotCount lines), far below harm.
  static constexpr std::uint64_t kMaxFileBytes = 1 << 20;

  // Slot n is available when the file has line n ("holds more than n lines").
  bool Has(int slot) const { return slot >= 0 && slot < lines_.size(); }
  // Line n as written in the file, without any escape conversion.
  std::optional<QString> Line(int slot) const;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool IsEmpty() const { return lines_.isEmpty(); }
  const QStringList& Lines() const { return lines_; }
  // The language the file names in its last line, or empty for none.
  const QString& Language() const { return language_; }
  // Why a file that FromFile found was not used (too large, unreadable, not
  // a regular file), naming the file; empty otherwise. Said to the user, so
  // that a lang.dat left unused is never a silent surprise.
  const QString& Problem() const { return problem_; }

 private:
  QStringList lines_;
  QString language_;
  QString problem_;
};

// One text of a group of texts (a struct of QStrings holding their built-in
// Russian defaults) and the line of the language file that replaces it.
template <typename Texts>
struct LanguageLine {
  int slot;
  QString Texts::*text;
};

// What an empty line does to its text.
enum class EmptyLine {
  Replaces,      // the text becomes empty, as every numbered text does
  KeepsDefault,  // the built-in text stays (a button or heading never goes blank)
};

// `Texts` with its defaults, each of `lines` replaced by its line when the
// file has it.
template <typename Texts>
Texts TextsFromLanguageLines(const LanguageList& language,
                             std::span<const LanguageLine<Texts>> lines,
                             EmptyLine empty = EmptyLine::Replaces) {
  Texts texts;
  for (const LanguageLine<Texts>& line : lines) {
    std::optional<QString> text = language.Line(line.slot);
    if (!text || (empty == EmptyLine::KeepsDefault && text->isEmpty())) continue;
    texts.*line.text = std::move(*text);
  }
  return texts;
}
template <typename Texts>
Texts TextsFromLanguage(const LanguageList& language,
                        std::initializer_list<LanguageLine<Texts>> lines,
                        EmptyLine empty = EmptyLine::Replaces) {
  return TextsFromLanguageLines<Texts>(language, std::span(lines.begin(), lines.size()), empty);
}

// The program's built-in text of a slot (assets/lang/ru.dat); empty for a
// slot without one.
QString RussianDefault(int slot);

// The language of the standard texts: the one the file names, else Russian.
QString InterfaceLanguage(const LanguageList& list);

// Line 2's escape: every backslash followed by a lower-case n becomes line
// feed then carriage return (LF CR, in this order), scanning left to right.
// The text keeps its length.
QString ExpandLineBreakEscapes(QString text);

// <folder>/lang.dat.
QString LanguageFilePath(const QString& programFolder);
// The user's own folder for the file: $XDG_CONFIG_HOME/tessellon when that
// variable holds an absolute path, else $HOME/.config/tessellon. A user can
// place a file there without writing to the program's folder.
QString UserLanguageFolder();
// Where lang.dat is looked for, in this order: beside the program, then the
// user's folder.
QStringList LanguageFilePlaces(const QString& programFolder, const QString& userFolder);
// The first of the places that holds a file (not a folder), or empty.
QString FindLanguageFile(const QString& programFolder, const QString& userFolder);
// The list of the first lang.dat found for the running program (needs a
// QCoreApplication); empty without one.
LanguageList LoadLanguageList();

}  // namespace tessellon
