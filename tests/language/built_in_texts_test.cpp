// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/built_in_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "language/language_list.h"

namespace tessellon {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The built-in texts written back in the files' own form: a UTF-8 mark, LF
// line ends, each line break as backslash-n, the language line last.
std::string AsLanguageFile(BuiltInLanguage language, const std::string& tag) {
  std::string file = "\xEF\xBB\xBF";
  for (int slot = 0; slot < BuiltInSlotCount(language); ++slot) {
    for (const char c : BuiltInText(language, slot))
      file += c == '\n' ? std::string("\\n") : std::string(1, c);
    file += '\n';
  }
  return file + "#language: " + tag + "\n";
}

struct Shipped {
  BuiltInLanguage language;
  const char* tag;
};
constexpr Shipped kShipped[] = {{BuiltInLanguage::Russian, "ru"}, {BuiltInLanguage::English, "en"}};

TEST(BuiltInTexts, EachShippedFileRoundTripsThroughTheCompiledTable) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.tag);
    const std::string path =
        std::string(TESSELLON_SOURCE_DIR "/assets/lang/") + shipped.tag + ".dat";
    EXPECT_EQ(AsLanguageFile(shipped.language, shipped.tag), ReadBytes(path));

    // The desktop's reader of lang.dat sees the same lines, slot for slot.
    const LanguageList list = LanguageList::FromFile(QString::fromStdString(path));
    EXPECT_EQ(list.Language(), QString::fromLatin1(shipped.tag));
    ASSERT_EQ(list.Count(), kLanguageSlotCount);
    ASSERT_EQ(BuiltInSlotCount(shipped.language), kLanguageSlotCount);
    for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
      const std::string_view text = BuiltInText(shipped.language, slot);
      EXPECT_EQ(list.Line(slot)->replace(QStringLiteral("\\n"), QStringLiteral("\n")),
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
          << slot;
    }
  }
}

// A slot without a text in one language is one that nothing shows; every
// other slot has its text in both files.
TEST(BuiltInTexts, BothLanguagesFillTheSameSlots) {
  for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
    EXPECT_EQ(RussianText(slot).empty(), BuiltInText(BuiltInLanguage::English, slot).empty())
        << slot;
  }
  for (const int unused : {22, 52, 92, 93, 94}) EXPECT_TRUE(RussianText(unused).empty()) << unused;
  EXPECT_TRUE(RussianText(-1).empty());
  EXPECT_TRUE(RussianText(kLanguageSlotCount).empty());
}

// Texts with the characters a copy in source code would have to escape
// arrive whole, as the window and the page show them.
TEST(BuiltInTexts, TextsArriveWholeWhateverTheyHold) {
  const struct {
    int slot;
    const char* text;
  } cases[] = {
      {89, "Показать игру"},
      {106, "название содержит / : или \\"},
      {54, " Список игр: "},
      {67, "  О программе Tessellon"},
      {0, "Данный файл не является корректным файлом MDB.DAT для Sega\u00a0Vantor!"},
      {124, "Файл %1 уже существует.\nЗаменить его?"},
      {70, "Идёт процесс импорта/экспорта..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RussianText(c.slot), c.text) << c.slot;
    EXPECT_EQ(RussianDefault(c.slot), QString::fromUtf8(c.text)) << c.slot;
  }
  // The name box's hint keeps its plain line breaks and brace characters.
  EXPECT_TRUE(RussianText(2).starts_with("Разрешены следующие символы: \n Символы латинского"));
  EXPECT_NE(RussianText(2).find("[ ] { } пробел\n Цифры"), std::string_view::npos);
  EXPECT_EQ(RussianText(2).find('\\'), std::string_view::npos);
}

}  // namespace
}  // namespace tessellon
