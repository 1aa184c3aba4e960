// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts (message box buttons, the file and folder dialogs, context
// menus) speak the interface language: Russian unless the language file
// names another.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <filesystem>
#include <memory>

#include "language/language_list.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

ui::TessellonApplication& App() {
  return static_cast<ui::TessellonApplication&>(TestApplication());
}

// Leaves Qt's own English texts and the locale as the other tests find them.
class StandardTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    locale = QLocale();
  }
  void TearDown() override {
    App().UseLanguage(QStringLiteral("en"));
    QLocale::setDefault(locale);
  }
  QLocale locale;
};

QString AcceptText(const QFileDialog& dialog) {
  return dialog.findChild<QDialogButtonBox*>()->buttons().constFirst()->text();
}

QString Label(const QFileDialog& dialog, const char* name) {
  return dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

TEST_F(StandardTextsTest, RussianByDefaultAndEnglishWithTheEnglishFile) {
  const LanguageList english = LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat");
  const struct {
    const char* name;
    QString language;
    QStringList boxButtons;  // Yes, No, Cancel, OK
    QStringList openDialog;  // title, look in, file name, file type, accept button
    QStringList saveDialog;  // title, accept button
    QStringList folderDialog;
  } cases[] = {
      {"no file",
       InterfaceLanguage(LanguageList()),
       {"&Да", "&Нет", "Отмена", "ОК"},
       {"Открыть", "Папка:", "&Имя файла:", "Тип файлов:", "&Открыть"},
       {"Сохранить как", "&Сохранить"},
       {"Выбор папки", "&Выбрать"}},
      {"en.dat",
       InterfaceLanguage(english),
       {"&Yes", "&No", "Cancel", "OK"},
       {"Open", "Look in:", "File &name:", "Files of type:", "&Open"},
       {"Save As", "&Save"},
       {"Find Directory", "&Choose"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App().UseLanguage(c.language);

    QMessageBox box(QMessageBox::Warning, "c", "t",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    EXPECT_EQ(
        (QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                     box.button(QMessageBox::Cancel)->text(), box.button(QMessageBox::Ok)->text()}),
        c.boxButtons);

    // The dialogs as the editor makes them: Qt's own, not the desktop's.
    QFileDialog open;
    EXPECT_EQ(
        (QStringList{open.windowTitle(), Label(open, "lookInLabel"), Label(open, "fileNameLabel"),
                     Label(open, "fileTypeLabel"), AcceptText(open)}),
        c.openDialog);
    QFileDialog save;
    save.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ((QStringList{save.windowTitle(), AcceptText(save)}), c.saveDialog);
    QFileDialog folder;
    folder.setFileMode(QFileDialog::Directory);
    EXPECT_EQ((QStringList{folder.windowTitle(), AcceptText(folder)}), c.folderDialog);
  }
}

// The English texts spell colour one way: the language file and Qt's own
// texts in the colour dialog alike.
TEST_F(StandardTextsTest, EnglishSpellsColourOneWay) {
  const LanguageList english = LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat");
  const QRegularExpression american(QStringLiteral("colou?r"),
                                    QRegularExpression::CaseInsensitiveOption);
  for (const QString& line : english.Lines()) {
    const QRegularExpressionMatch found = american.match(line);
    if (found.hasMatch()) {
      EXPECT_TRUE(found.captured().endsWith(QStringLiteral("our"), Qt::CaseInsensitive))
          << line.toStdString();
    }
  }
  App().UseLanguage(InterfaceLanguage(english));
  for (const char* source : {"&Basic colors", "&Custom colors", "&Add to Custom Colors",
                             "&Pick Screen Color", "Select Color"}) {
    const QString shown = QCoreApplication::translate("QColorDialog", source);
    EXPECT_TRUE(shown.contains(QStringLiteral("olour"))) << shown.toStdString();
  }
}

// Sizes and dates in the file dialogs follow the interface language, not
// the system's settings.
TEST_F(StandardTextsTest, FileDialogSizesAndDatesFollowTheInterfaceLanguage) {
  TempDir dir;
  WriteBytes(dir.File("MDB.DAT"), std::vector<unsigned char>(123456, 1));
  // A folder has a date but no size; the folder dialog lists nothing else.
  std::filesystem::create_directories(dir.Path() / "roms");
  QStringList shown;
  for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
    SCOPED_TRACE(language.toStdString());
    App().UseLanguage(language);
    QFileSystemModel files;
    const QModelIndex folder = files.setRootPath(QString::fromStdString(dir.Path().string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.rowCount(folder) == 2; }));
    ui::InterfaceLanguageFileColumns columns;
    columns.setSourceModel(&files);
    const QLocale locale(language);
    for (int row = 0; row < 2; ++row) {
      const QModelIndex source = files.index(row, 0, folder);
      SCOPED_TRACE(files.fileName(source).toStdString());
      const QModelIndex line = columns.mapFromSource(source);
      const QString size = line.siblingAtColumn(columns.kSizeColumn).data().toString();
      EXPECT_EQ(line.siblingAtColumn(columns.kDateColumn).data().toString(),
                locale.toString(files.lastModified(source), QLocale::ShortFormat));
      if (files.isDir(source)) {
        EXPECT_EQ(size, QString());
      } else {
        EXPECT_EQ(size, locale.formattedDataSize(123456));
        shown << size;
      }
    }
  }
  EXPECT_NE(shown[0], shown[1]);
}

// The folder chooser lists its folders as the file dialogs list theirs.
TEST_F(StandardTextsTest, TheFolderChooserWritesDatesInTheInterfaceLanguage) {
  App().UseLanguage(QStringLiteral("ru"));
  TempDir dir;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_NE(dynamic_cast<ui::InterfaceLanguageFileColumns*>(dialog->proxyModel()), nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор папки с картинками"));
    checked = true;
    dialog->reject();
  });
  ui::QtDialogService dialogs;
  EXPECT_EQ(dialogs.ChooseFolder(nullptr, QStringLiteral("Выбор папки с картинками"),
                                 QString::fromStdString(dir.Path().string())),
            QString());
  EXPECT_TRUE(checked);
}

