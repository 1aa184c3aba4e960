// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the window and the file named on the command line: the
// same loading and opening as Load picture and Open, without their dialogs.
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;
using Names = std::vector<std::string>;

// Builds drag and drop events by hand, sends them to a widget, and then reads the outcome from the
// form, the document, the library and the boxes recorded in dialogs. Drop returns only after
// queued work has run, so a test can check the results straight after it. Tests that go through
// several cases clear dialogs.boxes between them, because ExpectOneBox counts everything recorded
// so far.
class DroppedFilesTest : public WindowTest {
 protected:
  QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

  // Drags `urls` over `target` and drops them there, as Qt delivers a drag to
  // the widget under the cursor. Returns whether the drag was accepted on
  // entering; the drop is sent either way, so a refused drop is shown to do
  // nothing even when it arrives.
  bool Drop(QWidget* target, const QList<QUrl>& urls) {
    // The events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // Shift makes a move the proposed action, which the window must not take.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Checks the premise of the test: a move is proposed on entry, so a copy seen after the send
    // can only have been set by the receiver.
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    // The action is checked only for an accepted drag, since a refused one has no agreed action.
    if (enter.isAccepted()) {
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a move would let the source delete it";
    }

    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    // Boxes may be left over from earlier steps, so the count is compared with this one and not
    // with zero.
    const std::size_t boxesBefore = dialogs.boxes.size();
    QCoreApplication::sendEvent(target, &drop);
    // The source of the drag waits until the drop returns; the command and
    // its message boxes come afterwards.
    EXPECT_EQ(dialogs.boxes.size(), boxesBefore) << "a box was shown inside the drop";
    // Runs what the drop queued, so that its boxes, picture or list are there when the caller
    // looks.
    QCoreApplication::processEvents();
    return enter.isAccepted();
  }

  // The format is given explicitly, so the spelling of the extension, as in big.PNG, has no effect
  // on the encoding. PNG is lossless, which lets tests compare loaded pixels exactly.
  std::string WritePicture(const Bitmap& bitmap, const std::string& name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(ToQImage(bitmap).save(QString::fromStdString(path), "PNG"));
    return path;
  }

  // Looked up by object name. Renaming the frame makes this return null, which Drop would then
  // dereference.
  QWidget* PictureFrame() { return form->findChild<QFrame*>(QStringLiteral("ImgPanel")); }

  // The ASSERT guards the access to boxes[0], but it leaves only this helper; the calling test
  // carries on after a failure.
  void ExpectOneBox(BoxKind kind, ui::MessageId text, ui::MessageId caption) {
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, kind);
    // A system error goes on with the file's name and the reason.
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(form->messages().Text(text)))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(caption));
  }
};

TEST_F(DroppedFilesTest, APictureOnThePictureBoxLoadsAsLoadPictureDoes) {
  OpenGames({"Alpha", "Beta"});
  // Columns from 120 on are red, rows from 112 on green: a cut keeps neither.
  Bitmap large(200, 200, MakeColor(10, 20, 200));
  // Pixel (119, 111) keeps the base colour, (120, 0) turns red and (0, 112) green; where both
  // conditions hold, green is written last. Scaling the picture down, or cutting it from anywhere
  // but the top left corner, would bring red or green into the result.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (x >= kPictureWidth) large.SetPixel(x, y, MakeColor(255, 0, 0));
      if (y >= kPictureHeight) large.SetPixel(x, y, MakeColor(0, 255, 0));
    }
  }
  const std::string text = dir.File("x.png");
  // The name has a picture's extension but the content does not decode, so the failure can only
  // come up when the file is loaded.
  WriteBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});

  struct Case {
    const char* name;
    std::string path;
    bool onFrame;  // the picture's frame rather than the picture itself
    BoxKind kind;
    ui::MessageId text;
    ui::MessageId caption;
    bool loaded;
  };
  // The files are written while this table is built, so they all exist before the first drop. The
  // narrow picture misses the width of 120 by a single pixel, while its height of 200 is ample.
  const Case cases[] = {
      {"200x200 is cut, which the banner says", WritePicture(large, "big.PNG"), false,
       BoxKind::Warning, ui::MsgPictureTooLarge, ui::CapPictureTooLarge, true},
      {"119x200 is refused", WritePicture(Solid(119, 200, MakeColor(9, 9, 9)), "narrow.png"), true,
       BoxKind::Error, ui::MsgPictureTooSmall, ui::CapPictureTooSmall, false},
      {"text named x.png does not load", text, false, BoxKind::Error, ui::MsgPictureLoadError,
       ui::CapPictureLoadError, false},
  };
  // A copy, not a reference, because a reference would end up being compared with itself.
  const Game storedBefore = library().Games[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickLine(0);
    dialogs.boxes.clear();
    // Taken after the click, since selecting a line may itself change the picture shown.
    const Bitmap before = form->imageBitmap();
    QWidget* target = c.onFrame ? PictureFrame() : form->imageLabel();
    // The drag is accepted even for the files that fail: size and content are judged only after
    // the drop, and the error box reports them.
    EXPECT_TRUE(Drop(target, {Local(c.path)}));
    if (c.kind == BoxKind::Warning) {
      // A cut needs no answer: the banner says it.
      EXPECT_TRUE(dialogs.boxes.empty());
      EXPECT_EQ(NoticeText(*form), form->messages().Text(c.text));
    } else {
      ExpectOneBox(c.kind, c.text, c.caption);
    }
    if (c.loaded) {
      EXPECT_EQ(form->imageBitmap(), Solid(kPictureWidth, kPictureHeight, MakeColor(10, 20, 200)));
    } else {
      EXPECT_EQ(form->imageBitmap(), before);
    }
  }
  // Not applied: the game and the modified flag stay.
  EXPECT_EQ(library().Games[0], storedBefore);
  EXPECT_FALSE(library().Modified);
}

