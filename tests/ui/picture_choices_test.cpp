// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu's picture choices and keep-the-original toggle: what they
// check, what the document takes from them, what the next run finds, and
// the panel's picture taken in again when a choice changes.
#include <QClipboard>
#include <QMenu>
#include <QSettings>
#include <cstdlib>
#include <filesystem>

#include "ui/mnemonics.h"
#include "ui/window_settings.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;
using ui::Command;

// Each pair of these differs by well over 40 in some channel, so Near can't take one quadrant for
// another.
const TColor kRed = MakeColor(220, 30, 30);
const TColor kGreen = MakeColor(30, 200, 40);
const TColor kBlue = MakeColor(30, 40, 210);
const TColor kYellow = MakeColor(230, 220, 40);

// Within a reduction's rounding of `expected`.
bool Near(TColor actual, TColor expected) {
  // The cast to int lets the subtraction below go negative, which std::abs then needs.
  const auto channel = [](TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (const int shift : {0, 8, 16}) {
    // The bound is inclusive: 180 passes for an expected 220, 179 doesn't.
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > 40) return false;
  }
  return true;
}

// 240 x 224 in four quadrants: red, green / blue, yellow.
Bitmap Quadrants() {
  Bitmap bitmap(2 * kPictureWidth, 2 * kPictureHeight);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const bool right = x >= kPictureWidth;
      const bool bottom = y >= kPictureHeight;
      // Around the centre, (119, 111) is red, (120, 111) green, (119, 112) blue and (120, 112)
      // yellow.
      bitmap.SetPixel(x, y, bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed));
    }
  }
  return bitmap;
}

// Choices outlive a window through QSettings, so each test here must leave the settings empty. The
// first test relies on that when it expects the built-in choices.
class PictureChoicesTest : public WindowTest {
 protected:
  void TearDown() override {
    // The settings are cleared last, so that nothing stored before or during the base teardown
    // reaches the next test.
    WindowTest::TearDown();
    QSettings().clear();
  }

  // Reads the menu item's state, not the document's. The tests compare both, since either could
  // change without the other.
  bool Checked(Command command) const { return Action(command)->isChecked(); }

  std::string WriteQuadrants(const std::string& name) {
    const std::string path = dir.File(name);
    // PNG loses nothing, so any colour shift comes from the code under test. EXPECT is used
    // because a gtest ASSERT can't stand in a function that returns a value; the path is returned
    // even if saving failed.
    EXPECT_TRUE(ToQImage(Quadrants()).save(QString::fromStdString(path), "PNG"));
    return path;
  }

  // The panel shows the top-left quadrant everywhere (Crop) or the four
  // quadrants halved (Fit; Fill is the same for a picture of the box's shape).
  void ExpectCorner() const {
    EXPECT_TRUE(Near(PanelColor(0, 0), kRed));
    // The far corner tells the placements apart: cropped, (119, 111) is the last red pixel of the
    // source; fitted, it would be yellow.
    EXPECT_TRUE(Near(PanelColor(kPictureWidth - 1, kPictureHeight - 1), kRed));
  }
  void ExpectWhole() const {
    // Halved, the quadrants meet at column 60 and row 56. Sampling 5 pixels in from the corners
    // stays away from those seams, where scaling may blend two colours.
    EXPECT_TRUE(Near(PanelColor(5, 5), kRed));
    EXPECT_TRUE(Near(PanelColor(kPictureWidth - 5, 5), kGreen));
    EXPECT_TRUE(Near(PanelColor(5, kPictureHeight - 5), kBlue));
    EXPECT_TRUE(Near(PanelColor(kPictureWidth - 5, kPictureHeight - 5), kYellow));
  }
};

