// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/html_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "container/list_ops.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::MakeGame;
using testing::ReadBytes;
using testing::TempDir;

// Exports game libraries as an HTML page with an images folder beside it and checks both from the
// disk. A test fills a GameLibrary, calls ExportHtmlCatalogue with a path in a TempDir and reads
// the results back: ReadText and PageLines cut the page into lines, Row builds the line expected
// for a game, and Files lists what lies in the folder. The row, the picture file and the number of
// a game must agree, also where names clash, cannot be file names or cannot be written. Rows start
// at line index 4, after four lines of opening markup.
std::string ReadText(const std::string& path) {
  const auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Cuts the page at each CR LF and drops the pair. When no further pair is found, start stands just
// after the last one, so it equals the page size only if the page ends in CR LF. A bare LF stays
// inside its line and makes a comparison with Row fail.
std::vector<std::string> PageLines(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(page.substr(start, end - start));
  }
  EXPECT_EQ(start, page.size()) << "text after the last CR LF";
  return lines;
}

// The link and the visible text are separate arguments because they are escaped differently: the
// link takes percent codes as well as entities, the text entities only. Pass both already escaped.
// The number is the game's place in the library counted from 1, not its place among the rows.
std::string Row(const std::string& link, int number, const std::string& text) {
  return "<tr><td><img src=\"images\\" + link + ".png\"></img></td><td valign=\"middle\">" +
         std::to_string(number) + ". " + text + "</td></tr>";
}

// Games "G<first>" to "G<last>", each with the picture of its number.
void AddNumberedGames(GameLibrary& library, int first, int last) {
  for (int i = first; i <= last; ++i) {
    const std::string number = std::to_string(i);
    library.Games.push_back(MakeGame("G" + number, i));
  }
}

// Folders are listed as well as files. The iterator promises no order, so the paths are sorted to
// make two listings comparable. A link to a folder is not entered.
std::vector<std::string> Files(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    files.push_back(fs::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(HtmlExport, OneGameGivesSevenLinesAndAnRgbPicture) {
  TempDir dir;
  GameLibrary library;
  AddGame(library, kDefaultGameName);
  std::vector<BatchProgress> steps;
  const HtmlExportResult result = ExportHtmlCatalogue(
      library, dir.File("games.html"), [&](const BatchProgress& step) { steps.push_back(step); });

  ASSERT_TRUE(result.outcome.Ok()) << result.outcome.reason;
  EXPECT_EQ(ReadText(dir.File("games.html")),
            "<html>\r\n"
            "<head><title>Sega Vantor Games</title></head>\r\n"
            "<body>\r\n"
            "<table border=1>\r\n"
            "<tr><td><img src=\"images\\NewGame.png\"></img></td><td valign=\"middle\">1. "
            "NewGame</td></tr>\r\n"
            "</table>\r\n"
            "</body></html>\r\n");
  // The row takes 89 bytes: 14 for the name, which stands in both the link and the text, and 75
  // for the markup, the extension and the number.
  EXPECT_EQ(PageLines(ReadText(dir.File("games.html"))).at(4).size(), 89u);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].percent, 0u);

  const std::string png = dir.File("images/NewGame.png");
  const auto bytes = ReadBytes(png);
  // A PNG starts with an 8-byte signature, then the header chunk's length, type, width and height
  // at 4 bytes each. That puts the bit depth at offset 24 and the colour type at 25, so the file
  // must be longer than 26 bytes or less is read than was meant.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], 2) << "colour type RGB";
  PictureLoadResult load = LoadPictureFile(png);
  ASSERT_EQ(load.kind, PictureLoadResult::Ok);
  Bitmap expected;
  DecodePicture(library.Games[0].Picture(), expected);
  // PNG loses nothing, so the file must give back the game's decoded picture pixel for pixel.
  EXPECT_EQ(load.bitmap, expected);
}

