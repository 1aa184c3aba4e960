// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QStringList>
#include <filesystem>
#include <string>

#include "container/codepage.h"
#include "support/temp_dir.h"

namespace tessellon::ui {
namespace {

// Checks how the bytes of a language file become numbered lines and how those lines reach the
// interface. Most tests build bytes in memory, with Utf16 or with Bytes, which passes the length
// along so that a NUL inside the text survives, and give them to LanguageList::FromBytes, often
// through Read. The FromFile tests add what needs a disk: size, file type and the reason a file is
// not used. The last tests settle where the file is looked for, and the one that changes the
// environment restores it through ScopedEnv.
QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// UTF-16 bytes of text with its byte-order mark.
QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  // A QChar is one UTF-16 unit, so a character outside the basic plane is written as two units,
  // each with its own bytes ordered. The letter Ф, U+0424, becomes 04 24 in big-endian order and
  // 24 04 in little-endian order.
  for (QChar c : text) {
    const char high = static_cast<char>(c.unicode() >> 8);
    const char low = static_cast<char>(c.unicode() & 0xFF);
    bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
  }
  return bytes;
}

// Returns the lines alone; tests that also need the language or the problem keep the LanguageList
// itself.
QStringList Read(const QByteArray& bytes) { return LanguageList::FromBytes(bytes).Lines(); }

TEST(LanguageList, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    // A std::string, not a plain pointer, because two cases hold a NUL and need an explicit length
    // to get past it.
    std::string bytes;
    QStringList lines;
  };
  // A break closes a line and does not open another, so "\r\n" is one empty line while an empty
  // file has none. CR LF counts once, but LF CR counts twice. In "a\n\n\r\rb\n" the first break
  // ends "a", the next three each end an empty line, and the last ends "b": five lines.
  const Case cases[] = {
      {"CR, LF and CR LF", "a\rb\nc\r\n", {"a", "b", "c"}},
      {"no break at the end", "a\r\nb", {"a", "b"}},
      {"one break alone", "\r\n", {""}},
      {"empty lines kept", "a\n\n\r\rb\n", {"a", "", "", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"blanks and backslashes kept", " x \\n \t\r\n", {" x \\n \t"}},
      {"NUL ends the text", std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"NUL first", std::string("\0a\nb", 4), {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(Bytes(c.bytes)), c.lines) << c.name;
}

TEST(LanguageList, ByteOrderMarksPickTheEncoding) {
  // Both ё and № exist in Windows-1251, so the same text can be written in each of the encodings
  // below and must come back identical. Read as Windows-1251, the two UTF-8 bytes of a Cyrillic
  // letter turn into two characters, which is why the unmarked UTF-8 bytes give other lines.
  const QString text = QStringLiteral("Файл\r\nПравка ё №\r\n");
  const QStringList expected{QStringLiteral("Файл"), QStringLiteral("Правка ё №")};
  const std::string utf8 = text.toStdString();

  EXPECT_EQ(Read(Bytes("\xEF\xBB\xBF" + utf8)), expected);
  EXPECT_EQ(Read(Bytes(Utf8ToCp1251(utf8))), expected);
  EXPECT_EQ(Read(Utf16(text, /*bigEndian=*/false)), expected);
  EXPECT_EQ(Read(Utf16(text, /*bigEndian=*/true)), expected);
  // UTF-8 without a mark is taken as Windows-1251, not guessed.
  EXPECT_NE(Read(Bytes(utf8)), expected);
  // The mark is not part of the first line.
  EXPECT_EQ(Read(Bytes("\xEF\xBB\xBF")), QStringList{});
  EXPECT_EQ(Read(QByteArray("\xFF\xFE")), QStringList{});
}

TEST(LanguageList, Utf16NulAndOddLength) {
  QByteArray bytes = Utf16(QStringLiteral("ab\ncd"), false);
  // The text before it already has an even number of bytes, so this byte has no partner and must
  // not add a character to "cd".
  bytes.append('\x41');  // half of a unit: dropped
  EXPECT_EQ(Read(bytes), (QStringList{"ab", "cd"}));

  bytes = Utf16(QStringLiteral("ab"), true);
  // In big-endian order "a" is 00 61, so single zero bytes are everywhere and only a whole zero
  // unit may end the text. The second piece loses its two mark bytes to make one continuous
  // stream.
  bytes.append(QByteArray(2, '\0')).append(Utf16(QStringLiteral("cd"), true).sliced(2));
  EXPECT_EQ(Read(bytes), QStringList{"ab"});
}

// One bad sequence anywhere rejects the file as a whole: no line before it is kept, so the
// interface cannot end up half translated.
TEST(LanguageList, InvalidUtf8AfterTheMarkLeavesEveryDefault) {
  const char* const invalid[] = {
      "\xFF",              // never valid
      "\x80",              // lone continuation byte
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong slash
      "\xED\xA0\x80",      // UTF-16 surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xD0",              // cut off at the end of the file
  };
  for (const char* bad : invalid) {
    const LanguageList list =
        LanguageList::FromBytes(Bytes(std::string("\xEF\xBB\xBFline 0\r\nline 1 ") + bad));
    // The bad bytes cannot be printed as text, so a failure shows them in hex.
    EXPECT_TRUE(list.IsEmpty()) << QByteArray(bad).toHex().constData();
  }
  // The whole file must decode, even past a NUL.
  EXPECT_TRUE(LanguageList::FromBytes(Bytes(std::string("\xEF\xBB\xBF"
                                                        "a\0\xFF",
                                                        6)))
                  .IsEmpty());
}

TEST(LanguageList, KeepsOnlyTheLinesThatHaveSlots) {
  std::string text;
  // Each line holds its own index, so a line stored under the wrong number shows up in its text.
  // The 20 extra lines have no slot and must be dropped.
  for (int i = 0; i < kLanguageSlotCount + 20; ++i) text += std::to_string(i) + "\r\n";
  const LanguageList list = LanguageList::FromBytes(Bytes(text));
  constexpr int last = kLanguageSlotCount - 1;
  EXPECT_EQ(list.Count(), kLanguageSlotCount);
  EXPECT_EQ(list.Line(last), QString::number(last));
  EXPECT_TRUE(list.Has(last));
  // An index outside the list is a valid question, not an error: Has answers false on both sides
  // of the range, and Line gives no value.
  EXPECT_FALSE(list.Has(last + 1));
  EXPECT_FALSE(list.Has(-1));
  EXPECT_EQ(list.Line(last + 1), std::nullopt);
}

TEST(LanguageList, FromFileReadsOnlyRegularFilesUpToTheBound) {
  testing::TempDir dir;
  // A file at the bound: three lines, the last one long, then a NUL and more text.
  std::vector<unsigned char> big(LanguageList::kMaxFileBytes, 'x');
  // The head is 17 bytes long: 3 for the mark and 7 for each line with its break.
  const std::string head =
      "\xEF\xBB\xBF"
      "first\r\nsecond\n";
  std::copy(head.begin(), head.end(), big.begin());
  // The NUL cuts the third line at byte 500,000. It starts at byte 17, so it holds 499,983
  // characters, one per byte because x is ASCII.
  big[500'000] = 0;
  testing::WriteBytes(dir.File("big.dat"), big);
  const LanguageList list = LanguageList::FromFile(QString::fromStdString(dir.File("big.dat")));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Line(0), QStringLiteral("first"));
  EXPECT_EQ(list.Line(2)->size(), 500'000 - static_cast<qsizetype>(head.size()));

  // One byte more than the bound is enough to refuse the file.
  big.push_back('x');
  testing::WriteBytes(dir.File("too-big.dat"), big);
  testing::WriteBytes(dir.File("empty.dat"), {});
  // Opening a FIFO to read normally blocks until a writer appears, so without a check of the file
  // type this test would hang.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // The device behind this link never reaches an end of file, so reading until the end would not
  // finish.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero"));
  // Each reads as no file; the FIFO (no writer) and /dev/zero return at once.
  for (const std::string& path : {dir.File("lang.dat"), dir.Path().string(), dir.File("empty.dat"),
                                  dir.File("too-big.dat"), dir.File("fifo"), dir.File("zero")}) {
    EXPECT_TRUE(LanguageList::FromFile(QString::fromStdString(path)).IsEmpty()) << path;
  }
  // A file that is there but unused says why; a missing or empty one is no problem.
  const QString tooBig = QString::fromStdString(dir.File("too-big.dat"));
  // The message starts with the path and gives the bound in digits, so changing kMaxFileBytes
  // means changing this text too.
  EXPECT_EQ(LanguageList::FromFile(tooBig).Problem(),
            tooBig + QStringLiteral(" is not used: The file is larger than 1048576 bytes"));
  EXPECT_TRUE(LanguageList::FromFile(QString::fromStdString(dir.File("fifo")))
                  .Problem()
                  .contains(QStringLiteral("Not a regular file")));
  for (const std::string& path :
       {dir.File("lang.dat"), dir.File("empty.dat"), dir.File("big.dat")}) {
    // big.dat belongs here because a file that is used reports no problem either.
    EXPECT_TRUE(LanguageList::FromFile(QString::fromStdString(path)).Problem().isEmpty()) << path;
  }
}

TEST(LanguageList, EscapeOnlyTurnsBackslashNIntoLfCr) {
  struct Case {
    QString in;
    QString out;
  };
  // Only a backslash directly followed by a small n is replaced, and LF comes before CR in the
  // result. With two backslashes and an n, the first backslash stays and the second pairs with the
  // n. A backslash at the very end has nothing to pair with and stays.
  const Case cases[] = {
      {"A\\nB", "A\n\rB"},
      {"\\n\\n", "\n\r\n\r"},
      {"\\\\n", "\\\n\r"},
      {"\\N \\t n\\", "\\N \\t n\\"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandLineBreakEscapes(c.in), c.out) << c.in.toStdString();
}

TEST(LanguageList, LastLineMayNameTheLanguage) {
  struct Case {
    const char* name;
    std::string bytes;
    QStringList lines;
    QString language;
  };
  // A valid declaration on the last line is taken out of the lines, and blanks around its tag are
  // trimmed. If the last line fails the test, because of its case, a missing tag or a word such as
  // "English", it stays an ordinary text and the language is empty. A declaration higher up is
  // ordinary text as well.
  const Case cases[] = {
      {"declared after the texts", "a\r\nb\r\n#language: en\r\n", {"a", "b"}, "en"},
      {"without a final break", "a\n#language:pt_BR", {"a"}, "pt_BR"},
      {"blanks around the tag", "a\r#language:  sr-Latn \r", {"a"}, "sr-Latn"},
      {"declaration alone", "#language: de", {}, "de"},
      {"older file: no declaration", "a\r\nb\r\n", {"a", "b"}, ""},
      {"only the last line counts", "#language: en\r\nb\r\n", {"#language: en", "b"}, ""},
      {"not a tag", "a\r\n#language: English\r\n", {"a", "#language: English"}, ""},
      {"no tag", "a\n#language:\n", {"a", "#language:"}, ""},
      {"case matters in the marker", "a\n#Language: en\n", {"a", "#Language: en"}, ""},
      {"after a NUL it is not read", std::string("a\0\n#language: en", 16), {"a"}, ""},
  };
  for (const Case& c : cases) {
    const LanguageList list = LanguageList::FromBytes(Bytes(c.bytes));
    EXPECT_EQ(list.Lines(), c.lines) << c.name;
    EXPECT_EQ(list.Language(), c.language) << c.name;
    // A list that declares nothing counts as Russian, so older files without a declaration keep
    // working.
    EXPECT_EQ(InterfaceLanguage(list), c.language.isEmpty() ? "ru" : c.language) << c.name;
  }
}

// A group of texts as the windows keep theirs: built-in defaults, each
// replaced by its line.
struct TwoTexts {
  QString first = QStringLiteral("first default");
  QString second = QStringLiteral("second default");
};

TEST(LanguageList, TextGroupsTakeTheirLinesAndEmptyLinesFollowTheGroupsRule) {
  struct Case {
    const char* name;
    std::string file;  // lines 0 to 2; the texts read lines 1 and 2
    EmptyLine empty;
    QString first;
    QString second;
  };
  const Case cases[] = {
      {"no file", "", EmptyLine::Replaces, "first default", "second default"},
      {"both lines", "x\ny\nz\n", EmptyLine::Replaces, "y", "z"},
      {"the second line missing", "x\ny\n", EmptyLine::Replaces, "y", "second default"},
      {"an empty line replaces", "x\n\nz\n", EmptyLine::Replaces, "", "z"},
      {"an empty line keeps the default", "x\n\nz\n", EmptyLine::KeepsDefault, "first default",
       "z"},
  };
  for (const Case& c : cases) {
    // Each pair ties a line number to a member of TwoTexts. A member whose line is not used keeps
    // the value from its initializer.
    const TwoTexts texts =
        TextsFromLanguage<TwoTexts>(LanguageList::FromBytes(Bytes(c.file)),
                                    {{1, &TwoTexts::first}, {2, &TwoTexts::second}}, c.empty);
    EXPECT_EQ(texts.first, c.first) << c.name;
    EXPECT_EQ(texts.second, c.second) << c.name;
  }
}

TEST(LanguageList, ShippedEnglishFileNamesItsLanguageAndFillsEverySlot) {
  const LanguageList list = LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat");
  EXPECT_EQ(list.Language(), QStringLiteral("en"));
  // Lines past the last slot are dropped, so this proves that no slot is missing, not that the
  // file has no further lines.
  EXPECT_EQ(list.Count(), kLanguageSlotCount);
}

TEST(LanguageList, PathIsLangDatInTheProgramFolder) {
  EXPECT_EQ(LanguageFilePath(QStringLiteral("/opt/tessellon/bin")),
            QStringLiteral("/opt/tessellon/bin/lang.dat"));
}

// Sets an environment variable for one scope; unset when value is null.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; the tests pass
  // literals.
  ScopedEnv(const char* name, const char* value) : name_(name), old_(qgetenv(name)) {
    // qgetenv returns an empty value both for an unset variable and for an empty one. This flag
    // tells them apart, and it must be read before the variable is changed below.
    had_ = qEnvironmentVariableIsSet(name);
    if (value) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_ = false;
};

TEST(LanguageList, UserFolderFollowsXdgConfigHomeElseHomeConfig) {
  const ScopedEnv home("HOME", "/home/ann");
  struct Case {
    const char* configHome;  // null: unset
    QString folder;
  };
  // Only an absolute path in XDG_CONFIG_HOME is used. Unset, empty and relative values all fall
  // back to .config under HOME, which is why HOME is fixed for the whole test.
  const Case cases[] = {
      {"/cfg", "/cfg/tessellon"},
      {nullptr, "/home/ann/.config/tessellon"},
      {"", "/home/ann/.config/tessellon"},
      {"relative/cfg", "/home/ann/.config/tessellon"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so each case restores the variable before the next one saves it.
    const ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(UserLanguageFolder(), c.folder) << (c.configHome ? c.configHome : "unset");
  }
}

TEST(LanguageList, ProgramFolderComesBeforeTheUserFolder) {
  testing::TempDir dir;
  const std::filesystem::path program = dir.Path() / "bin";
  const std::filesystem::path user = dir.Path() / "config" / "tessellon";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(user);
  const QString programFolder = QString::fromStdString(program.string());
  const QString userFolder = QString::fromStdString(user.string());
  const QString inProgram = QString::fromStdString((program / "lang.dat").string());
  const QString inUser = QString::fromStdString((user / "lang.dat").string());

  EXPECT_EQ(FindLanguageFile(programFolder, userFolder), QString());
  // A folder named lang.dat is no file.
  std::filesystem::create_directories(program / "lang.dat");
  EXPECT_EQ(FindLanguageFile(programFolder, userFolder), QString());
  testing::WriteBytes((user / "lang.dat").string(), {'u'});
  // The folder named lang.dat is still in the program folder here, and it must not hide the real
  // file in the user folder.
  EXPECT_EQ(FindLanguageFile(programFolder, userFolder), inUser);
  // The folder has to go first, since a file cannot be written under a name that a folder holds.
  std::filesystem::remove(program / "lang.dat");
  testing::WriteBytes((program / "lang.dat").string(), {'p'});
  // Both files exist now, so this is the check that settles the order.
  EXPECT_EQ(FindLanguageFile(programFolder, userFolder), inProgram);
}

}  // namespace
}  // namespace tessellon::ui
