// SPDX-License-Identifier: GPL-3.0-or-later
// The window's make-up: layout, captions, menus and shortcuts, icons, texts
// read from the message table, and errors that no command handles.
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "language/language_slots.h"
#include "ui/command_icons.h"
#include "ui/command_table.h"
#include "ui/editor_windows.h"
#include "ui/mnemonics.h"
#include "ui/passed_over_report.h"
#include "ui/picture_box.h"
#include "ui/tessellon_application.h"
#include "ui/window_settings.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

// Checks the built window against its design: positions, captions, menus, shortcuts, icons and
// tooltips, along with the tables and texts they are made from. Tests on the fixture find widgets
// and actions by object name, run commands through Trigger or key presses, and read the results
// from the form. Message boxes go to the fixture's dialogs object, which gives scripted answers
// and records each box shown, so an answer has to be set before the command that asks. The tests
// without a fixture check the opening geometry, the message texts and the command table directly.
// The last one sends a throwing event through the application object itself.
class MainWindowTest : public WindowTest {};

// Every control of the window shows whole at any size the window is given:
// each group inside the window, each control inside its group, none
// covering another, and the list and the picture growing with the window.
TEST_F(MainWindowTest, EveryControlShowsWholeAtTheDesignedSizeMaximisedAndOnASmallScreen) {
  OpenGames({"Aa", "Bb"});
  QCoreApplication::processEvents();
  // Opened with nothing kept, the window's client area has the designed size.
  EXPECT_EQ(form->centralWidget()->size(), QSize(683, 349));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_GT(form->maximumSize().width(), 4000) << "no maximum size";
  const int designedListWidth = form->gameList()->width();
  const int designedListHeight = form->gameList()->height();

  const auto noneOverlap = [](const std::vector<QWidget*>& widgets) {
    for (std::size_t a = 0; a < widgets.size(); ++a) {
      for (std::size_t b = a + 1; b < widgets.size(); ++b) {
        EXPECT_FALSE(widgets[a]->geometry().intersects(widgets[b]->geometry()))
            << widgets[a]->objectName().toStdString() << " and "
            << widgets[b]->objectName().toStdString();
      }
    }
  };
  const auto everyControlWhole = [&] {
    QWidget* client = form->centralWidget();
    std::vector<QWidget*> groups;
    std::size_t buttons = 0;
    for (const char* name : {"ListGroup", "EditGroup"}) {
      SCOPED_TRACE(name);
      auto* group = client->findChild<QGroupBox*>(QString::fromLatin1(name));
      ASSERT_NE(group, nullptr);
      EXPECT_TRUE(client->rect().contains(group->geometry()));
      groups.push_back(group);
      std::vector<QWidget*> controls;
      for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(group)) continue;
        controls.push_back(control);
        EXPECT_TRUE(group->rect().contains(control->geometry()))
            << control->objectName().toStdString();
        EXPECT_FALSE(control->geometry().isEmpty()) << control->objectName().toStdString();
        if (qobject_cast<QToolButton*>(control)) ++buttons;
      }
      noneOverlap(controls);
    }
    noneOverlap(groups);
    EXPECT_EQ(buttons, ui::kButtons.size()) << "every button stands in a group";
    // The list stands below its group's title; the picture fills the inside
    // of its panel exactly.
    EXPECT_GE(form->gameList()->y(), form->gameList()->parentWidget()->contentsRect().top());
    EXPECT_EQ(form->imageLabel()->size(), QSize(120, 112));
    EXPECT_EQ(form->imageLabel()->parentWidget()->contentsRect(), QRect(2, 2, 120, 112));
  };
  {
    SCOPED_TRACE("designed size");
    everyControlWhole();
  }
  {
    SCOPED_TRACE("800 x 600");
    form->resize(800, 600);
    QCoreApplication::processEvents();
    everyControlWhole();
    EXPECT_GT(form->gameList()->height(), designedListHeight);
  }
  {
    SCOPED_TRACE("maximised");
    form->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isMaximized());
    everyControlWhole();
    // The screen under test is small; the size a window manager gives a
    // maximised window on 1366 x 768:
    form->showNormal();
    form->resize(1366, 740);
    QCoreApplication::processEvents();
    everyControlWhole();
    EXPECT_GT(form->gameList()->width(), designedListWidth);
    EXPECT_GT(form->gameList()->height(), designedListHeight);
  }
}