TEST(HtmlExport, PicturesMatchTheirGamesAndProgressNeverShows100) {
  TempDir dir;
  GameLibrary library;
  AddNumberedGames(library, 0, 3);
  std::vector<std::uint32_t> percents;
  ExportHtmlCatalogue(library, dir.File("page.htm"),
                      [&](const BatchProgress& step) { percents.push_back(step.percent); });
  // Each step tells the share of games before the current one: 0, 1, 2 and 3 of 4.
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{0, 25, 50, 75}));
  for (std::uint32_t i = 0; i < 4; ++i) {
    Bitmap expected;
    DecodePicture(library.Games[i].Picture(), expected);
    const std::string number = std::to_string(i);
    EXPECT_EQ(LoadPictureFile(dir.File("images/G" + number + ".png")).bitmap, expected);
  }
}

// A folder named "G3.png" makes just that one write fail. The export goes on, the failed game gets
// no row, and the games after it keep their numbers 4 and 5.
TEST(HtmlExport, AGameWhosePictureCannotBeWrittenLeavesAGapInTheNumbers) {
  TempDir dir;
  GameLibrary library;
  AddNumberedGames(library, 1, 5);
  fs::create_directories(dir.Path() / "images" / "G3.png");  // in the way of the third file

  std::vector<std::uint32_t> percents;
  const HtmlExportResult result =
      ExportHtmlCatalogue(library, dir.File("page.html"),
                          [&](const BatchProgress& step) { percents.push_back(step.percent); });

  ASSERT_TRUE(result.outcome.Ok());
  const auto lines = PageLines(ReadText(dir.File("page.html")));
  // Four lines before the rows, four rows and two closing lines.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4], Row("G1", 1, "G1"));
  EXPECT_EQ(lines[5], Row("G2", 2, "G2"));
  EXPECT_EQ(lines[6], Row("G4", 4, "G4"));
  EXPECT_EQ(lines[7], Row("G5", 5, "G5"));
  // The step of 40 is missing: it belongs to G3, and a game that gets no file reports no step.
  EXPECT_EQ(percents, (std::vector<std::uint32_t>{0, 20, 60, 80}));
  EXPECT_EQ(result.picturesWritten, 4u);
  ASSERT_EQ(result.passedOver.size(), 1u);
  // The index counts from 0, so G3 is 2 here while its row would have shown 3.
  EXPECT_EQ(result.passedOver[0].index, 2u);
}

TEST(HtmlExport, NamesFromAFileNeverWriteOutsideImages) {
  TempDir dir;
  // The page goes one folder down, so that a name climbing out of "images" lands where Files still
  // lists it.
  fs::create_directory(dir.Path() / "out");
  GameLibrary library;
  // Separators of both kinds, a drive prefix, a control character and ".." are refused, not
  // cleaned up: six of the seven games are passed over, and "ok" keeps its place as number 6.
  for (const char* name : {"../evil", "..\\evil", "c:evil", "/evil", "tab\tevil", "ok", ".."}) {
    library.Games.push_back(MakeGame(name, 1));
  }
  const HtmlExportResult result = ExportHtmlCatalogue(library, dir.File("out/page.html"));

  ASSERT_TRUE(result.outcome.Ok());
  EXPECT_EQ(Files(dir.Path()),
            (std::vector<std::string>{"out", "out/images", "out/images/ok.png", "out/page.html"}));
  const auto lines = PageLines(ReadText(dir.File("out/page.html")));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], Row("ok", 6, "ok"));
  EXPECT_EQ(result.passedOver.size(), 6u);
}