TEST_F(PictureChoicesTest, ItemsSitInTheEditMenuAndAreExclusive) {
  auto* edit = form->findChild<QMenu*>(QStringLiteral("NEdit"));
  ASSERT_NE(edit, nullptr);
  const struct {
    const char* submenu;
    const char* title;
    std::vector<Command> items;
  } submenus[] = {
      {"NPlacement",
       "Размещение картинки",
       {Command::PlaceCrop, Command::PlaceFit, Command::PlaceFill}},
      {"NColours",
       "Сокращение цветов",
       {Command::ReduceClassic, Command::ReduceBest, Command::Dither}},
  };
  for (const auto& sub : submenus) {
    auto* menu = form->findChild<QMenu*>(QString::fromLatin1(sub.submenu));
    ASSERT_NE(menu, nullptr) << sub.submenu;
    EXPECT_TRUE(edit->actions().contains(menu->menuAction())) << sub.submenu;
    // The mnemonic mark is taken off first, so the test fixes the wording and not the shortcut
    // letter.
    EXPECT_EQ(ui::WithoutMnemonic(menu->title()), QString::fromUtf8(sub.title));
    for (const Command command : sub.items) {
      EXPECT_TRUE(menu->actions().contains(Action(command))) << ui::CommandInfo(command).objectName;
      EXPECT_TRUE(Action(command)->isCheckable());
    }
  }
  EXPECT_TRUE(edit->actions().contains(Action(Command::KeepOriginal)));

  // The built-in choices: the classic ones, and the original kept.
  EXPECT_TRUE(Checked(Command::PlaceCrop));
  EXPECT_TRUE(Checked(Command::ReduceClassic));
  EXPECT_FALSE(Checked(Command::Dither));
  EXPECT_FALSE(Action(Command::Dither)->isEnabled()) << "dithering belongs to Best";
  EXPECT_TRUE(Checked(Command::KeepOriginal));
  EXPECT_TRUE(document.SaveOptions().keepOriginal);

  const struct {
    Command item;
    Placement placement;
  } placements[] = {{Command::PlaceFit, Placement::Fit},
                    {Command::PlaceFill, Placement::Fill},
                    {Command::PlaceCrop, Placement::Crop}};
  // Crop is checked at the start and comes last in the table, so the first trigger of every pass
  // is a real change, and the test goes on from Crop.
  for (const auto& c : placements) {
    Action(c.item)->trigger();
    EXPECT_EQ(document.Choices().placement, c.placement);
    for (const auto& other : placements) {
      EXPECT_EQ(Checked(other.item), other.item == c.item);
    }
    // Triggering the checked item again keeps it checked.
    Action(c.item)->trigger();
    EXPECT_TRUE(Checked(c.item));
  }

  Action(Command::ReduceBest)->trigger();
  EXPECT_FALSE(Checked(Command::ReduceClassic));
  // Dither was disabled under Classic, so Best has to be chosen before it can be triggered.
  ASSERT_TRUE(Action(Command::Dither)->isEnabled());
  Action(Command::Dither)->trigger();
  EXPECT_EQ(document.Choices().reduction, ColourReduction::Best);
  EXPECT_TRUE(document.Choices().dither);
  Action(Command::ReduceClassic)->trigger();
  EXPECT_FALSE(Checked(Command::ReduceBest));
  // Going back to Classic disables Dither again; the test leaves open what happens to its check
  // mark.
  EXPECT_FALSE(Action(Command::Dither)->isEnabled());
  EXPECT_EQ(document.Choices().reduction, ColourReduction::Classic);
}

TEST_F(PictureChoicesTest, ChoicesComeBackInTheNextWindow) {
  Action(Command::PlaceFill)->trigger();
  Action(Command::ReduceBest)->trigger();
  Action(Command::Dither)->trigger();
  // The toggle starts checked, so one trigger turns it off. All the choices made here differ from
  // the built-in ones, so defaults can't pass for restored values.
  Action(Command::KeepOriginal)->trigger();
  ASSERT_FALSE(document.SaveOptions().keepOriginal);

  // The second window gets a fresh document and shares only the dialogs with the first, which is
  // still open. The choices must therefore be stored when they are made, not when a window closes.
  editor::EditorDocument nextDocument;
  ui::MainForm next(dialogs, nextDocument);
  EXPECT_TRUE(next.action(Command::PlaceFill)->isChecked());
  EXPECT_FALSE(next.action(Command::PlaceCrop)->isChecked());
  EXPECT_TRUE(next.action(Command::ReduceBest)->isChecked());
  EXPECT_TRUE(next.action(Command::Dither)->isChecked());
  // Being enabled depends on Best having been restored too, so the check mark alone wouldn't be
  // enough.
  EXPECT_TRUE(next.action(Command::Dither)->isEnabled());
  EXPECT_FALSE(next.action(Command::KeepOriginal)->isChecked());
  EXPECT_EQ(nextDocument.Choices(), document.Choices());
  EXPECT_FALSE(nextDocument.SaveOptions().keepOriginal);
}