// The enlarged picture takes the largest whole zoom that fits, and none
// below twice the size, where it would only repeat the 1:1 view.
TEST(PictureZoom, TakesTheLargestWholeZoomThatFits) {
  const QSize picture(120, 112);
  const struct {
    QSize room;
    int zoom;
  } cases[] = {
      {{239, 500}, 0}, {{240, 224}, 2}, {{500, 224}, 2},
      {{479, 400}, 3}, {{480, 448}, 4}, {{0, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::LargeZoom(c.room, picture), c.zoom) << c.room.width() << "x" << c.room.height();
  }
  EXPECT_EQ(ui::LargeZoom({500, 500}, {}), 0);
}

// The enlarged view shows the panel's picture pixel for pixel, each pixel
// a sharp square.
TEST_F(MainWindowTest, TheEnlargedPictureShowsEachPixelAsASharpSquare) {
  OpenGames({"One"});
  form->ShowGame(0);
  Bitmap bitmap = Solid(kPictureWidth, kPictureHeight, 0x00FFFFFF);
  bitmap.SetPixel(0, 0, 0x000000FF);  // red
  bitmap.SetPixel(1, 0, 0x00FF0000);  // blue
  form->document().EditPicture(bitmap);
  form->resize(1000, 700);
  QCoreApplication::processEvents();
  ui::ZoomedPicture* zoomed = form->zoomedImage();
  const int zoom = zoomed->Zoom();
  ASSERT_GE(zoom, 2);
  const QImage shot = zoomed->grab().toImage();
  const QPoint origin = zoomed->PictureRect().topLeft() * shot.devicePixelRatio();
  const int step = static_cast<int>(zoom * shot.devicePixelRatio());
  for (int dx = 0; dx < step; ++dx) {
    EXPECT_EQ(shot.pixelColor(origin + QPoint(dx, step - 1)), QColor(255, 0, 0)) << dx;
    EXPECT_EQ(shot.pixelColor(origin + QPoint(step + dx, 0)), QColor(0, 0, 255)) << dx;
  }
}

// The toolbar offers the common commands as their menu items themselves,
// each with an icon, and follows their enabled state.
TEST_F(MainWindowTest, TheToolbarRunsTheMenuItemsOfTheCommonCommands) {
  const QList<QAction*> tools = form->toolBar()->actions();
  std::vector<ui::Command> offered;
  for (QAction* tool : tools) {
    if (tool->isSeparator()) continue;
    const auto found =
        std::find_if(ui::kCommands.begin(), ui::kCommands.end(),
                     [&](const ui::CommandRow& row) { return form->action(row.command) == tool; });
    ASSERT_NE(found, ui::kCommands.end()) << tool->text().toStdString();
    offered.push_back(found->command);
    EXPECT_FALSE(tool->icon().isNull()) << tool->text().toStdString();
  }
  for (ui::Command command :
       {ui::Command::Open, ui::Command::Save, ui::Command::Undo, ui::Command::Redo,
        ui::Command::AddGame, ui::Command::DeleteGame, ui::Command::LoadImage, ui::Command::Apply,
        ui::Command::ImportImages, ui::Command::ImportList}) {
    EXPECT_NE(std::find(offered.begin(), offered.end(), command), offered.end())
        << static_cast<int>(command);
  }
  QWidget* deleteTool = form->toolBar()->widgetForAction(form->action(ui::Command::DeleteGame));
  ASSERT_NE(deleteTool, nullptr);
  EXPECT_FALSE(deleteTool->isEnabled()) << "no game: nothing to delete";
  document.Open(WriteLibraryFile({"Aa"}));
  document.Select(0);
  EXPECT_TRUE(deleteTool->isEnabled());
}

// The window opens where it was left: its size and the splitter's place
// are kept for the next run.
TEST_F(MainWindowTest, ReopensAtTheSizeAndSplitterPlaceItWasLeftAt) {
  form->resize(900, 520);
  QCoreApplication::processEvents();
  const QList<int> sizes{600, form->splitter()->width() - 600 - form->splitter()->handleWidth()};
  form->splitter()->setSizes(sizes);
  const QList<int> left = form->splitter()->sizes();
  ASSERT_TRUE(form->close());
  form.reset();

  form = std::make_unique<ui::MainForm>(dialogs, document);
  form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->size(), QSize(900, 520));
  EXPECT_EQ(form->splitter()->sizes(), left);
}