// Follows each name into three places with rules of their own: the file keeps the characters, the
// link must lead a browser to that file, and the visible text must not be taken for markup.
TEST(HtmlExport, LinksEscapePercentAndNumberSignAndTextEscapesMarkup) {
  TempDir dir;
  GameLibrary library;
  library.Games.push_back(MakeGame("100% #1", 1));
  library.Games.push_back(MakeGame("a&b<\"c\">", 2));
  library.Games.push_back(MakeGame("\xC8\xE3\xF0\xE0", 3));  // Cyrillic "Igra" in Windows-1251
  library.Games.push_back(MakeGame("a?b", 4));
  library.Games.push_back(MakeGame("A\x98", 5));  // 0x98 has no character in Windows-1251
  ASSERT_TRUE(ExportHtmlCatalogue(library, dir.File("page.html")).outcome.Ok());

  const auto lines = PageLines(ReadText(dir.File("page.html")));
  ASSERT_EQ(lines.size(), 11u);
  // The file name gets U+FFFD for the byte without a character. The link spells out its UTF-8
  // bytes EF BF BD as percent codes, while the text shows a question mark.
  EXPECT_EQ(lines[8], Row("A%EF%BF%BD", 5, "A?"));  // the link names the file written:
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "A\xEF\xBF\xBD.png"));
  // In a link "%" starts a code and "#" a fragment, so they become %25 and %23; the space stays as
  // it is.
  EXPECT_EQ(lines[4], Row("100%25 %231", 1, "100% #1"));
  // The link needs the entities too, because it stands in a quoted attribute that a bare quotation
  // mark would end.
  EXPECT_EQ(lines[5], Row("a&amp;b&lt;&quot;c&quot;&gt;", 2, "a&amp;b&lt;&quot;c&quot;&gt;"));
  EXPECT_EQ(lines[6], Row("\xC8\xE3\xF0\xE0", 3, "\xC8\xE3\xF0\xE0"));  // 8-bit, as stored
  // A bare "?" would start the query part of the link and cut the file name short.
  EXPECT_EQ(lines[7], Row("a%3Fb", 4, "a?b"));
  // The files keep the names as they are (UTF-8 on this system).
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "100% #1.png"));
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "a&b<\"c\">.png"));
  // The name stored as C8 E3 F0 E0: the page keeps those bytes, the file name is their UTF-8 form.
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.png"));
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "a?b.png"));
}

TEST(HtmlExport, NamesThatWouldMakeHiddenFilesArePassedOverAndOnlyOurFilesAreTouched) {
  TempDir dir;
  fs::create_directory(dir.Path() / "images");
  // Files named like the temporaries of a write: not this export's, so kept.
  for (const char* name : {".notes.tessellon-secret", ".G1.png.tessellon-a1b2c3"}) {
    testing::WriteBytes(dir.File(std::string("images/") + name), {'k', 'e', 'e', 'p'});
  }
  GameLibrary library;
  // With the extension added, the first three names would give ".png", "..png" and "...png", which
  // all start with a dot. G1 is the fourth game and so keeps number 4.
  for (const char* name : {"", ".", "..", "G1"}) library.Games.push_back(MakeGame(name, 1));
  const HtmlExportResult result = ExportHtmlCatalogue(library, dir.File("page.html"));
  ASSERT_TRUE(result.outcome.Ok());
  EXPECT_EQ(
      Files(dir.Path()),
      (std::vector<std::string>{"images", "images/.G1.png.tessellon-a1b2c3",
                                "images/.notes.tessellon-secret", "images/G1.png", "page.html"}));
  ASSERT_EQ(result.passedOver.size(), 3u);
  EXPECT_EQ(result.passedOver[0].reason, "name would make a hidden file");
  const auto lines = PageLines(ReadText(dir.File("page.html")));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4], Row("G1", 4, "G1"));
}

// A picture of 63 colours in random places: slow to compress.
Game NoisyGame(std::string_view name, std::uint32_t seed) {
  Bitmap picture(kPictureWidth, kPictureHeight);
  std::uint32_t state = seed;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Unsigned arithmetic wraps at 32 bits by definition, so a seed gives the same picture on
      // every run.
      state = state * 1664525u + 1013904223u;
      // Takes the top six bits, because the low bits of such a generator repeat after few steps.
      // Values from 0 to 63 become levels from 1 to 253.
      const auto level = static_cast<std::uint8_t>((state >> 26) * 4 + 1);
      picture.SetPixel(x, y, MakeColor(level, static_cast<std::uint8_t>(255 - level), 9));
    }
  }
  const PaletteTable palette = *ReducePalette(picture);
  // A library of one game serves as the workbench: AddGame makes the entry, EncodePicture
  // overwrites its picture in place, and the caller gets a copy of the game.
  GameLibrary one;
  AddGame(one, name);
  EncodePicture(picture, palette, one.Games.back().Picture());
  return one.Games.front();
}

