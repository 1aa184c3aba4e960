// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/reports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "container/mdb_file.h"
#include "container/scramble.h"
#include "support/sample_library.h"

namespace tessellon {
namespace {

// Checks the sentences shown to the user after imports, exports, saves and card fixes, in Russian
// and English. Each test fills a result struct by hand, passes it with one of these two shared
// text sets to a report function and compares the whole string, so blank lines and non-breaking
// spaces count as well. Tests that need other texts build their own set and leave these alone. The
// last tests tie reason codes to the sentences that the reading and writing code gives, so that
// the two wordings cannot drift apart.
const LanguageTexts kRussian(BuiltInLanguage::Russian);
const LanguageTexts kEnglish(BuiltInLanguage::English);

// The third field is the same "detail" for every entry. It appears in none of the expected
// reports, which shows that for these reasons the wording comes from the language texts.
PassedOverEntry Entry(std::string name, PassedOverEntry::Reason reason) {
  return {std::move(name), reason, "detail"};
}

TEST(TextHelpers, FillInReplacesEachPlaceholderOnceAndLeavesTheRest) {
  // Placeholders are filled in one pass over the pattern, so an argument that contains %2 is not
  // expanded again. A number without an argument stays, as %3 does with one argument, and so does
  // a percent sign with no digit after it.
  const struct {
    const char* pattern;
    std::vector<std::string> arguments;
    const char* expected;
  } cases[] = {
      {"%1 of %2", {"3", "7"}, "3 of 7"},
      {"%2, then %1", {"a", "b"}, "b, then a"},
      // A file named "%2" is shown as it is, never filled in itself.
      {"%1 already exists", {"%2.bin", "x"}, "%2.bin already exists"},
      {"%1 and %3", {"a"}, "a and %3"},
      {"100% sure: %1", {"yes"}, "100% sure: yes"},
      {"ends in %", {"a"}, "ends in %"},
  };
  for (const auto& c : cases) {
    // These views point into c.arguments, which lives as long as the table.
    const std::vector<std::string_view> views(c.arguments.begin(), c.arguments.end());
    std::string text;
    // FillIn takes a braced list, whose length is fixed in the source, so each argument count
    // needs its own call. A new case with three arguments needs a third branch, or text stays
    // empty.
    if (views.size() == 1) text = FillIn(c.pattern, {views[0]});
    if (views.size() == 2) text = FillIn(c.pattern, {views[0], views[1]});
    EXPECT_EQ(text, c.expected) << c.pattern;
  }
  EXPECT_EQ(WithNumber("Not added: %1.", 4), "Not added: 4.");
  // When the placeholder is missing, the number is added at the end after a blank, so a faulty
  // translation still tells the user how many.
  EXPECT_EQ(WithNumber("Not added:", 4), "Not added: 4") << "a translation that lost %1";
}

TEST(TextHelpers, ShownBytesKeepsUtf8AndMarksEveryOtherByte) {
  EXPECT_EQ(ShownBytes("Игра.png"), "Игра.png");
  // The literal is split because b is a hex digit and would otherwise become part of the \xFF
  // escape.
  EXPECT_EQ(ShownBytes("a\xFF"
                       "b"),
            "a\uFFFDb");
  // A Windows-1251 name ("Игра") is no UTF-8: one mark per byte.
  EXPECT_EQ(ShownBytes("\xC8\xE3\xF0\xE0"), "\uFFFD\uFFFD\uFFFD\uFFFD");
  // A refused sequence gives one mark for each of its bytes, not one for the whole: two here,
  // three for the surrogate and two for the sequence that is cut short.
  EXPECT_EQ(ShownBytes("\xC0\xAF"), "\uFFFD\uFFFD") << "an overlong form";
  EXPECT_EQ(ShownBytes("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD") << "a UTF-16 surrogate";
  EXPECT_EQ(ShownBytes("\xE2\x82"), "\uFFFD\uFFFD") << "cut short";
}

TEST(LanguageTextsTest, FileLinesReplaceTheirSlotsAndTheRestStayBuiltIn) {
  // Three lines fill slots 0 to 2. Later slots come from the built-in language, which is Russian
  // unless a second argument names another.
  const LanguageTexts texts = LanguageTexts::FromLines({"zero", "", "two"});
  EXPECT_EQ(texts.Text(0), "zero");
  EXPECT_EQ(texts.Text(1), "") << "an empty line is an empty text";
  EXPECT_EQ(texts.Text(2), "two");
  EXPECT_EQ(texts.Text(kShowGameSlot), "Показать игру");
  EXPECT_EQ(LanguageTexts::FromLines({}, BuiltInLanguage::English).Text(kShowGameSlot),
            "Show game");
  // A slot number outside the table gives an empty text instead of failing, on both sides.
  EXPECT_EQ(texts.Text(-1), "");
  EXPECT_EQ(texts.Text(100000), "");
}

TEST(LanguageTextsTest, AFileTextIsReadLikeLangDatWithLineBreaksInEveryLine) {
  // The literal is split after the mark because a is a hex digit. CR LF, LF and CR each end a line
  // here, and a written backslash-n becomes a plain LF, not the LF CR that the slot messages get.
  const LanguageTexts texts = LanguageTexts::FromFileText(
      "\xEF\xBB\xBF"
      "a\r\nb\nc\rd\\ne\r\n\r\n#language: xx\n",
      BuiltInLanguage::English);
  EXPECT_EQ(texts.Text(0), "a");
  EXPECT_EQ(texts.Text(1), "b");
  EXPECT_EQ(texts.Text(2), "c");
  EXPECT_EQ(texts.Text(3), "d\ne");
  EXPECT_EQ(texts.Text(4), "") << "an empty line is an empty text";
  EXPECT_EQ(texts.Text(5), BuiltInText(BuiltInLanguage::English, 5)) << "the language line";
  EXPECT_EQ(LanguageTexts::FromFileText("x\0y\nz").Text(1), RussianText(1)) << "NUL ends it";
}

TEST(ImportReports, SayWhatWasAddedAndWhatWasPassedOverInEitherLanguage) {
  PictureImportResult twoLeftOut;
  twoLeftOut.added = 3;
  twoLeftOut.passedOver = {Entry("tiny.png", PassedOverEntry::TooSmall),
                           Entry("broken.jpg", PassedOverEntry::LoadFailed)};
  PictureImportResult full;
  full.added = 1;
  full.overLimit = 2;
  // A copy, so the files passed over are the same as in twoLeftOut and only the limit part is new.
  PictureImportResult both = twoLeftOut;
  both.overLimit = 5;
  // A result with nothing left out gives an empty report, so there is nothing to show. The limit
  // alone is reported without the count of added games. When both parts apply, a blank line
  // separates them.
  const struct {
    const char* name;
    // A reference can hold the temporary of the first case because brace initialization of the
    // array keeps that temporary alive as long as the array.
    const PictureImportResult& result;
    const LanguageTexts& texts;
    std::string expected;
  } cases[] = {
      {"nothing passed over", PictureImportResult{}, kRussian, ""},
      {"two, Russian", twoLeftOut, kRussian,
       "Добавлено игр: 3. Пропущено файлов (2):\n"
       "tiny.png: изображение меньше 120\u00a0x\u00a0112\n"
       "broken.jpg: не удалось прочитать изображение"},
      {"two, English", twoLeftOut, kEnglish,
       "Games added: 3. Files passed over (2):\n"
       "tiny.png: the picture is smaller than 120\u00a0x\u00a0112\n"
       "broken.jpg: the picture cannot be read"},
      {"the list filled up", full, kEnglish,
       "The list is full: it can hold at most 65535 games. Not added: 2."},
      {"both", both, kRussian,
       "Добавлено игр: 3. Пропущено файлов (2):\n"
       "tiny.png: изображение меньше 120\u00a0x\u00a0112\n"
       "broken.jpg: не удалось прочитать изображение\n\n"
       "Список заполнен: в нём может быть не больше 65535 игр. Не добавлено: 5."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureImportReport(c.result, c.texts), c.expected) << c.name;
}

TEST(ImportReports, ListTwentyEntriesAndCountTheRest) {
  RomImportResult result;
  // The names run from rom0.bin to rom24.bin. The first twenty are listed, up to rom19.bin, and
  // the other five appear only as a number in the last line.
  for (int i = 0; i < 25; ++i) result.nameTooLong.push_back("rom" + std::to_string(i) + ".bin");
  const std::string report = RomImportReport(result, kRussian);
  // The heading counts all 25 files, not just the twenty that are listed.
  EXPECT_TRUE(
      report.starts_with("Добавлено игр: 0. Пропущено файлов (25):\nrom0.bin: "
                         "название длиннее 55\u00a0символов\n"))
      << report;
  EXPECT_NE(report.find("rom19.bin"), std::string::npos);
  EXPECT_EQ(report.find("rom20.bin"), std::string::npos);
  EXPECT_TRUE(report.ends_with("\n…и ещё 5")) << report;
}

TEST(ExportReports, NameTheGameAndWhyItsPictureWasNotWritten) {
  HtmlExportResult result;
  result.picturesWritten = 8;
  // The last flag selects the reason. When it is true the text about forbidden characters is used
  // and the reason field is empty; when it is false the given reason is shown as it is.
  result.passedOver = {{2, "A/B", "", true}, {5, "Sonic", "No space left on device", false}};
  EXPECT_EQ(HtmlExportReport(result, kEnglish),
            "Games written: 8. Games passed over (2):\n"
            "A/B: the name holds / : or \\\n"
            "Sonic: No space left on device");
  EXPECT_EQ(HtmlExportReport(HtmlExportResult{}, kEnglish), "");
}

TEST(ImportReports, ThePlaceholderWarningFollowsTheReportWhenTheOutcomeHasIt) {
  editor::Outcome outcome;
  // Without the warning the report comes back unchanged.
  EXPECT_EQ(WithPlaceholderWarning("report", outcome, kEnglish), "report");
  outcome.warnings.push_back(editor::Warning::PlaceholderName);
  // With an empty report the warning stands alone, with no blank line before it. The check below
  // has a report, so there a blank line separates the two.
  EXPECT_EQ(WithPlaceholderWarning("", outcome, kRussian),
            "В некоторых именах не осталось ни одного символа, который показывает консоль: такие "
            "игры названы NewGame.");
  EXPECT_TRUE(WithPlaceholderWarning("report", outcome, kEnglish)
                  .starts_with("report\n\nSome names kept no character"));
}

TEST(RomGamesReports, CountEveryKindOfResultAndListTheirNames) {
  RomGamesResult result;
  result.addedWithPicture = 2;
  // A game added without a picture is only counted: c.bin does not appear in the expected text.
  result.addedWithout.resize(1);
  result.addedWithout[0].rom = "c.bin";
  result.passedOver = {{"long.bin", RomGameName::TooLong}};
  result.renamed = {{"b&w.bin", {RomGameName::CharactersLeftOut, "bw"}}};
  result.picturesNotUsed = {"extra.png"};
  // The taken picture comes first and the others that fitted follow in brackets, so the user can
  // see what the choice was.
  result.ambiguous = {{"alpha", "alpha.png", {"Alpha.jpg", "alpha.gif"}}};
  result.overLimit = 1;
  EXPECT_EQ(RomGamesSummary(result, kEnglish),
            "Added with a picture: 2\nAdded without a picture: 1\nPictures not used: 1\n\n"
            "ROM files passed over (1):\nlong.bin: the name is longer than 55\u00a0characters\n\n"
            "ROM names the name rules change (and the name the game would get)\nb&w.bin → bw\n"
            "extra.png\n\n"
            "Pictures whose names fit a game as well as the one taken:\n"
            "alpha: alpha.png (Alpha.jpg, alpha.gif)\n\n"
            "The list is full: it can hold at most 65535 games. Not added: 1.");
  // The three counts are shown even at zero, while each section with a heading needs at least one
  // entry.
  EXPECT_EQ(RomGamesSummary(RomGamesResult{}, kRussian),
            "Добавлено игр с изображением: 0\nДобавлено игр без изображения: 0\n"
            "Не использовано изображений: 0");
}

TEST(FixReports, DescribeThePlanAskAndReportWhatWasAndWasNotDone) {
  const GameLibrary library = testing::SampleLibrary(3);
  CardFixPlan plan;
  // The second field is a game's index from 0, and the text shows it from 1: index 1 becomes "2."
  // in the second action. Adding a game for a ROM shows a plus sign in place of a number.
  plan.actions = {
      {CardFixAction::RenameRom, 0, "game 0.bin", "Game 0.bin", "", "", false},
      {CardFixAction::RenameGame, 1, "Gane 1.bin", "", "Gane 1", "", false},
      {CardFixAction::AddGameForRom, 0, "new.bin", "", "new", "new.png", false},
  };
  CardFixLeft left;
  left.finding.name = "Game 2";
  left.why = CardFixLeft::NameTaken;
  left.file = "Game 2.bin";
  plan.left = {left};
  const FixPlanText described = DescribeFixPlan(plan, library, kEnglish);
  EXPECT_EQ(described.actions,
            (std::vector<std::string>{"ROM game 0.bin → Game 0.bin",
                                      "2. \"Game 1\" → \"Gane 1\" (ROM Gane 1.bin)",
                                      "+ \"new\" (ROM new.bin, new.png)"}));
  // The question repeats the same action strings, then lists what is left alone and why, so the
  // user agrees to exactly what the report later refers to.
  EXPECT_EQ(described.question, "To be done (no file is deleted):\n" + described.actions[0] + '\n' +
                                    described.actions[1] + '\n' + described.actions[2] +
                                    "\n\nLeft as it is:\nGame 2 — Game 2.bin already exists\n\n"
                                    "Go ahead? Undo takes it all back.");

  editor::CardFixOutcome fixed;
  // The first field is an index into described.actions, and the flag after it says whether the
  // action was done. The third line was done but its picture was refused, so it stays under the
  // done heading with the reason added.
  fixed.lines = {{0, false, FileRenameOutcome::Exists, "Game 0.bin", "", "", false},
                 {1, true, FileRenameOutcome::Done, "", "", "", false},
                 {2, true, FileRenameOutcome::Done, "", "", "new.png", true}};
  // The report works from the described plan and not from the library, so its lines match the
  // question the user answered even though the library may have changed since.
  const FixReportText russian = FixReport(described, fixed, kRussian);
  EXPECT_TRUE(russian.refusedAny);
  EXPECT_EQ(russian.text, "Сделано: 2\n" + described.actions[1] + '\n' + described.actions[2] +
                              ": new.png — изображение меньше 120\u00a0x\u00a0112\n\n"
                              "Не сделано: 1\n" +
                              described.actions[0] + ": Game 0.bin уже есть");

  // Missing names the file that was looked for, while Failed shows the system's own words. The
  // third action has no line, so it is counted neither as done nor as refused.
  fixed.lines = {{0, false, FileRenameOutcome::Missing, "game 0.bin", "", "", false},
                 {1, false, FileRenameOutcome::Failed, "", "Read-only file system", "", false}};
  const FixReportText english = FixReport(described, fixed, kEnglish);
  EXPECT_EQ(english.text, "Done: 0\n\nNot done: 2\n" + described.actions[0] +
                              ": game 0.bin is no longer there\n" + described.actions[1] +
                              ": Read-only file system");
  // An outcome without lines refused nothing.
  EXPECT_FALSE(FixReport(described, {}, kEnglish).refusedAny);
}

TEST(WindowTitles, NameTheFileAndTheUnsavedStateAfterTheCaption) {
  // A copy of its own, since emptying the caption slot of the shared set would change every other
  // case.
  LanguageTexts noCaption(BuiltInLanguage::English);
  noCaption.Set(kWindowTitleSlot, "");
  const struct {
    const LanguageTexts& texts;
    const char* path;
    bool modified;
    const char* expected;
  } cases[] = {
      {kRussian, "", false, "Tessellon - Редактор MDB.DAT"},
      {kRussian, "", true, "Без имени* - Tessellon - Редактор MDB.DAT"},
      {kEnglish, "/media/card/MDB.DAT", false, "MDB.DAT - Tessellon - MDB.DAT Editor"},
      {kEnglish, "/media/card/MDB.DAT", true, "MDB.DAT* - Tessellon - MDB.DAT Editor"},
      {kEnglish, "/home/u/Списки/игры.dat", false, "игры.dat - Tessellon - MDB.DAT Editor"},
      {noCaption, "/a/list.dat", true, "list.dat*"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitle(c.texts, c.path, c.modified), c.expected);
}

TEST(FileMessages, NameTheFileAndTheReasonOnTheirOwnLine) {
  // The text takes the first line, and the file and reason share the second with a colon between
  // them. A part that is empty drops its separator too, so no case leaves a stray colon or an
  // empty line.
  const struct {
    const char* text;
    const char* file;
    const char* reason;
    const char* expected;
  } cases[] = {
      {"Error while saving", "/a/MDB.DAT", "Permission denied",
       "Error while saving\n/a/MDB.DAT: Permission denied"},
      {"", "/a/MDB.DAT", "Permission denied", "/a/MDB.DAT: Permission denied"},
      {"Error while saving", "", "Permission denied", "Error while saving\nPermission denied"},
      {"Error while saving", "/a/MDB.DAT", "", "Error while saving\n/a/MDB.DAT"},
      {"", "", "Permission denied", "Permission denied"},
  };
  for (const auto& c : cases) EXPECT_EQ(NamingFile(c.text, c.file, c.reason), c.expected);
}

TEST(ReasonTexts, ACodeIsSaidInTheLanguageWithItsFiguresAndElseInEnglish) {
  LanguageTexts english(BuiltInLanguage::English);
  // After this call a code gives the core's own sentence even if the set has a text for it.
  // kEnglish did not get this call, so it still looks its texts up.
  UseEnglishReasons(english);
  // The figures of a code fill its text in order, so 2 and 9 become "2 из 9". The core's sentence
  // is used when there is no code, when an error number has no text, and for a picture that is too
  // small.
  const struct {
    const char* name;
    CodedReason coded;
    const LanguageTexts& texts;
    const char* expected;
  } cases[] = {
      {"a refusal with a figure", CodedReason::Of(ReasonCode::ListShorterThanCount, 6), kRussian,
       "Файл слишком короток для 6 игр, которые указаны в его заголовке"},
      {"two figures", CodedReason::Of(ReasonCode::ListBadPictureBlocks, 2, 9), kRussian,
       "В 2 из 9 блоков изображений нет подписи изображения"},
      {"the limit", CodedReason::Of(ReasonCode::TooManyGames, 65536), kRussian,
       "Список может содержать не больше 65535 игр, а в этом их 65536."},
      {"an error number with a text", CodedReason::OfSystem(EACCES), kRussian, "Доступ запрещён"},
      {"the same in English", CodedReason::OfSystem(ENOSPC), kEnglish, "No space left on device"},
      {"an error number without a text", CodedReason::OfSystem(EXDEV), kRussian, "the sentence"},
      {"no code", CodedReason{}, kRussian, "the sentence"},
      {"a picture too small has its own box", CodedReason::Of(ReasonCode::PictureTooSmall, 9, 9),
       kRussian, "the sentence"},
      {"English keeps the core's sentence", CodedReason::Of(ReasonCode::PictureTooLarge), english,
       "the sentence"},
      {"a picture", CodedReason::Of(ReasonCode::PictureTooLarge), kRussian,
       "изображение слишком велико, чтобы его прочитать"},
  };
  for (const auto& c : cases) {
    // "the sentence" stands for the core's wording, so each case shows whether the text was looked
    // up or passed through.
    EXPECT_EQ(ReasonText(c.texts, c.coded, "the sentence"), c.expected) << c.name;
  }
}

// The English text of a code says what the core's own sentence says, figures
// and all: the reader's refusals, the limit and the system's error numbers.
TEST(ReasonTexts, EnglishTextsMatchTheSentencesTheCoreGives) {
  // A valid list is the starting point, and each copy below is damaged in one way, so that only
  // one refusal can apply.
  std::vector<std::uint8_t> whole = SerializeMdb(testing::SampleLibrary(3));
  std::vector<std::uint8_t> unsigned_ = whole;
  // Flipping all eight bits changes the byte whatever its value is.
  unsigned_[4] ^= 0xFF;  // inside the scrambled signature
  std::vector<std::uint8_t> trailing = whole;
  // Adds five zero bytes after a complete list.
  trailing.resize(whole.size() + 5);
  std::vector<std::uint8_t> shortOfGames = whole;
  // Cuts ten bytes off the end and leaves the count in the header, so the games no longer fit in
  // the file.
  shortOfGames.resize(whole.size() - 10);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ReasonCode code;
  } files[] = {
      {"shorter than a header", std::vector<std::uint8_t>(100, 0x5A),
       ReasonCode::ListShorterThanHeader},
      {"no signature", unsigned_, ReasonCode::ListWithoutSignature},
      {"bytes after the list", trailing, ReasonCode::ListTrailingBytes},
      {"too short for its games", shortOfGames, ReasonCode::ListShorterThanCount},
  };
  for (const auto& file : files) {
    GameLibrary library;
    const MdbReadOutcome read = ParseMdb(file.bytes, library);
    ASSERT_EQ(read.result, MdbReadInvalid) << file.name;
    EXPECT_EQ(read.coded.code, file.code) << file.name;
    // The fallback is empty on purpose: a code without an English text would give "" and fail here
    // instead of passing the core's sentence through.
    EXPECT_EQ(ReasonText(kEnglish, read.coded, ""), read.reason) << file.name;
    EXPECT_NE(ReasonText(kRussian, read.coded, ""), read.reason) << file.name;
  }

  GameLibrary full;
  full.Games.resize(kMaxGamesInFile + 1);
  // The folder does not exist either, so getting TooManyGames shows that the count is refused
  // before the path can cause an error.
  const MdbWriteOutcome written = WriteMdbFile(full, "/nonexistent-folder/MDB.DAT", {});
  ASSERT_EQ(written.kind, MdbWriteOutcome::TooManyGames);
  EXPECT_EQ(ReasonText(kEnglish, written.coded, ""), written.reason);

  // The language files carry the desktop's (glibc's) words; the page's C
  // library words a few errors otherwise.
#if defined(__GLIBC__)
  for (const int error : {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EEXIST, EISDIR, ENOTDIR,
                          EIO, ENOMEM, EFBIG, ENAMETOOLONG, ELOOP}) {
    const CodedReason coded = CodedReason::OfSystem(error);
    // Compared with strerror itself, not with fixed strings, so the English texts must match the C
    // library's words exactly.
    EXPECT_EQ(ReasonText(kEnglish, coded, ""), std::strerror(error)) << error;
    EXPECT_NE(ReasonText(kRussian, coded, ""), std::strerror(error)) << error;
  }
#endif
}

TEST(ReasonTexts, TheSystemsReasonOfAFailedWriteCarriesItsNumber) {
  // One game is well within the limit, so the write gets as far as the file system, which reports
  // that the folder does not exist.
  const MdbWriteOutcome written =
      WriteMdbFile(testing::SampleLibrary(1), "/nonexistent-folder/MDB.DAT", {});
  ASSERT_FALSE(written.Ok());
  EXPECT_EQ(written.coded.code, ReasonCode::System);
  EXPECT_EQ(written.coded.systemError, ENOENT);
  // The reason passed as the fallback is the core's, so a Russian sentence here proves that the
  // error number was kept and looked up.
  EXPECT_EQ(ReasonText(kRussian, written.coded, written.reason), "Нет такого файла или каталога");
}

}  // namespace
}  // namespace tessellon