// The window opens at its designed size where the screen has room, else
// smaller, and always with its frame on the screen.
TEST(WindowPlace, OpensWhollyOnTheScreen) {
  const QSize designed(683, 369);
  // Left, top, right and bottom. The frame adds 16 to the width and 40 to the height, so the
  // designed window takes 699 x 409 on the screen.
  const QMargins frame(8, 32, 8, 8);
  const struct {
    QRect available;
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1050}, {618, 352, 683, 369}},  // room enough: centred
      {{0, 0, 800, 600}, {58, 127, 683, 369}},
      {{0, 0, 640, 360}, {8, 32, 624, 320}},           // QT_SCALE_FACTOR=2 on 1280 x 720
      {{0, 0, 683, 384}, {8, 32, 667, 344}},           // QT_SCALE_FACTOR=2 on 1366 x 768
      {{1920, 24, 1280, 696}, {2218, 199, 683, 369}},  // a second screen below a panel
  };
  // The expected places follow from centring the framed window and rounding down. On 1920 x 1050
  // the spare width is 1920 - 699 = 1221, half is 610, and the left frame of 8 brings x to 618;
  // the spare height of 641 gives 320 + 32 = 352. Where the screen is too small, the window takes
  // what the frame leaves: 640 - 16 = 624 by 360 - 40 = 320. On the second screen the same sum
  // starts at that screen's own corner: 1920 + 290 + 8 = 2218.
  for (const auto& c : cases) {
    const QRect placed = ui::OpeningGeometry(designed, frame, c.available);
    EXPECT_EQ(placed, c.expected) << c.available.x() << " " << c.available.width();
    // Adding the frame back must still give a rectangle inside the available area. For 683 x 384
    // it fills that area exactly, which contains() accepts.
    EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame)));
  }
}

TEST_F(MainWindowTest, CaptionsFitTheirControls) {
  for (auto* button : form->findChildren<QToolButton*>()) {
    // The toolbar shows its icons alone.
    if (button->text().isEmpty() || button->parentWidget() == form->toolBar()) continue;
    const int needed = 8 + button->iconSize().width() + 8 +
                       button->fontMetrics().horizontalAdvance(button->text());
    EXPECT_LE(needed, button->width()) << button->objectName().toStdString();
  }
  for (auto* label : form->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, TextsComeFromTheMessageTable) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessellon - Редактор MDB.DAT"));
  EXPECT_EQ(form->nameEdit()->toolTip(), form->messages().Text(ui::MsgAllowedChars));
  EXPECT_TRUE(form->nameEdit()->toolTip().startsWith(QStringLiteral("Разрешены")));
  EXPECT_EQ(form->nameEdit()->maxLength(), 55);
}

// A size or the product's name split over two lines reads wrongly, so the
// texts hold non-breaking spaces there, built-in and English alike.
TEST(MessageTexts, SizesAndTheProductNameNeverBreak) {
  // The spaces in the pattern are ordinary ones, so a text with U+00A0 in the same place does not
  // match. "120 x 112" with plain spaces matches twice over, at "0 x" and at "x 1".
  const QRegularExpression breakable(QStringLiteral("\\d x|x \\d|Sega Vantor|55 "));
  std::vector<QString> texts;
  const ui::MessageTable table;
  for (int id = 0; id < ui::kMessageCount; ++id) texts.push_back(table.Text(ui::MessageId(id)));
  const ui::PassedOverTexts passedOver;
  texts.insert(texts.end(), {passedOver.smallPicture, passedOver.longName});
  const LanguageList english = LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat");
  // The slots between the messages and the import summary are skipped. A slot added from the
  // summary onwards is checked without a change here.
  for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
    if (slot < ui::kMessageCount || slot >= ui::kImportSummarySlot)
      texts.push_back(*english.Line(slot));
  }
  // Counting the texts that hold the size in its exact form guards the check above, which would
  // also pass if a text wrote the size in some other way. Each text counts once at most, so three
  // texts in two languages give 6.
  int sizes = 0;
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(breakable)) << text.toStdString();
    sizes += text.contains(QStringLiteral("120\u00a0x\u00a0112")) ? 1 : 0;
  }
  EXPECT_EQ(sizes, 6) << "two boxes and one reason of the import, in Russian and in English";
}