TEST_F(DroppedFilesTest, APictureWithoutASelectedGameIsRefused) {
  OpenGames({"Alpha"});
  SelectNothing();
  // Without this precondition, a refusal below would not show that the missing selection caused
  // it.
  ASSERT_EQ(document.Current(), -1);
  const Bitmap before = form->imageBitmap();
  // Exactly the size of the picture box, so its dimensions give no reason to refuse it.
  const std::string picture = WritePicture(Solid(120, 112, MakeColor(1, 2, 3)), "p.png");
  EXPECT_FALSE(Drop(form->imageLabel(), {Local(picture)}));
  EXPECT_EQ(form->imageBitmap(), before);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DroppedFilesTest, AnythingButOneLocalFileForThatPlaceIsRefused) {
  OpenGames({"Alpha"});
  // This picture and the list below are valid files, so a refusal in the cases comes from their
  // number or from where they are dropped.
  const std::string picture = WritePicture(Solid(120, 112, MakeColor(1, 2, 3)), "p.png");
  const std::string list = WriteLibraryFile({"Other"}, "OTHER.DAT");
  const std::string notes = dir.File("notes.txt");
  WriteBytes(notes, {'h', 'i'});
  struct Case {
    const char* name;
    QWidget* target;
    QList<QUrl> urls;
  };
  // The remote names carry extensions that are taken from local files, which leaves the remote
  // address as the reason to refuse. The picture dropped on the form itself shows that pictures
  // are bound to their box, while a list is not.
  const Case cases[] = {
      {"a remote picture", form->imageLabel(), {QUrl(QStringLiteral("https://example.com/a.png"))}},
      {"a remote list", form.get(), {QUrl(QStringLiteral("https://example.com/MDB.DAT"))}},
      {"two pictures", form->imageLabel(), {Local(picture), Local(picture)}},
      {"two lists", form.get(), {Local(list), Local(list)}},
      {"a picture beside the picture box", form.get(), {Local(picture)}},
      {"a file of another kind", form->imageLabel(), {Local(notes)}},
      {"no file at all", form->imageLabel(), {}},
  };
  const Bitmap before = form->imageBitmap();
  // Nothing is reset between cases: each one must leave the starting state as it was.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Drop(c.target, c.urls));
    EXPECT_EQ(ListLines(), Names{"Alpha"});
    EXPECT_EQ(form->imageBitmap(), before);
    EXPECT_TRUE(dialogs.boxes.empty());
  }
}