// The Fit margins' colour: chosen in a colour dialog that starts from the
// current one, shown at once on the loaded picture, kept for the next run;
// a cancelled dialog changes nothing.
TEST_F(PictureChoicesTest, FitBackgroundIsChosenShownAndKept) {
  auto* placement = form->findChild<QMenu*>(QStringLiteral("NPlacement"));
  ASSERT_NE(placement, nullptr);
  EXPECT_TRUE(placement->actions().contains(Action(Command::PlaceBackground)));
  EXPECT_FALSE(Action(Command::PlaceBackground)->isCheckable());

  OpenGames({"Alpha"});
  Action(Command::PlaceFit)->trigger();
  // 240 x 56: fitted, a band of 120 x 28 with margins above and below.
  const std::string wide = dir.File("wide.png");
  ASSERT_TRUE(ToQImage(Bitmap(240, 56, kBlue)).save(QString::fromStdString(wide), "PNG"));
  dialogs.openPaths.push_back(QString::fromStdString(wide));
  Trigger("NLoadImage");
  // The band is 28 rows high in a panel of 112, so it starts at row (112 - 28) / 2 = 42 and ends
  // at row 69. Row 56 is inside it, and row 2 is in the upper margin.
  EXPECT_TRUE(Near(PanelColor(60, 56), kBlue));
  EXPECT_TRUE(Near(PanelColor(60, 2), MakeColor(0, 0, 0)));

  // The answer is queued before the trigger, because the dialog takes it while the trigger runs;
  // an empty queue would count as unscripted.
  dialogs.colours.push_back(QColor(250, 250, 250));
  Action(Command::PlaceBackground)->trigger();
  ASSERT_EQ(dialogs.colourStarts.size(), 1u);
  EXPECT_EQ(dialogs.colourStarts[0], QColor(0, 0, 0));
  EXPECT_EQ(document.Choices().background, MakeColor(250, 250, 250));
  // No second load is made: the margin changes on the picture already in the panel, and the band
  // keeps its blue.
  EXPECT_TRUE(Near(PanelColor(60, 2), MakeColor(250, 250, 250)));
  EXPECT_TRUE(Near(PanelColor(60, 56), kBlue));

  dialogs.colours.push_back(QColor());  // cancelled
  Action(Command::PlaceBackground)->trigger();
  ASSERT_EQ(dialogs.colourStarts.size(), 2u);
  // The start colour is recorded before the answer is taken, so this shows the earlier choice; the
  // next check shows that cancelling kept it.
  EXPECT_EQ(dialogs.colourStarts[1], QColor(250, 250, 250));
  EXPECT_EQ(document.Choices().background, MakeColor(250, 250, 250));
  // One file dialog and two colour dialogs were scripted, and none was opened beyond them.
  EXPECT_EQ(dialogs.unscripted, 0);

  editor::EditorDocument nextDocument;
  ui::MainForm next(dialogs, nextDocument);
  EXPECT_EQ(nextDocument.Choices().background, MakeColor(250, 250, 250));
}

TEST(WindowSettings, UnknownOrMissingValuesKeepTheDefaults) {
  // A default QSettings finds its place by the application's names, so the application has to
  // exist first.
  TestApplication();
  QSettings settings;
  settings.clear();
  // The settings are captured by reference and read anew on each call, so the same check serves
  // the empty store and the one with bad values.
  const auto expectDefaults = [&settings] {
    const ui::WindowSettings read = ui::ReadWindowSettings(settings);
    EXPECT_EQ(read.choices, PictureChoices{});
    EXPECT_TRUE(read.save.keepOriginal);
  };
  expectDefaults();
  settings.setValue(QStringLiteral("picture/placement"), QStringLiteral("sideways"));
  settings.setValue(QStringLiteral("picture/colours"), QStringLiteral("many"));
  // Five hex digits are not a form that QColor reads, so this stands for a damaged colour. All
  // three bad values are in place together, and each must fall back by itself.
  settings.setValue(QStringLiteral("picture/background"), QStringLiteral("#12345"));
  expectDefaults();
  // This test doesn't use the fixture, so it has to clear up for itself.
  settings.clear();
}