TEST_F(MainWindowTest, TheLanguageStepRunsBeforeHintAndCaption) {
  editor::EditorDocument other;
  ui::MainForm translated(dialogs, other, [](ui::MainForm& window) {
    window.messages().Set(ui::MsgAllowedChars, QStringLiteral("Allowed"));
    window.messages().Set(ui::MsgWindowTitle, QStringLiteral("Editor"));
    window.SetCaption(25, QStringLiteral("New"));
    window.SetCaption(24, QStringLiteral("File"));
    window.SetCaption(54, QStringLiteral(" Games: "));
    window.SetCaption(55, QStringLiteral("Add game"));
    window.SetCaption(60, QStringLiteral("Name:"));
    window.SetCaption(71, QStringLiteral("Undo"));
  });
  EXPECT_EQ(translated.windowTitle(), QStringLiteral("Editor"));
  EXPECT_EQ(translated.nameEdit()->toolTip(), QStringLiteral("Allowed"));
  // The menus show the texts with the Alt letters the window gave them.
  EXPECT_EQ(translated.findChild<QAction*>("NNew")->text(), QStringLiteral("&New"));
  EXPECT_EQ(translated.findChild<QMenu*>("NFile")->title(), QStringLiteral("&File"));
  EXPECT_EQ(translated.findChild<QGroupBox*>("ListGroup")->title(), QStringLiteral(" Games: "));
  EXPECT_EQ(translated.findChild<QToolButton*>("AddButton")->text(), QStringLiteral("Add game"));
  EXPECT_EQ(translated.findChild<QLabel*>("GameNameLabel")->text(), QStringLiteral("Name:"));
  EXPECT_EQ(ui::WithoutMnemonic(translated.action(ui::Command::Undo)->text()),
            QStringLiteral("Undo"));
}