// The size, type and date of a file are read whole in the editor's dialogs,
// in Russian as in English, without widening a column by hand.
TEST_F(StandardTextsTest, FileDialogColumnsShowTheirTextsWhole) {
  TempDir dir;
  WriteBytes(dir.File("MDB.DAT"), std::vector<unsigned char>(123456, 1));
  std::filesystem::create_directories(dir.Path() / "roms");
  const QString folder = QString::fromStdString(dir.Path().string());
  for (const QString& language : {QStringLiteral("ru"), QStringLiteral("en")}) {
    SCOPED_TRACE(language.toStdString());
    App().UseLanguage(language);
    QStringList clipped;
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(folder);
      dialog->setViewMode(QFileDialog::Detail);
      auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }));
      QTest::qWait(50);
      for (const int column : {ui::InterfaceLanguageFileColumns::kSizeColumn, 2,
                               ui::InterfaceLanguageFileColumns::kDateColumn}) {
        for (int row = 0; row < 2; ++row) {
          const QModelIndex line = view->model()->index(row, column, view->rootIndex());
          QStyleOptionViewItem option;
          option.initFrom(view);
          if (view->header()->sectionSize(column) <
              view->itemDelegate()->sizeHint(option, line).width()) {
            clipped << line.data().toString();
          }
        }
      }
      checked = true;
      dialog->reject();
    });
    ui::QtDialogService dialogs;
    dialogs.OpenFile(nullptr, {QStringLiteral("MDB.DAT (*.dat *.DAT)"), {}});
    EXPECT_TRUE(checked);
    EXPECT_EQ(clipped.join(u' ').toStdString(), "") << "columns too narrow for their texts";
  }
}

// Answers nothing and notes every text Qt asked for that the translators
// installed after it did not answer.
class MissedTexts : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    // Key names in shortcuts stay as printed on the keys.
    if (qstrcmp(context, "QShortcut") != 0) {
      missed.insert(QString::fromLatin1(context) + QStringLiteral(": ") +
                    QString::fromUtf8(source));
    }
    return {};
  }
  mutable QSet<QString> missed;
};

// Opens the context menu of `widget` and closes it once it has been built.
void ShowContextMenu(QWidget* widget) {
  QTimer::singleShot(100, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 20),
                          widget->mapToGlobal(QPoint(2, 20)));
  QCoreApplication::sendEvent(widget, &event);
}

TEST_F(StandardTextsTest, EveryStandardTextTheEditorShowsIsRussian) {
  auto missedTexts = std::make_unique<MissedTexts>();
  App().installTranslator(missedTexts.get());
  App().UseLanguage(QStringLiteral("ru"));  // asked before the recorder
  // Installing the recorder itself asked for the layout direction.
  missedTexts->missed.clear();

  QMessageBox box(QMessageBox::Warning, "c", "t",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
  box.show();
  // The question before an unapplied edit is lost.
  QMessageBox applyBox(QMessageBox::Warning, "c", "t",
                       QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel);
  applyBox.show();
  // The ROM check report closes with the standard Close button.
  QDialogButtonBox closeButtons(QDialogButtonBox::Close);
  closeButtons.show();

  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "folder");
  WriteBytes(dir.File("MDB.DAT"), {1});
  for (int mode = 0; mode < 3; ++mode) {
    QFileDialog dialog;
    dialog.setAcceptMode(mode == 1 ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (mode == 2) dialog.setFileMode(QFileDialog::Directory);
    dialog.setNameFilter(QStringLiteral("MDB.DAT (*.dat)"));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setDirectory(QString::fromStdString(dir.Path().string()));
    dialog.show();
    // The folder is read in the background; wait for its lines, then read
    // every column of them (type names, sizes).
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr) << "the editor's dialogs are Qt's own";
    const int expectedRows = 2;  // the folder and the file, in every mode
    for (int i = 0; i < 500 && view->model()->rowCount(view->rootIndex()) < expectedRows; ++i) {
      QTest::qWait(10);
    }
    const QModelIndex root = view->rootIndex();
    ASSERT_EQ(view->model()->rowCount(root), expectedRows);
    for (int row = 0; row < expectedRows; ++row) {
      for (int column = 0; column < view->model()->columnCount(root); ++column) {
        view->model()->index(row, column, root).data();
      }
    }
  }

  QLineEdit edit(QStringLiteral("name"));
  delete edit.createStandardContextMenu();
  QListWidget list;
  for (int i = 0; i < 100; ++i) list.addItem(QStringLiteral("Game"));
  list.resize(100, 100);
  list.show();
  ShowContextMenu(list.verticalScrollBar());

  App().removeTranslator(missedTexts.get());
  QStringList missed(missedTexts->missed.begin(), missedTexts->missed.end());
  missed.sort();
  EXPECT_EQ(missed.join(u'\n').toStdString(), "") << "Qt texts without a Russian translation";
}

}  // namespace
}  // namespace tessellon::testing
