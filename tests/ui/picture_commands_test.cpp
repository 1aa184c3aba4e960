// SPDX-License-Identifier: GPL-3.0-or-later
// Loading, saving, copying and pasting the panel's picture.
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <set>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;

// Each test starts with two stored games and Alpha shown. Loaded and pasted pictures stay in the
// panel until applied, which is why many tests end by checking that the library is unmodified.
class PictureCommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    OpenGames({"Alpha", "Beta"});
  }

  // Writes a picture file with Qt's own writers, independent of ours.
  std::string WritePicture(const Bitmap& bitmap, const std::string& name, const char* format) {
    const std::string path = dir.File(name);
    // The format is given explicitly and wins over the extension, so a test can write PNG data
    // under another extension.
    EXPECT_TRUE(ToQImage(bitmap).save(QString::fromStdString(path), format));
    return path;
  }

  void Load(const std::string& path) {
    // The path must be queued before the trigger, since the dialog asks for it while the command
    // runs.
    dialogs.openPaths.push_back(QString::fromStdString(path));
    Trigger("NLoadImage");
  }

  static std::size_t ColourCount(const Bitmap& bitmap) {
    // The set drops repeats, so its size is the number of distinct colours.
    std::set<TColor> colours;
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.Pixel(x, y));
    }
    return colours.size();
  }

  // A picture whose columns from 120 on are red and rows from 112 on are green.
  static Bitmap Marked(int width, int height) {
    Bitmap bitmap(width, height, MakeColor(10, 20, 200));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (x >= kPictureWidth) bitmap.SetPixel(x, y, MakeColor(255, 0, 0));
        // Set after the red, so green wins where both regions overlap. A 120 x 112 picture has
        // neither and stays plain blue.
        if (y >= kPictureHeight) bitmap.SetPixel(x, y, MakeColor(0, 255, 0));
      }
    }
    return bitmap;
  }
};

TEST_F(PictureCommandsTest, LoadAppliesTheSizeRules) {
  // Too small is refused in a box; too large is cut, which the banner says.
  struct Case {
    int width;
    int height;
    bool refused;
    bool cut;
  };
  // The sizes sit one pixel either side of each limit. 119 x 200 is too narrow and too tall at
  // once, and the refusal wins over the cut.
  const Case cases[] = {
      {120, 112, false, false}, {121, 112, false, true}, {120, 113, false, true},
      {300, 200, false, true},  {119, 200, true, false}, {120, 111, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ClickLine(0);
    dialogs.boxes.clear();
    // Boxes and banner would otherwise carry over: the refused 119 x 200 follows a cut picture and
    // expects no notice.
    form->noticeBanner()->hide();
    const Bitmap before = form->imageBitmap();
    Load(WritePicture(Marked(c.width, c.height), "p.png", "PNG"));

    // An assertion, because the lines below index the first box.
    ASSERT_EQ(dialogs.boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
      EXPECT_EQ(dialogs.boxes[0].text, form->messages().Text(ui::MsgPictureTooSmall));
      EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapPictureTooSmall));
    }
    EXPECT_EQ(NoticeText(*form), c.cut ? form->messages().Text(ui::MsgPictureTooLarge) : QString());
    if (c.cut) {
      EXPECT_EQ(form->noticeBanner()->Kind(), ui::NoticeKind::Warning);
    }
    const bool loaded = !c.refused;
    if (loaded) {
      // Only the top-left 120 x 112 stays: no red column, no green row.
      EXPECT_EQ(form->imageBitmap(), Solid(kPictureWidth, kPictureHeight, MakeColor(10, 20, 200)));
    } else {
      EXPECT_EQ(form->imageBitmap(), before);
    }
  }
  EXPECT_FALSE(library().Modified);
}

TEST_F(PictureCommandsTest, LoadReducesAtOnceAndLeavesTheLibraryAlone) {
  // A copy, not a reference, so that a change to the stored game would show in the comparison
  // below.
  const Game storedBefore = library().Games[0];
  Load(WritePicture(Gradient(kPictureWidth, kPictureHeight), "many.bmp", "BMP"));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_LE(ColourCount(form->imageBitmap()), 63u);
  // The lower bound guards against a reduction that keeps the limit by flattening the gradient to
  // a few colours.
  EXPECT_GT(ColourCount(form->imageBitmap()), 8u);
  EXPECT_EQ(library().Games[0], storedBefore);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha"));
  EXPECT_FALSE(library().Modified);

  // Selecting another game drops the loaded picture, once the user says so.
  dialogs.answers = {BoxAnswer::Discard};
  // This click uses up the one queued answer. The click back needs none, as no unapplied picture
  // is left by then.
  ClickLine(1);
  ClickLine(0);
  EXPECT_EQ(form->imageBitmap(), Solid(kPictureWidth, kPictureHeight, GameColor(0)));
}