TEST(Mnemonics, EachCaptionOfAMenuGetsALetterOfItsOwn) {
  const struct {
    const char* name;
    QStringList captions;
    QStringList expected;
  } cases[] = {
      {"word starts first",
       {"Save", "Save as...", "Sort by name"},
       {"&Save", "Save &as...", "Sort &by name"}},
      {"a carried mark is kept and its letter reserved", {"Open", "&Other"}, {"O&pen", "&Other"}},
      {"letters count alike in either case", {"apply", "Add"}, {"&apply", "A&dd"}},
      {"a real ampersand is no mark", {"Fish && chips", "Fun"}, {"&Fish && chips", "F&un"}},
      {"an earlier item gives way to one with no other letter", {"Ab", "A"}, {"A&b", "&A"}},
      {"a later item loses a taken mark", {"&Copy", "&Cut"}, {"&Copy", "C&ut"}},
      {"Cyrillic", {"Удалить", "Удалить все"}, {"&Удалить", "Удалить &все"}},
      {"no free letter leaves the caption alone", {"A", "a", "1"}, {"&A", "a", "&1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::WithMnemonics(c.captions), c.expected) << c.name;
  }
  EXPECT_EQ(ui::MnemonicOf(QStringLiteral("Fish && &chips")), u'c');
  EXPECT_TRUE(ui::MnemonicOf(QStringLiteral("Fish && chips")).isNull());
}

// In either language every item of every menu (the bar's titles, the
// submenus and the list's filter menu too) has its Alt letter, none twice in
// one menu, and shows the language file's text.
TEST(Mnemonics, EveryMenuItemHasItsOwnLetterInBothLanguages) {
  TestApplication();
  for (const char* file : {"", TESSELLON_SOURCE_DIR "/assets/lang/en.dat"}) {
    SCOPED_TRACE(*file ? "en.dat" : "built in");
    ScriptedDialogs dialogs;
    ui::EditorWindows windows(
        dialogs, *file ? LanguageList::FromFile(QString::fromUtf8(file)) : LanguageList{});
    ui::MainForm& form = windows.main;
    std::vector<QList<QAction*>> menus{form.menuBar()->actions()};
    for (QMenu* menu : form.findChildren<QMenu*>()) menus.push_back(menu->actions());
    EXPECT_GE(menus.size(), 9u) << "the bar, four menus, three submenus, the filters";
    for (const QList<QAction*>& items : menus) {
      std::set<QChar> letters;
      for (QAction* item : items) {
        if (item->isSeparator()) continue;
        const QChar letter = ui::MnemonicOf(item->text());
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_FALSE(letter.isNull());
        EXPECT_TRUE(letters.insert(letter.toCaseFolded()).second) << "a letter used twice";
      }
    }
    const QString saveAs =
        *file ? QStringLiteral("Save as...") : QStringLiteral("Сохранить как...");
    EXPECT_EQ(ui::WithoutMnemonic(form.action(ui::Command::SaveAs)->text()), saveAs);
  }
}

// Tab walks through every button of the list and the editing panel, Space
// presses the one that has the focus, and a click leaves the focus where it
// was. The toolbar's tools are menu items, so Alt and their letters reach
// them (the menus' test).
TEST_F(MainWindowTest, TabReachesEveryButtonAndSpacePressesIt) {
  OpenGames({"Aa", "Bb", "Cc"});
  ClickLine(1);
  QGuiApplication::clipboard()->setImage(QImage(120, 112, QImage::Format_RGB32));
  form->nameEdit()->setText(QStringLiteral("Bb2"));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->gameList()->setFocus();
  std::set<std::string> reached;
  for (int step = 0; step < 80; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget()))
      reached.insert(button->objectName().toStdString());
  }
  std::size_t enabled = 0;
  for (const ui::ButtonRow& row : ui::kButtons) {
    auto* button = form->findChild<QToolButton*>(QString::fromLatin1(row.objectName));
    ASSERT_NE(button, nullptr) << row.objectName;
    if (!button->isEnabled()) continue;
    ++enabled;
    EXPECT_TRUE(reached.contains(row.objectName)) << row.objectName;
  }
  EXPECT_EQ(enabled, ui::kButtons.size()) << "a game, a typed name and a picture to paste";

  auto* down = form->findChild<QToolButton*>(QStringLiteral("DownButton"));
  down->setFocus();
  QTest::keyClick(down, Qt::Key_Space);
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"Aa", "Cc", "Bb"}));
  form->gameList()->setFocus();
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), form->gameList()) << "a click keeps the list's focus";
}

TEST_F(MainWindowTest, BoxesReadTheirTextsWhenShown) {
  Trigger("NAddGame");
  // The texts change after the window is built, so a box that had copied its text at construction
  // would show the old one.
  form->messages().Set(ui::MsgConfirmDelete, QStringLiteral("Really?"));
  form->messages().Set(ui::CapConfirmDelete, QStringLiteral("Sure"));
  dialogs.answers = {ui::BoxAnswer::No};
  Trigger("NDeleteGame");
  // Exactly one box also means that adding the game before it asked nothing.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Really?"));
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Sure"));
}

