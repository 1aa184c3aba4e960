// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_slots.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <map>
#include <string>
#include <vector>

#include "container/codepage.h"

namespace tessellon::ui {
namespace {

// A file of lines "L0", "L1", ... with the given lines replaced.
LanguageList FileOf(int count, const std::map<int, std::string>& replaced = {}) {
  // The mark makes the lines read as UTF-8. With a count of 0 it is all there is, which gives a
  // list without lines.
  std::string text = "\xEF\xBB\xBF";
  for (int i = 0; i < count; ++i) {
    const auto it = replaced.find(i);
    const std::string number = std::to_string(i);
    // Each line ends with a break, the last one too, so the list has exactly count lines even when
    // a replaced line is empty. A replacement whose index is not below count is ignored.
    text += (it != replaced.end() ? it->second : "L" + number) + "\r\n";
  }
  return LanguageList::FromBytes(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// What the three windows' creation steps set, slot by slot, in order.
struct Applied {
  // The vector keeps repeats and sequence. The maps would hide a slot that was set twice, because
  // the later text replaces the earlier one.
  std::vector<int> order;
  std::map<int, QString> texts;
  std::map<int, std::string_view> controls;
};

Applied ApplyAll(const LanguageList& list) {
  Applied applied;
  const auto message = [&](int slot, const QString& text) {
    applied.order.push_back(slot);
    applied.texts[slot] = text;
  };
  const auto caption = [&](const CaptionSlot& c, const QString& text) {
    applied.order.push_back(c.slot);
    applied.texts[c.slot] = text;
    applied.controls[c.slot] = c.control;
  };
  // The calls run main window, progress, About, and the expected orders below depend on it: slot
  // 70 comes before 67 to 69.
  ApplyMainWindowLanguage(list, message, caption);
  // First and last are the same slot, since the progress window has a single caption.
  ApplyCaptionSlots(list, kProgressCaptionSlot, kProgressCaptionSlot, caption);
  ApplyCaptionSlots(list, kAboutCaptionFirst, kAboutCaptionLast, caption);
  return applied;
}

// Both ends are included. The default for skipped matches no slot, because slots start at 0.
std::vector<int> Range(int first, int last, int skipped = -1) {
  std::vector<int> order;
  for (int s = first; s <= last; ++s) {
    if (s != skipped) order.push_back(s);
  }
  return order;
}

TEST(LanguageSlots, FileLengthDecidesWhichSlotsChange) {
  struct Case {
    int lines;
    std::vector<int> applied;
  };
  // Slot 52 has no control, so it is left out of the order though the file has a line for it.
  std::vector<int> upToProgress = Range(0, 66, 52);
  upToProgress.push_back(70);
  for (int s : {67, 68, 69}) upToProgress.push_back(s);
  // The main window's slots, then `later` main ones, then the other windows'.
  const auto mainThen = [](std::vector<int> later) {
    std::vector<int> order = Range(0, 66, 52);
    order.insert(order.end(), later.begin(), later.end());
    order.insert(order.end(), {70, 67, 68, 69});
    return order;
  };
  std::vector<int> about68 = Range(0, 66, 52);
  about68.insert(about68.end(), {67, 68});
  const Case cases[] = {
      {0, {}},                 // no file
      {20, Range(0, 19)},      // messages only, up to the missing line
      {24, Range(0, 23)},      // messages, no caption
      {30, Range(0, 29)},      // NFile to NImportImages
      {52, Range(0, 51)},      // up to NHelpIndex
      {53, Range(0, 51)},      // line 52 is passed over, 53 missing
      {67, Range(0, 66, 52)},  // the main window only
      {69, about68},           // About caption and text, not the button
      {71, upToProgress},      // progress caption included, not the later main ones
      {73, mainThen({71, 72})},
      {76, mainThen({71, 72, 73, 74, 75})},
      {83, mainThen({71, 72, 73, 74, 75, 76, 77, 78, 79})},          // 80 to 82 are no captions
      {90, mainThen({71, 72, 73, 74, 75, 76, 77, 78, 79, 83, 84})},  // nor 85 to 89
      {91, mainThen({71, 72, 73, 74, 75, 76, 77, 78, 79, 83, 84, 90})},
      {100, mainThen({71, 72, 73, 74, 75, 76, 77, 78, 79, 83, 84, 90, 91})},  // everything
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyAll(FileOf(c.lines)).order, c.applied) << c.lines << " lines";
  }
}

TEST(LanguageSlots, TextsReachTheirControls) {
  // 71 lines reach slot 70, the highest one looked up below. A slot that was not applied makes
  // at() throw, which fails the test.
  const Applied applied = ApplyAll(FileOf(71));
  EXPECT_EQ(applied.texts.at(0), QStringLiteral("L0"));
  EXPECT_EQ(applied.texts.at(23), QStringLiteral("L23"));
  const std::map<int, std::string_view> some{
      {24, "NFile"},       {30, "NImportList"}, {51, "NHelpIndex"}, {53, "NAbout"},
      {54, "ListGroup"},   {66, "SaveButton"},  {67, "AboutForm"},  {68, "TextLabel"},
      {69, "CloseButton"}, {70, "ProgressForm"}};
  for (const auto& [slot, control] : some) {
    EXPECT_EQ(applied.controls.at(slot), control) << slot;
    EXPECT_EQ(FindCaptionSlot(slot)->ControlName(),
              QString::fromLatin1(control.data(), control.size()));
    EXPECT_EQ(applied.texts.at(slot), QStringLiteral("L%1").arg(slot));
  }
}

TEST(LanguageSlots, OnlyLineTwoConvertsBackslashN) {
  std::array<QString, kMessageSlotCount> messages;
  ApplyMessageSlots(FileOf(24, {{2, "A\\nB"}, {9, "A\\nB"}}), messages);
  EXPECT_EQ(messages[2], QString("A\n\rB"));
  EXPECT_EQ(messages[9], QString("A\\nB"));
  // The list itself keeps line 2 as written.
  EXPECT_EQ(FileOf(24, {{2, "A\\nB"}}).Line(2), QString("A\\nB"));
}

TEST(LanguageSlots, EmptyLinesAreEmptyTexts) {
  std::array<QString, kMessageSlotCount> messages;
  // The filled-in default would still be there if an empty line were taken for a missing one.
  messages.fill(QStringLiteral("default"));
  // The result is true because all 24 lines exist; an empty line does not count as missing.
  EXPECT_TRUE(ApplyMessageSlots(FileOf(24, {{2, ""}, {23, ""}}), messages));
  EXPECT_EQ(messages[2], QString());
  EXPECT_EQ(messages[23], QString());
  EXPECT_EQ(messages[22], QStringLiteral("L22"));
}

TEST(LanguageSlots, Utf8AndWindows1251FilesGiveTheSameTexts) {
  std::string text;
  // The lines come straight from the table, so a built-in text with a character that Windows-1251
  // lacks would make the two files differ.
  for (const CaptionSlot& c : kCaptionSlots) text += c.DefaultText().toStdString() + "\r\n";
  const std::string cp1251 = Utf8ToCp1251(text);
  const std::string utf8 = "\xEF\xBB\xBF" + text;
  const LanguageList fromAnsi = LanguageList::FromBytes(QByteArray(cp1251.data(), cp1251.size()));
  const LanguageList fromUtf8 = LanguageList::FromBytes(QByteArray(utf8.data(), utf8.size()));
  ASSERT_EQ(fromUtf8.Count(), static_cast<int>(kCaptionSlots.size()));
  EXPECT_EQ(fromAnsi.Lines(), fromUtf8.Lines());
  // The two leading blanks are part of the caption and must survive reading.
  EXPECT_EQ(fromUtf8.Line(42), QStringLiteral("  О программе Tessellon"));
}

TEST(LanguageSlots, TableCoversEveryCaptionSlotOnce) {
  // The loop runs one past the last slot to check that the lookup finds nothing there.
  for (int slot = 0; slot <= kLanguageSlotCount; ++slot) {
    const CaptionSlot* caption = FindCaptionSlot(slot);
    // Spelled out range by range and apart from the table, so an entry added to or lost from the
    // table fails here until this condition agrees.
    const bool expected =
        (slot >= kMainCaptionFirst && slot <= kPictureCaptionLast && slot != 52) ||
        (slot >= kCardCaptionFirst && slot <= kCardCaptionLast) ||
        (slot >= kSettingCaptionFirst && slot <= kSettingCaptionLast) ||
        slot == kBackgroundCaptionSlot || (slot >= kNameCaptionFirst && slot <= kNameCaptionLast) ||
        (slot >= kExportCaptionFirst && slot <= kExportCaptionLast) ||
        slot == kHistoryCaptionSlot ||
        (slot >= kNameToolCaptionFirst && slot <= kNameToolCaptionLast) ||
        slot == kRomChoiceCaptionSlot || slot == kRegionOrderCaptionSlot;
    ASSERT_EQ(caption != nullptr, expected) << slot;
    if (caption) {
      EXPECT_EQ(caption->slot, slot);
    }
  }
  EXPECT_EQ(FindCaptionSlot(54)->DefaultText(), QStringLiteral(" Список игр: "));
  EXPECT_EQ(FindCaptionSlot(70)->window, CaptionWindow::Progress);
  EXPECT_EQ(FindCaptionSlot(68)->window, CaptionWindow::About);
}

// The English file users copy as lang.dat must fill every slot the way the
// built-in texts do: the same blanks around captions, breaks only in line 2.
TEST(LanguageSlots, EnglishFileFillsEverySlot) {
  const LanguageList list =
      LanguageList::FromFile(QStringLiteral(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"));
  // Must stop the test on failure, because the loop below dereferences Line(slot) for each slot
  // without checking it.
  ASSERT_EQ(list.Count(), kLanguageSlotCount);
  const Applied applied = ApplyAll(list);
  // 24 messages and every caption, each applied once.
  EXPECT_EQ(applied.order.size(), 24u + kCaptionSlots.size());
  EXPECT_TRUE(applied.texts.at(2).contains(QStringLiteral("\n\r")));
  for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
    // Looks at the raw line, where the break is still a backslash and an n. Only slot 2 converts
    // it, so anywhere else the user would see those two characters.
    EXPECT_FALSE(list.Line(slot)->contains(QStringLiteral("\\n")) && slot != 2) << slot;
    if (const CaptionSlot* c = FindCaptionSlot(slot)) {
      const QString text = *list.Line(slot);
      const QString def = c->DefaultText();
      EXPECT_EQ(text.startsWith(u' '), def.startsWith(u' ')) << slot;
      // Two blanks are checked apart from one, so that a caption with a deeper indent does not
      // lose part of it in translation.
      EXPECT_EQ(text.startsWith(QStringLiteral("  ")), def.startsWith(QStringLiteral("  ")));
      EXPECT_EQ(text.endsWith(u' '), def.endsWith(u' ')) << slot;
    }
  }
  EXPECT_EQ(applied.texts.at(23), QStringLiteral("Tessellon - MDB.DAT Editor"));
}

}  // namespace
}  // namespace tessellon::ui