TEST_F(PictureCommandsTest, AnExtensionInCapitalsPicksItsReader) {
  Load(WritePicture(Solid(kPictureWidth, kPictureHeight, MakeColor(0, 128, 255)), "shot.JPG",
                    "JPG"));
  EXPECT_TRUE(dialogs.boxes.empty());
  const TColor shown = form->imageBitmap().Pixel(60, 56);
  // JPEG is lossy, so the channels are compared within 8 and not exactly.
  EXPECT_NEAR(BlueOf(shown), 255, 8);
  EXPECT_NEAR(RedOf(shown), 0, 8);
}

TEST_F(PictureCommandsTest, UnreadableFilesReportALoadError) {
  const std::string text = dir.File("notes.png");
  // Text under a picture's extension: a reader is found, but the content fails.
  WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  // Valid PNG data under .tga, so the extension and not the content causes the failure. The third
  // path, missing.bmp, is never written.
  const std::string unknown =
      WritePicture(Solid(kPictureWidth, kPictureHeight, 1), "picture.tga", "PNG");
  for (const std::string& path : {text, unknown, dir.File("missing.bmp")}) {
    SCOPED_TRACE(path);
    dialogs.boxes.clear();
    const Bitmap before = form->imageBitmap();
    Load(path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
    // The expected start is the message, a newline, the full path and a colon; the reason after
    // the colon is left open.
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(form->messages().Text(ui::MsgPictureLoadError) +
                                                 u'\n' + QString::fromStdString(path) + u':'))
        << "names the file, then why: " << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapPictureLoadError));
    EXPECT_EQ(form->imageBitmap(), before);
  }
}

TEST_F(PictureCommandsTest, DoubleClickOnThePictureLoads) {
  Bitmap picture = Solid(kPictureWidth, kPictureHeight, MakeColor(200, 100, 50));
  dialogs.openPaths.push_back(QString::fromStdString(WritePicture(picture, "d.png", "PNG")));
  QTest::mouseDClick(form->imageLabel(), Qt::LeftButton);
  EXPECT_EQ(form->imageBitmap(), picture);
}

TEST_F(PictureCommandsTest, CancelledDialogOrNoSelectionChangesNothing) {
  const Bitmap before = form->imageBitmap();
  // An empty path stands for Cancel in the scripted dialogs.
  dialogs.openPaths.push_back(QString());
  Trigger("NLoadImage");
  EXPECT_EQ(form->imageBitmap(), before);

  // Without a selected game no dialog is shown at all (an unscripted one
  // would fail the test).
  SelectNothing();
  for (const char* command :
       {"NLoadImage", "NSaveImage", "NCopyBitmap", "NPastePic", "NCopyName"}) {
    Trigger(command);
  }
  // Not even an error or a question appears for the five commands.
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PictureCommandsTest, SaveAppendsTheEntryExtensionUnlessItMatchesExactly) {
  struct Case {
    int entry;
    std::string typed;
    std::string written;
    const char* format;
  };
  // The comparison heeds case and spelling: x.BMP under the BMP entry becomes x.BMP.bmp, and
  // photo.jpeg gets .jpg although both name JPEG. Only the exact extension, as in b.bmp, is left
  // as typed.
  const Case cases[] = {
      {2, "photo.jpeg", "photo.jpeg.jpg", "JPG"},
      {1, "x.BMP", "x.BMP.bmp", "BMP"},
      {4, "pic", "pic.png", "PNG"},
      {3, "a.gif", "a.gif", "GIF"},
      {1, "b.bmp", "b.bmp", "BMP"},
  };
  // A loaded picture that was not applied is what gets written.
  Load(WritePicture(Solid(kPictureWidth, kPictureHeight, MakeColor(30, 60, 90)), "in.png", "PNG"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The entry is the filter's number counted from 1, handed back as if the user had picked it in
    // the dialog.
    dialogs.savePaths.emplace_back(QString::fromStdString(dir.File(c.typed)), c.entry);
    Trigger("NSaveImage");
    ASSERT_TRUE(std::filesystem::exists(dir.File(c.written)));
    // Naming the format makes Qt read the content as that type, so the test checks the data
    // written and not just the file's name.
    QImage written(QString::fromStdString(dir.File(c.written)), c.format);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(kPictureWidth, kPictureHeight));
    // Entry 2 is JPEG, whose pixels may shift; the other formats must give back the panel's
    // picture exactly.
    if (c.entry != 2) {
      EXPECT_EQ(FromQImage(written), form->imageBitmap());
    }
  }
  // The picture went to photo.jpeg.jpg alone, with nothing under the typed name.
  EXPECT_FALSE(std::filesystem::exists(dir.File("photo.jpeg")));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PictureCommandsTest, AFailedPictureSaveReachesTheErrorBoxAndTheProgramGoesOn) {
  // The parent folder doesn't exist, so the dialog succeeds and only the writing fails.
  dialogs.savePaths.emplace_back(QString::fromStdString(dir.File("missing/folder/x.png")), 4);
  Trigger("NSaveImage");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Tessellon"));
  EXPECT_FALSE(dialogs.boxes[0].text.isEmpty());
  // The window still works.
  Trigger("NAddGame");
  // Two games from SetUp and the one just added.
  EXPECT_EQ(library().Count(), 3u);
}