// Every command stands in exactly one menu of the bar, with an icon that
// shows something where it has one.
TEST_F(MainWindowTest, EveryCommandStandsInOneMenuWithItsIcon) {
  std::map<QAction*, int> menusHolding;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->menu() != nullptr) {
        walk(item->menu());
      } else if (!item->isSeparator()) {
        ++menusHolding[item];
      }
    }
  };
  for (QAction* title : form->menuBar()->actions()) {
    ASSERT_NE(title->menu(), nullptr);
    EXPECT_TRUE(title->text().startsWith(u'&')) << "Alt and the first letter open it";
    walk(title->menu());
  }
  for (int i = 0; i < ui::kCommandCount; ++i) {
    const auto command = static_cast<ui::Command>(i);
    QAction* action = Action(command);
    SCOPED_TRACE(ui::CommandInfo(command).objectName);
    EXPECT_EQ(menusHolding[action], 1);
    EXPECT_FALSE(action->text().isEmpty());
    if (ui::CommandInfo(command).glyph == ui::Glyph::None) continue;
    const QImage icon = action->icon().pixmap(16, 16).toImage();
    bool painted = false;
    for (int y = 0; y < icon.height() && !painted; ++y) {
      for (int x = 0; x < icon.width() && !painted; ++x) painted = qAlpha(icon.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(painted) << "an icon that shows something";
  }
  EXPECT_EQ(menusHolding.size(), static_cast<std::size_t>(ui::kCommandCount))
      << "the menus hold nothing but the commands";
}

// Pressing a command's shortcut in the window runs that command and no other.
TEST_F(MainWindowTest, EachShortcutRunsItsOwnCommandAndNoOther) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // A list where every command with a shortcut may run, Redo included.
  OpenGames({"Alpha", "Beta"});
  Trigger("NAddGame");
  Trigger("NAddGame");
  Trigger("NUndo");
  ClickLine(1);  // a middle game: it can move both ways
  // Only which action fires is looked at: the commands themselves stay idle.
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (int i = 0; i < ui::kCommandCount; ++i) {
    QAction* action = Action(static_cast<ui::Command>(i));
    QObject::disconnect(action, &QAction::triggered, form.get(), nullptr);
    spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
  }
  int withShortcut = 0;
  for (int i = 0; i < ui::kCommandCount; ++i) {
    const ui::CommandRow& row = ui::CommandInfo(static_cast<ui::Command>(i));
    const QKeyCombination shortcut = ui::Shortcut(row.command);
    if (shortcut == ui::kNoShortcut) continue;
    SCOPED_TRACE(row.objectName);
    ++withShortcut;
    ASSERT_TRUE(Action(row.command)->isEnabled());
    for (auto& spy : spies) spy->clear();
    QTest::keyClick(form->gameList(), shortcut.key(), shortcut.keyboardModifiers());
    for (int j = 0; j < ui::kCommandCount; ++j) {
      EXPECT_EQ(spies[static_cast<std::size_t>(j)]->count(), j == i ? 1 : 0)
          << ui::CommandInfo(static_cast<ui::Command>(j)).objectName;
    }
  }
  EXPECT_GT(withShortcut, 20);
}

TEST(CommandTable, EveryCommandHasItsRowItsOwnShortcutAndACaption) {
  std::set<int> shortcuts;
  for (int i = 0; i < ui::kCommandCount; ++i) {
    const ui::CommandRow& row = ui::kCommands[static_cast<std::size_t>(i)];
    SCOPED_TRACE(row.objectName);
    EXPECT_EQ(static_cast<int>(row.command), i) << "rows stand in command order";
    const QKeyCombination shortcut = ui::Shortcut(row.command);
    // The document's key is the shortcut's own name: the name box compares
    // pressed keys by it.
    EXPECT_EQ(QKeySequence(shortcut).toString(QKeySequence::PortableText).toStdString(),
              std::string(editor::KeyOf(row.command)));
    if (shortcut != ui::kNoShortcut) {
      EXPECT_TRUE(shortcuts.insert(shortcut.toCombined()).second) << "a shortcut used twice";
    }
    EXPECT_NE(FindCaptionSlot(row.slot), nullptr);
  }
  for (const ui::ButtonRow& button : ui::kButtons) {
    EXPECT_TRUE(button.slot < 0 || FindCaptionSlot(button.slot) != nullptr) << button.objectName;
  }
}