TEST(HtmlExport, LinksPlantedInImagesAreReplacedAndNeverWrittenThrough) {
  TempDir dir;
  testing::WriteBytes(dir.File("outside.png"), {'k', 'e', 'e', 'p'});
  fs::create_directory(dir.Path() / "images");
  fs::create_symlink(dir.File("outside.png"), dir.Path() / "images" / "G1.png");
  GameLibrary library;
  library.Games.push_back(MakeGame("G1", 1));

  ASSERT_TRUE(ExportHtmlCatalogue(library, dir.File("page.html")).outcome.Ok());
  // Had the export opened the link and written to it, these bytes would now be a PNG.
  EXPECT_EQ(ReadText(dir.File("outside.png")), "keep");
  EXPECT_FALSE(fs::is_symlink(dir.Path() / "images" / "G1.png"));
  EXPECT_EQ(LoadPictureFile(dir.File("images/G1.png")).kind, PictureLoadResult::Ok);
}

TEST(HtmlExport, AnImagesEntryThatIsNoFolderStopsTheExportWithTheReason) {
  const std::pair<const char*, std::function<void(const TempDir&)>> cases[] = {
      {"a file", [](const TempDir& dir) { testing::WriteBytes(dir.File("images"), {'x'}); }},
      {"a link to a folder elsewhere",
       [](const TempDir& dir) {
         // The target lies inside the same TempDir, so a picture written through the link would
         // show up in Files.
         fs::create_directory(dir.Path() / "elsewhere");
         fs::create_directory_symlink(dir.Path() / "elsewhere", dir.Path() / "images");
       }},
  };
  for (const auto& [label, plant] : cases) {
    TempDir dir;
    plant(dir);
    // Taken after the entry is planted, so an equal listing afterwards means that neither page nor
    // picture was added.
    const auto before = Files(dir.Path());
    GameLibrary library;
    library.Games.push_back(MakeGame("G1", 1));
    const HtmlExportResult result = ExportHtmlCatalogue(library, dir.File("page.html"));
    EXPECT_FALSE(result.outcome.Ok()) << label;
    // The system's wording for ENOTDIR. The link gives it too: even a link to a real folder does
    // not count as the images folder.
    EXPECT_NE(result.outcome.reason.find("Not a directory"), std::string::npos)
        << label << ": " << result.outcome.reason;
    EXPECT_EQ(Files(dir.Path()), before) << label << ": nothing written";
  }
}

TEST(HtmlExport, APictureThatCannotBeWrittenInFullKeepsTheEarlierOne) {
  TempDir dir;
  GameLibrary library;
  library.Games.push_back(MakeGame("G1", 1));
  ASSERT_TRUE(ExportHtmlCatalogue(library, dir.File("page.html")).outcome.Ok());
  const auto earlier = ReadBytes(dir.File("images/G1.png"));

  library.Games[0] = NoisyGame("G1", 5);  // a larger file
  HtmlExportResult result;
  {
    // The earlier picture's size is the limit, so the larger noisy one cannot be written in full.
    // The block keeps the limit object alive for this export only.
    const testing::FileSizeLimit limit(earlier.size());
    ASSERT_TRUE(limit.Active());
    result = ExportHtmlCatalogue(library, dir.File("page.html"));
  }
  EXPECT_EQ(result.picturesWritten, 0u);
  ASSERT_EQ(result.passedOver.size(), 1u);
  EXPECT_NE(result.passedOver[0].reason.find("File too large"), std::string::npos)
      << result.passedOver[0].reason;
  EXPECT_EQ(ReadBytes(dir.File("images/G1.png")), earlier);
  // No partly written file may stay beside the earlier picture.
  EXPECT_EQ(Files(dir.Path() / "images"), (std::vector<std::string>{"G1.png"}));
}