TEST_F(PictureCommandsTest, CopyPutsThePanelPictureAndTheStoredName) {
  ClickLine(1);
  Trigger("NCopyBitmap");
  EXPECT_EQ(FromQImage(QGuiApplication::clipboard()->image()), form->imageBitmap());

  form->nameEdit()->setText(QStringLiteral("Typed but not applied"));
  Trigger("NCopyName");
  // The name comes from the stored game, so the text typed in the field is passed over.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Beta"));
}

TEST_F(PictureCommandsTest, PasteAsksThenTakesTheTopLeftReducedWithLoadsWarning) {
  Bitmap large = Gradient(200, 150);
  // Column 150 lies outside the 120 that are kept. This red must not influence the palette, which
  // it could if the colours were reduced before the cut.
  large.SetPixel(150, 10, MakeColor(255, 0, 0));
  QGuiApplication::clipboard()->setImage(ToQImage(large));
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NPastePic");

  ASSERT_EQ(dialogs.boxes.size(), 1u) << "the question; the warning Load gives is a notice";
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  EXPECT_EQ(dialogs.boxes[0].text, form->messages().Text(ui::MsgConfirmReplacePicture));
  EXPECT_EQ(NoticeText(*form), form->messages().Text(ui::MsgPictureTooLarge));
  Bitmap expected = large;
  // Cut first, then reduce: the same order that the paste has to follow for the bitmaps to match.
  expected.Resize(kPictureWidth, kPictureHeight);
  ReducePalette(expected);
  EXPECT_EQ(form->imageBitmap(), expected);
  EXPECT_FALSE(library().Modified);
}

TEST_F(PictureCommandsTest, PasteWithoutAFittingBitmapChangesNothing) {
  const Bitmap before = form->imageBitmap();
  QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NPastePic");
  EXPECT_EQ(form->imageBitmap(), before);

  // The question comes before the clipboard is looked at, so it appears even with only text there.
  EXPECT_EQ(dialogs.boxes.size(), 1u) << "no picture at all: the question, nothing else";

  // Too small is refused with the message Load gives.
  QGuiApplication::clipboard()->setImage(ToQImage(Solid(119, 200, MakeColor(9, 9, 9))));
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NPastePic");
  EXPECT_EQ(form->imageBitmap(), before);
  // The boxes are not cleared between the steps: the first question, the second question and the
  // refusal make three, so the error is at index 2.
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[2].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[2].text, form->messages().Text(ui::MsgPictureTooSmall));
  EXPECT_EQ(dialogs.boxes[2].caption, form->messages().Text(ui::CapPictureTooSmall));

  // This picture would fit, so only the answer No can keep it out of the panel.
  QGuiApplication::clipboard()->setImage(ToQImage(Solid(120, 112, MakeColor(9, 9, 9))));
  dialogs.answers = {BoxAnswer::No};
  Trigger("NPastePic");
  EXPECT_EQ(form->imageBitmap(), before);
  EXPECT_EQ(dialogs.boxes.size(), 4u) << "No: the question only";
}

}  // namespace
}  // namespace tessellon::testing
