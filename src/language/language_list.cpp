// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <string>
#include <string_view>

#include "container/codepage.h"
#include "container/input_file.h"
#include "language/built_in_texts.h"

namespace tessellon {
namespace {

// The arrays also hold a terminating zero, so the tests below pass the mark's length, 3 or 2,
// explicitly.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeMark[] = "\xFF\xFE";
constexpr char kUtf16BeMark[] = "\xFE\xFF";

// A trailing odd byte of a UTF-16 file is not a character and is dropped.
QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
  const qsizetype units = bytes.size() / 2;
  // The string starts uninitialised, which is sound because the loop writes every unit. Five bytes
  // give two units.
  QString text(units, Qt::Uninitialized);
  QChar* out = text.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  for (qsizetype i = 0; i < units; ++i) {
    // The code unit is put together by hand, so the machine's own byte order plays no part. The
    // little-endian bytes 41 04 give high 04 and low 41, hence U+0441; a big-endian file stores
    // the same unit as 04 41.
    const unsigned high = bigEndian ? in[2 * i] : in[2 * i + 1];
    const unsigned low = bigEndian ? in[2 * i + 1] : in[2 * i];
    out[i] = QChar(static_cast<char16_t>((high << 8) | low));
  }
  return text;
}

// Decodes the file's text; nullopt when it is unreadable.
std::optional<QString> DecodeText(QByteArrayView bytes) {
  if (bytes.startsWith(QByteArrayView(kUtf8Mark, 3))) {
    // Stateless makes a sequence cut off at the end of the data an error instead of leaving it
    // pending for a next call. The conversion runs when the result becomes a QString, so hasError
    // has to be asked after that.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes.sliced(3));
    if (decoder.hasError()) return std::nullopt;
    return text;
  }
  if (bytes.startsWith(QByteArrayView(kUtf16LeMark, 2))) {
    return DecodeUtf16(bytes.sliced(2), /*bigEndian=*/false);
  }
  if (bytes.startsWith(QByteArrayView(kUtf16BeMark, 2))) {
    return DecodeUtf16(bytes.sliced(2), /*bigEndian=*/true);
  }
  // Without a mark nothing tells the encodings apart, so UTF-8 text saved without one is also read
  // as Windows-1251.
  const std::u16string wide =
      Cp1251ToUtf16(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Splits at CR LF, LF and CR; a break at the very end starts no further line.
// Only the first kLanguageSlotCount lines are kept.
QStringList SplitLines(QStringView text) {
  QStringList lines;
  qsizetype start = 0;
  while (start < text.size() && lines.size() < kLanguageSlotCount) {
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    // Empty lines are kept, because a line's position is its slot number. "a", CR LF, CR, "b"
    // gives three lines: "a", an empty one and "b".
    lines.append(text.sliced(start, end - start).toString());
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
        text[end + 1] == u'\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// The tag of a language declaration line, or empty when the line is a text.
QString DeclaredLanguage(QStringView line) {
  // The pattern is compiled once, on first use. "#language: pt_BR" yields pt_BR, while "#language:
  // e" has too short a tag, doesn't match and so remains an ordinary text line.
  static const QRegularExpression declaration(
      QStringLiteral("^#language:[ \\t]*([A-Za-z]{2,3}(?:[-_][A-Za-z0-9]{2,8})*)[ \\t]*$"));
  const QRegularExpressionMatch match = declaration.match(line.toString());
  return match.hasMatch() ? match.captured(1) : QString();
}

// Takes a language declaration off the end of the text; returns its tag.
QString TakeLanguageDeclaration(QStringView& text) {
  // Work goes on in a copy, so the caller's view is left as it was unless a declaration is found.
  // Just one closing break is dropped: a blank line after the declaration makes that blank line
  // the last one, and the declaration then counts as text.
  QStringView body = text;
  if (body.endsWith(u"\r\n")) {
    body.chop(2);
  } else if (body.endsWith(u'\n') || body.endsWith(u'\r')) {
    body.chop(1);
  }
  // With no break in the text both searches give -1, so the line starts at 0 and is the whole
  // text.
  const qsizetype lastBreak = std::max(body.lastIndexOf(u'\n'), body.lastIndexOf(u'\r'));
  const QString language = DeclaredLanguage(body.sliced(lastBreak + 1));
  // The break before the declaration is kept. "A", LF, "#language: en" has its last break at 1 and
  // leaves "A", LF, which SplitLines turns into one line.
  if (!language.isEmpty()) text = body.first(lastBreak + 1);
  return language;
}

}  // namespace

LanguageList LanguageList::FromBytes(QByteArrayView bytes) {
  LanguageList list;
  const std::optional<QString> text = DecodeText(bytes);
  if (!text) return list;
  QStringView view(*text);
  // The cut at the NUL comes first, so that the declaration is sought at the end of the text that
  // counts. The declaration is then taken before splitting, because SplitLines stops at
  // kLanguageSlotCount lines and would lose one standing after them.
  if (const qsizetype nul = view.indexOf(QChar(u'\0')); nul >= 0) view.truncate(nul);
  list.language_ = TakeLanguageDeclaration(view);
  list.lines_ = SplitLines(view);
  return list;
}

LanguageList LanguageList::FromFile(const QString& path) {
  const FileBytesOutcome file = ReadWholeFile(QFile::encodeName(path).toStdString(), kMaxFileBytes);
  if (!file.Ok()) {
    // exists() follows links and is false for a link whose target is gone; isSymLink() lets that
    // case be reported too.
    LanguageList unused;
    // A missing file is the usual case, not a problem.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
      unused.problem_ =
          path + QStringLiteral(" is not used: ") + QString::fromStdString(file.reason);
    }
    return unused;
  }
  return FromBytes(QByteArrayView(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())));
}

std::optional<QString> LanguageList::Line(int slot) const {
  if (!Has(slot)) return std::nullopt;
  return lines_[slot];
}

QString ExpandLineBreakEscapes(QString text) {
  for (qsizetype i = 0; i + 1 < text.size();) {
    // Two characters are replaced by two, so the positions after them don't shift. A backslash
    // can't be escaped: of two backslashes and an n, the first stays and the second makes the
    // break with the n.
    if (text[i] == u'\\' && text[i + 1] == u'n') {
      text[i] = u'\n';
      text[i + 1] = u'\r';
      i += 2;
    } else {
      ++i;
    }
  }
  return text;
}

QString LanguageFilePath(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("lang.dat"));
}

QString RussianDefault(int slot) {
  const std::string_view text = RussianText(slot);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString InterfaceLanguage(const LanguageList& list) {
  return list.Language().isEmpty() ? QString::fromLatin1(kDefaultInterfaceLanguage)
                                   : list.Language();
}

QString UserLanguageFolder() {
  const QString tessellon = QStringLiteral("tessellon");
  const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or empty variable is not an absolute path either, so it takes the home folder branch
  // like a relative one.
  if (QDir::isAbsolutePath(configHome)) return QDir(configHome).filePath(tessellon);
  return QDir(QDir::homePath()).filePath(QStringLiteral(".config/") + tessellon);
}

QStringList LanguageFilePlaces(const QString& programFolder, const QString& userFolder) {
  return {LanguageFilePath(programFolder), LanguageFilePath(userFolder)};
}

QString FindLanguageFile(const QString& programFolder, const QString& userFolder) {
  for (const QString& place : LanguageFilePlaces(programFolder, userFolder)) {
    // Being a file is enough to be chosen. If LoadLanguageList then can't read the one beside the
    // program, the user's copy is not tried. A link is judged by its target, so a dangling one is
    // passed over.
    if (QFileInfo(place).isFile()) return place;
  }
  return {};
}

LanguageList LoadLanguageList() {
  const QString path =
      FindLanguageFile(QCoreApplication::applicationDirPath(), UserLanguageFolder());
  if (path.isEmpty()) return {};
  return LanguageList::FromFile(path);
}

}  // namespace tessellon