// A card is FAT, which sees "Alpha" and "ALPHA" as one file name: every game
// whose file would coincide with another's, letter case aside, gets a
// numbered file of its own, and its row shows its own picture.
TEST(HtmlExport, NamesFatSeesAsOneGetAFileEach) {
  TempDir dir;
  GameLibrary library;
  const char* names[] = {"Alpha", "ALPHA", "alpha", "Alpha (2)", "Beta"};
  for (std::uint32_t i = 0; i < std::size(names); ++i) {
    library.Games.push_back(NoisyGame(names[i], i + 1));
  }
  // Eight threads are asked for, so pictures may be finished in any order; the numbered names must
  // not depend on it.
  const HtmlExportResult result =
      ExportHtmlCatalogue(library, dir.File("page.html"), {}, BatchOptions{8});
  EXPECT_EQ(result.picturesWritten, 5u);
  // The first name of a clash stays as it is, and the next ones become "ALPHA (2)" and "alpha
  // (3)". The game really called "Alpha (2)" then coincides with "ALPHA (2)", so it gets a number
  // of its own on top.
  const std::string files[] = {"Alpha", "ALPHA (2)", "alpha (3)", "Alpha (2) (2)", "Beta"};
  const std::vector<std::string> lines = PageLines(ReadText(dir.File("page.html")));
  for (std::uint32_t i = 0; i < std::size(names); ++i) {
    Bitmap picture;
    DecodePicture(library.Games[i].Picture(), picture);
    EXPECT_EQ(LoadPictureFile(dir.File("images/" + std::string(files[i]) + ".png")).bitmap, picture)
        << names[i];
    // Only the link carries the numbered file name; the text shows the game's name unchanged.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), Row(files[i], static_cast<int>(i + 1), names[i])),
        lines.end())
        << names[i];
  }
}

TEST(HtmlExport, ParallelExportEqualsSequentialByteForByte) {
  TempDir one;
  TempDir four;
  GameLibrary library;
  for (std::uint32_t i = 0; i < 30; ++i) {
    // The remainder repeats "Game 0" to "Game 4" for games 25 to 29, so both runs have clashes to
    // number, and game 7 has a name that must be passed over.
    library.Games.push_back(MakeGame(i == 7 ? "bad/name" : "Game " + std::to_string(i % 25), i));
  }
  const HtmlExportResult a = ExportHtmlCatalogue(library, one.File("p.html"), {}, BatchOptions{1});
  const HtmlExportResult b = ExportHtmlCatalogue(library, four.File("p.html"), {}, BatchOptions{4});
  EXPECT_EQ(a.picturesWritten, b.picturesWritten);
  const auto files = Files(one.Path());
  ASSERT_EQ(Files(four.Path()), files);
  for (const std::string& file : files) {
    // Files lists folders too, and a folder has no bytes to compare.
    if (fs::is_directory(one.Path() / file)) continue;
    EXPECT_EQ(ReadBytes(four.File(file)), ReadBytes(one.File(file))) << file;
  }
}

TEST(HtmlExport, ReplacesPageAndPicturesAndLeavesOtherFilesAlone) {
  TempDir dir;
  fs::create_directory(dir.Path() / "images");
  testing::WriteBytes(dir.File("images/G1.png"), {'o', 'l', 'd'});
  testing::WriteBytes(dir.File("images/other.txt"), {'k', 'e', 'e', 'p'});
  // Longer than the new page of seven lines: if the old end were left in place, PageLines would
  // find text after the last CR LF.
  testing::WriteBytes(dir.File("page.html"), std::vector<unsigned char>(5000, 'x'));
  GameLibrary library;
  library.Games.push_back(MakeGame("G1", 1));

  ASSERT_TRUE(ExportHtmlCatalogue(library, dir.File("page.html")).outcome.Ok());
  EXPECT_EQ(PageLines(ReadText(dir.File("page.html"))).size(), 7u);
  EXPECT_EQ(LoadPictureFile(dir.File("images/G1.png")).kind, PictureLoadResult::Ok);
  EXPECT_EQ(ReadText(dir.File("images/other.txt")), "keep");
}

TEST(HtmlExport, PageInAFolderThatDoesNotExistIsReportedAndCreatesNothing) {
  TempDir dir;
  GameLibrary library;
  library.Games.push_back(MakeGame("G1", 1));
  const HtmlExportResult result = ExportHtmlCatalogue(library, dir.File("missing/page.html"));
  EXPECT_FALSE(result.outcome.Ok());
  EXPECT_FALSE(result.outcome.reason.empty());
  EXPECT_EQ(result.picturesWritten, 0u);
  // Files would list folders as well, so neither "missing" nor an "images" folder was made.
  EXPECT_TRUE(Files(dir.Path()).empty());
}

}  // namespace
}  // namespace tessellon