TEST_F(PictureChoicesTest, ANewPlacementTakesTheLoadedFileInAgain) {
  OpenGames({"Alpha", "Beta"});
  const Bitmap stored = form->imageBitmap();

  // A stored picture is left alone: there is nothing loaded to take in again.
  Action(Command::PlaceFit)->trigger();
  EXPECT_EQ(form->imageBitmap(), stored);
  // Back to Crop, so that the load below is cut and gives the warning.
  Action(Command::PlaceCrop)->trigger();

  dialogs.openPaths.push_back(QString::fromStdString(WriteQuadrants("four.png")));
  Trigger("NLoadImage");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(NoticeText(*form), form->messages().Text(ui::MsgPictureTooLarge))
      << "Crop says it cuts";
  ExpectCorner();

  Action(Command::PlaceFit)->trigger();
  // Crop had left only red in the panel, so the other three colours can come only from reading the
  // file again.
  ExpectWhole();
  Action(Command::PlaceFill)->trigger();
  // 240 x 224 halves to exactly 120 x 112, so Fill has nothing to cut and looks like Fit.
  ExpectWhole();
  Action(Command::PlaceCrop)->trigger();
  ExpectCorner();
  EXPECT_TRUE(dialogs.boxes.empty()) << "a new choice only redraws";

  // After Apply the panel shows what is stored, and a choice leaves it alone.
  Action(Command::PlaceFit)->trigger();
  Trigger("NApply");
  const Bitmap applied = form->imageBitmap();
  Action(Command::PlaceCrop)->trigger();
  // Crop would show only red if the file were still taken in, so an unchanged bitmap proves that
  // Apply ended the link to it.
  EXPECT_EQ(form->imageBitmap(), applied);
  ExpectWhole();
}

TEST_F(PictureChoicesTest, AFileGoneSinceLoadingIsSaidAndThePanelKept) {
  OpenGames({"Alpha"});
  // Fit is chosen before loading, so that the later switch to Crop is a real change that needs the
  // file.
  Action(Command::PlaceFit)->trigger();
  const std::string path = WriteQuadrants("gone.png");
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NLoadImage");
  ASSERT_TRUE(dialogs.boxes.empty());
  const Bitmap loaded = form->imageBitmap();
  // The panel is already filled; only the second reading, on the change of placement, finds the
  // file missing.
  std::filesystem::remove(path);

  Action(Command::PlaceCrop)->trigger();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(form->messages().Text(ui::MsgPictureLoadError)));
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("gone.png"))) << "the file is named";
  EXPECT_EQ(form->imageBitmap(), loaded);
}

TEST_F(PictureChoicesTest, ANewPlacementTakesThePastedPictureInAgain) {
  OpenGames({"Alpha"});
  QGuiApplication::clipboard()->setImage(ToQImage(Quadrants()));
  // Answers the question whether to replace the picture. The change to Fit below has no answer
  // queued, so it must not ask again.
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NPastePic");
  ExpectCorner();
  Action(Command::PlaceFit)->trigger();
  ExpectWhole();
  // Another game shown: the paste is dropped, and a placement leaves the panel.
  dialogs.answers = {BoxAnswer::Discard};
  Trigger("NAddGame");
  const Bitmap blank = form->imageBitmap();
  Action(Command::PlaceCrop)->trigger();
  EXPECT_EQ(form->imageBitmap(), blank);
}

TEST_F(PictureChoicesTest, KeepTheOriginalDecidesWhetherSaveCopiesTheFile) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // Triggering flips the toggle, so it is done only when the state differs. The first pass
    // normally finds it on already.
    if (Checked(Command::KeepOriginal) != keep) Action(Command::KeepOriginal)->trigger();
    const std::string folder = keep ? "keep" : "drop";
    // Each pass has its own folder; otherwise the copy made with the toggle on would still be
    // found with it off.
    std::filesystem::create_directory(dir.File(folder));
    const std::string path = WriteLibraryFile({"Alpha"}, folder + "/MDB.DAT");
    document.Open(path);
    // Gives the document a change, so that Save has something to write.
    Trigger("NAddGame");
    Trigger("NSave");
    // Shows that the save went through; without it, a missing copy could just mean that nothing
    // was saved.
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(std::filesystem::exists(OriginalCopyPath(path)), keep);
  }
}

}  // namespace
}  // namespace tessellon::testing