TEST_F(DroppedFilesTest, NothingIsTakenWhileABatchHasTheWindowDisabled) {
  OpenGames({"Alpha"});
  const std::string picture = WritePicture(Solid(120, 112, MakeColor(1, 2, 3)), "p.png");
  const std::string list = WriteLibraryFile({"Other"}, "OTHER.DAT");
  const Bitmap before = form->imageBitmap();
  // Disabling a widget in Qt also disables its children, so this covers the picture label as well
  // as the form.
  form->setEnabled(false);
  EXPECT_FALSE(Drop(form->imageLabel(), {Local(picture)}));
  EXPECT_FALSE(Drop(form->imageLabel(), {Local(list)}));
  EXPECT_FALSE(Drop(form.get(), {Local(list)}));
  form->setEnabled(true);
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  EXPECT_EQ(form->imageBitmap(), before);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DroppedFilesTest, AListFileDroppedAnywhereOpensAsOpenDoes) {
  struct Case {
    const char* name;
    QWidget* target;
    std::string fileName;
  };
  // The names mix upper and lower case, so matching the extension must ignore case. QLineEdit has
  // drop handling of its own, and the name box shows that a list file is opened all the same.
  const Case cases[] = {
      {"the window", form.get(), "MDB.DAT"},
      {"the picture box", form->imageLabel(), "games.dat"},
      {"the name box", form->nameEdit(), "Mdb.Dat"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first name changes with each pass, "First 0" and then "First 1", so a drop that did
    // nothing would leave the previous list and fail the comparison.
    const Names names{"First " + std::to_string(round), "Second"};
    ++round;
    const std::string path = WriteLibraryFile(names, c.fileName);
    EXPECT_TRUE(Drop(c.target, {Local(path)}));
    EXPECT_EQ(ListLines(), names);
    EXPECT_EQ(library().FilePath, path);
    // Opening selects the first game, and the document, the highlighted row, the name box and the
    // panel colour must all agree on it.
    EXPECT_EQ(document.Current(), 0);
    EXPECT_EQ(HighlightedRow(), 0);
    EXPECT_EQ(form->nameEdit()->text(), QString::fromStdString(names[0]));
    EXPECT_EQ(PanelColor(), GameColor(0));
  }
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(dialogs.openRequests.empty()) << "no file dialog for a dropped file";
}

TEST_F(DroppedFilesTest, AModifiedLibraryAsksFirst) {
  struct Case {
    BoxAnswer answer;
    bool opened;
  };
  for (const Case c : {Case{BoxAnswer::Cancel, false}, Case{BoxAnswer::No, true}}) {
    SCOPED_TRACE(c.opened ? "No" : "Cancel");
    OpenGames({"Alpha"});
    const std::string before = library().FilePath;
    // Adding a game makes the library modified and gives it a second entry, whose survival is
    // checked after Cancel.
    Trigger("NAddGame");
    const std::string dropped = WriteLibraryFile({"Dropped"}, "DROPPED.DAT");
    dialogs.boxes.clear();
    // Set before the drop, because the question comes up while Drop is processing events.
    dialogs.answers = {c.answer};

    // Accepted for Cancel too, since the question is asked only after the drop has returned.
    EXPECT_TRUE(Drop(form.get(), {Local(dropped)}));
    ExpectOneBox(BoxKind::SaveQuestion, ui::MsgSaveChanges, ui::CapSaveChanges);
    if (c.opened) {
      EXPECT_EQ(ListLines(), Names{"Dropped"});
      EXPECT_EQ(library().FilePath, dropped);
    } else {
      EXPECT_EQ(LibraryNames(), (Names{"Alpha", kDefaultGameName}));
      EXPECT_EQ(ListLines(), (Names{"Alpha", kDefaultGameName}));
      EXPECT_EQ(library().FilePath, before);
    }
    // What is open after the drop is the file, unchanged; cancelled, the changes stay.
    EXPECT_EQ(library().Modified, !c.opened);
  }
}

TEST_F(DroppedFilesTest, TheCommandLineFileOpensAsOpenDoes) {
  const std::string valid = WriteLibraryFile({"Alpha", "Beta"});
  // The first element is the program's own name and the second is the file to open. What follows
  // is ignored, even another list name, and raises no box.
  form->OpenCommandLineFile({QStringLiteral("tessellon"), QString::fromStdString(valid),
                             QStringLiteral("--ignored"), QStringLiteral("more.dat")});
  EXPECT_EQ(ListLines(), (Names{"Alpha", "Beta"}));
  EXPECT_EQ(library().FilePath, valid);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha"));
  EXPECT_TRUE(dialogs.boxes.empty());

  const std::string junk = dir.File("JUNK.DAT");
  WriteBytes(junk, std::vector<unsigned char>(100, 0x5a));  // shorter than a header
  struct Case {
    std::string path;
    ui::MessageId text;
    ui::MessageId caption;
  };
  // The first file can be read but its content is rejected; the second cannot be read at all. Each
  // has its own message.
  const Case failures[] = {
      {junk, ui::MsgInvalidFile, ui::CapInvalidFile},
      {dir.File("missing.dat"), ui::MsgFileLoadError, ui::CapFileLoadError},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.path);
    dialogs.boxes.clear();
    form->OpenCommandLineFile({QStringLiteral("tessellon"), QString::fromStdString(c.path)});
    ExpectOneBox(BoxKind::Error, c.text, c.caption);
    // The valid library was still open when the first of these failed, so a failed open leaves an
    // empty list and no path, not the previous library.
    EXPECT_TRUE(ListLines().empty());
    EXPECT_TRUE(library().FilePath.empty());
  }
}

TEST_F(DroppedFilesTest, TheCommandLineKeepsAFullPathAndNeedsNoFile) {
  form->OpenCommandLineFile({QStringLiteral("tessellon")});
  EXPECT_TRUE(ListLines().empty());
  EXPECT_TRUE(dialogs.boxes.empty());

  // A name relative to the folder the program starts in, as a shell gives it.
  const std::string path = WriteLibraryFile({"Alpha"});
  const QString startFolder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
  form->OpenCommandLineFile({QStringLiteral("tessellon"), QStringLiteral("MDB.DAT")});
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before other tests run.
  QDir::setCurrent(startFolder);
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  // The argument was just MDB.DAT, yet the full path is stored. A relative one would have stopped
  // pointing at the file once the folder was changed back.
  EXPECT_EQ(library().FilePath, path);
}

}  // namespace
}  // namespace tessellon::testing
