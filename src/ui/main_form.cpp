// SPDX-License-Identifier: GPL-3.0-or-later
// The window itself: its making and placing, its title, how a command is
// run and what may run, the ROM choice, Help and Close. What the window
// shows and each kind of command live in the main_form_*.cpp files beside it.
#include "ui/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <stdexcept>

#include "language/language_slots.h"
#include "language/reports.h"
#include "picture_io/file_picture_reader.h"
#include "ui/card_commands.h"
#include "ui/mnemonics.h"
#include "ui/picture_box.h"
#include "ui/window_settings.h"

namespace tessellon::ui {

namespace {

constexpr int kClientWidth = 683;
constexpr int kClientHeight = 349;
constexpr int kFontPixels = 11;
// What a window manager's title bar and borders usually add: kept free when
// the window is placed, so that all of it lands on the screen.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

}  // namespace

MainForm::MainForm(DialogService& dialogs, editor::EditorDocument& document,
                   LanguageStep languageStep, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), document_(document) {
  // The document reads picture files with the window's decoders.
  document_.UsePictureReader(std::make_shared<FilePictureReader>());
  // A launcher that finds no viewer says so only after Help has returned.
  documentOpener_ = DesktopDocumentOpener([window = QPointer<MainForm>(this)](const QUrl& url) {
    if (window == nullptr) return;
    const HelpOutcome outcome{HelpResult::NoViewer, url.toLocalFile(), {}};
    window->dialogs_.Ask(window, BoxKind::Error, HelpFailureMessage(outcome, window->helpTexts_),
                         window->helpTexts_.caption);
  });
  setObjectName(QStringLiteral("MainForm"));
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(kFontPixels);
  setFont(font);

  BuildControls();
  BuildMenu();
  BuildButtons();
  BuildStatusBar();
  BuildToolBar();

  // The window opens where it was left, else at its designed size (the
  // client area, below the menu) wholly on the screen; it grows and
  // maximises like any other.
  const QSize designed(kClientWidth, kClientHeight + menuBar()->sizeHint().height() +
                                         toolBar_->sizeHint().height() +
                                         statusBar()->sizeHint().height());
  resize(designed);
  const QSettings placement;
  if (!restoreGeometry(placement.value(kWindowGeometryKey).toByteArray())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      setGeometry(OpeningGeometry(designed, kFrameAllowance, screen->availableGeometry()));
    }
  }
  splitter_->restoreState(placement.value(kSplitterStateKey).toByteArray());

  TakeStoredSettings();
  FormCreate(languageStep);
  // The document may already hold a list.
  document_.SetListener(this);
  RowsChanged({{editor::ListChange::Reset}});
  PendingEditChanged();
}

MainForm::~MainForm() { document_.SetListener(nullptr); }

QLabel* MainForm::imageLabel() const { return image_; }

void MainForm::FormCreate(const LanguageStep& languageStep) {
  if (languageStep) languageStep(*this);
  MarkMenuMnemonics();
  nameEdit_->setToolTip(messages_.Text(MsgAllowedChars));
  UpdateTitle();
}

void MainForm::MarkMenuMnemonics() {
  // The menu bar's titles among themselves, then each menu's items
  // (submenus and the list's filter menu too).
  MarkMnemonics(menuBar()->actions());
  for (QMenu* menu : findChildren<QMenu*>()) MarkMnemonics(menu->actions());
}

void MainForm::UpdateTitle() {
  LanguageTexts texts;
  texts.Set(kWindowTitleSlot, messages_.Text(MsgWindowTitle).toStdString());
  texts.Set(kUntitledSlot, fileTexts_.untitled.toStdString());
  setWindowTitle(
      QString::fromStdString(WindowTitle(texts, document_.FilePath(), document_.Modified())));
}

void MainForm::SetCaption(int slot, const QString& text) {
  if (const auto it = captions_.find(slot); it != captions_.end()) it->second(text);
}

void MainForm::RunCommand(Handler handler) {
  RunCommand([this, handler] { (this->*handler)(); });
}

void MainForm::RunCommand(const std::function<void()>& command) {
  ++commandSerial_;
  ++runningCommands_;
  try {
    command();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
  --runningCommands_;
  // Choices that no announcement covers (the colour reduction) may change
  // what may run.
  UpdateActions();
}

void MainForm::UpdateActions() {
  for (const CommandRow& row : kCommands) {
    action(row.command)->setEnabled(editor::CanRun(document_, row.command));
  }
  UpdateRomChoice();
  UpdateTitle();
  UpdateStatusBar();
}

void MainForm::UpdateRomChoice() {
  if (romWithName_ == nullptr) return;
  if (document_.FilePath() != romChoiceList_) {
    romChoiceList_ = document_.FilePath();
    romWithName_->setChecked(false);
  }
  const std::string folder = RememberedRomFolder(document_.FilePath());
  romWithName_->setVisible(!folder.empty());
  romWithName_->setToolTip(
      QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(folder))));
}

void MainForm::ShowNotice(NoticeKind kind, const QString& text) {
  if (runningCommands_ > 0 && noticeSerial_ == commandSerial_) {
    banner_->Append(kind, text);
  } else {
    banner_->Show(kind, text);
  }
  noticeSerial_ = commandSerial_;
}

void MainForm::ReportUnhandledError(const QString& message) {
  dialogs_.Ask(this, BoxKind::Error, message, QString::fromLatin1(kApplicationTitle));
}

void MainForm::closeEvent(QCloseEvent* event) {
  bool canClose = false;
  try {
    // The title bar's close button quits as Exit does.
    canClose = AskBeforeRunning(Command::Exit) && FormCloseQuery();
  } catch (const std::exception& error) {
    ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
  if (canClose) {
    // The next run opens the window as this one leaves it.
    QSettings placement;
    placement.setValue(kWindowGeometryKey, saveGeometry());
    placement.setValue(kSplitterStateKey, splitter_->saveState());
    event->accept();
  } else {
    event->ignore();
  }
}

void MainForm::NHelpIndexClick() {
  // A guide that cannot be shown is said so, with where it was looked for:
  // otherwise F1 would seem to do nothing.
  const HelpOutcome outcome = OpenHelpDocument(documentOpener_, QDir::currentPath(),
                                               QCoreApplication::applicationDirPath());
  if (outcome.result == HelpResult::Opened) return;
  dialogs_.Ask(this, BoxKind::Error, HelpFailureMessage(outcome, helpTexts_), helpTexts_.caption);
}

}  // namespace tessellon::ui
