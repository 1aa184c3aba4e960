// LanguageList: the lines of the optional interface language file lang.dat,
// read once at start-up. Line n replaces the text of slot n.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tessellon {

// Slots 0 to 72; lines after the last slot are not kept.
inline constexpr int kLanguageSlotCount = 73;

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
  static LanguageList FromBytes(QByteArrayView bytes);

  // The list of the file at path; empty when it is missing, unreadable, not
  // a regular file (a FIFO would block, a device never end) or larger than
  // kMaxFileBytes.
  static LanguageList FromFile(const QString& path);

  // Far above any real translation (71 lines), far below harm.
  static constexpr std::uint64_t kMaxFileBytes = 1 << 20;

  // Slot n is available when the file has line n ("holds more than n lines").
  bool Has(int slot) const { return slot >= 0 && slot < lines_.size(); }
  // Line n as written in the file, without any escape conversion.
  std::optional<QString> Line(int slot) const;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool IsEmpty() const { return lines_.isEmpty(); }
  const QStringList& Lines() const { return lines_; }

 private:
  QStringList lines_;
};

// Line 2's escape: every backslash followed by a lower-case n becomes line
// feed then carriage return (LF CR, in this order), scanning left to right.
// The text keeps its length.
QString ExpandLineBreakEscapes(QString text);

// <folder>/lang.dat.
QString LanguageFilePath(const QString& programFolder);
// lang.dat in the running program's folder (needs a QCoreApplication).
QString LanguageFilePath();
// The list of lang.dat beside the running program; empty without the file.
LanguageList LoadLanguageList();

}  // namespace tessellon