// Keys that are a command's shortcut and also the name box's own editing
// keys act on the text while the box has the focus; the list is left alone.
TEST_F(MainWindowTest, InTheNameBoxItsEditingKeysActOnTheText) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  struct Case {
    QKeyCombination key;
    QString text;  // the box afterwards, from "Beta" with "xy" typed at its end
  };
  const Case cases[] = {
      {QKeyCombination(Qt::CTRL, Qt::Key_Z), QStringLiteral("Beta")},  // undoes the typing
      {QKeyCombination(Qt::CTRL, Qt::Key_Home), QStringLiteral("Betaxy")},
      {QKeyCombination(Qt::CTRL, Qt::Key_End), QStringLiteral("Betaxy")},
      {QKeyCombination(Qt::SHIFT, Qt::Key_Up), QStringLiteral("Betaxy")},
      {QKeyCombination(Qt::SHIFT, Qt::Key_Down), QStringLiteral("Betaxy")},
      {QKeyCombination(Qt::CTRL, Qt::Key_Insert),
       QStringLiteral("Betaxy")},  // copies nothing selected
      {QKeyCombination(Qt::SHIFT, Qt::Key_Insert), QStringLiteral("Betaxypasted")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    OpenGames({"Alpha", "Beta", "Gamma"});
    ClickLine(1);
    // A step to undo, so that Undo could run too.
    Trigger("NMoveUp");
    Trigger("NMoveDown");
    form->nameEdit()->setFocus();
    form->nameEdit()->end(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(form->nameEdit(), Qt::Key_X);
    QTest::keyClick(form->nameEdit(), Qt::Key_Y);
    dialogs.boxes.clear();
    QTest::keyClick(form->nameEdit(), c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(form->nameEdit()->text(), c.text);
    EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(document.Current(), 1);
    EXPECT_TRUE(dialogs.boxes.empty()) << "no command asked anything";
    document.DiscardPendingEdit();
  }
  // Shift+Up selects the text before the caret, as in a browser's text field.
  form->nameEdit()->end(false);
  QTest::keyClick(form->nameEdit(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(form->nameEdit()->selectedText(), QStringLiteral("Beta"));

  // A shortcut that is no editing key runs its command from the box too.
  dialogs.answers = {ui::BoxAnswer::No};  // the unsaved changes may go
  QTest::keyClick(form->nameEdit(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible()) << "Ctrl+Q closes like the Exit command";
}

TEST_F(MainWindowTest, WholeNamesShowInTooltipsAndTheNameBoxShowsTheirStart) {
  // The name has 49 characters, below the box's limit of 55, so it must arrive whole.
  const std::string name = "A very long game name that a narrow list cuts off";
  OpenGames({"Short", name});
  const auto* model = form->gameList()->model();
  EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(),
            QString::fromStdString(name));
  ClickLine(1);
  EXPECT_EQ(form->nameEdit()->text(), QString::fromStdString(name));
  // Setting a line edit's text leaves the cursor at the end, which scrolls a long name to its
  // tail. The cursor has to go back to 0 for the start to show.
  EXPECT_EQ(form->nameEdit()->cursorPosition(), 0);

  // The arrow buttons, icons alone, say in a tooltip what their menu items say.
  const std::pair<const char*, ui::Command> arrows[] = {{"TopButton", ui::Command::MoveTop},
                                                        {"UpButton", ui::Command::MoveUp},
                                                        {"DownButton", ui::Command::MoveDown},
                                                        {"BottomButton", ui::Command::MoveBottom}};
  for (const auto& [button, command] : arrows) {
    auto* arrow = form->findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_NE(arrow, nullptr) << button;
    EXPECT_EQ(arrow->toolTip(), ui::DefaultCaption(ui::CommandInfo(command).slot)) << button;
  }
  // The button has no text of its own to change: its tooltip follows the caption slot of the menu
  // command, so a single call must update both.
  form->SetCaption(ui::CommandInfo(ui::Command::MoveUp).slot, QStringLiteral("Move up"));
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("UpButton"))->toolTip(),
            QStringLiteral("Move up"))
      << "a caption from the language file reaches the tooltip";
}

TEST_F(MainWindowTest, ListLinesAreThirteenPixelsHigh) {
  // A line must exist before it can be measured, as sizeHintForRow gives -1 for a row that is not
  // there.
  Trigger("NAddGame");
  EXPECT_EQ(form->gameList()->sizeHintForRow(0), 13);
}

TEST_F(MainWindowTest, AnErrorEscapingAnEventGoesToTheErrorBoxAndTheProgramGoesOn) {
  auto* app = qobject_cast<ui::TessellonApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  app->SetDialogs(&dialogs);

  class Throwing : public QObject {
   protected:
    bool event(QEvent* event) override {
      // Only the User event throws; others go on to QObject, so the object otherwise behaves
      // normally.
      if (event->type() == QEvent::User) throw std::runtime_error("disk on fire");
      return QObject::event(event);
    }
  } throwing;
  QEvent event(QEvent::User);
  // sendEvent passes through the application's notify and returns here only if the exception was
  // caught on the way. Otherwise it would leave the test at this line and no box would be
  // recorded.
  QCoreApplication::sendEvent(&throwing, &event);
  // The dialogs are taken back before the assertions. A failing ASSERT returns at once and would
  // leave the application pointing at the dialogs of a finished test.
  app->SetDialogs(nullptr);

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, ui::BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("disk on fire"));
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Tessellon"));
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tessellon"));
}

}  // namespace
}  // namespace tessellon::testing
