// The editor's one window: the game list on the left, the editing panel of
// the selected game on the right, the menu bar above. It owns the library of
// the run and every command that changes it.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "container/game.h"
#include "picture/bitmap.h"
#include "picture/codec.h"
#include "ui/command_icons.h"
#include "ui/dialog_service.h"
#include "ui/help_document.h"
#include "ui/message_table.h"

class QAction;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMimeData;

namespace tessellon::ui {

class GameListModel;
class PictureBox;
class SpeedButton;

// The application's title, also the caption of the error box for errors that
// no command handles.
inline constexpr const char* kApplicationTitle = "Tessellon";

class MainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Runs first while the window is created; replaces texts of the message
  // table and captions of the controls (found by their object names).
  using LanguageStep = std::function<void(MainForm&)>;

  explicit MainForm(DialogService& dialogs, LanguageStep languageStep = {},
                    QWidget* parent = nullptr);
  ~MainForm() override;

  GameLibrary& library() { return library_; }
  MessageTable& messages() { return messages_; }
  DialogService& dialogs() { return dialogs_; }
  QListView* gameList() const { return gameList_; }
  GameListModel* gameListModel() const { return model_; }
  QLineEdit* nameEdit() const { return nameEdit_; }
  QLabel* imageLabel() const;
  const Bitmap& imageBitmap() const { return bitmap_; }
  // The palette built last, by Load, Paste or Apply.
  const PaletteTable& palette() const { return palette_; }

  // Shows game `index` in the panel; nothing for an index out of range.
  void ShowGame(int index);
  // Empties the library, the list, the name box and the picture (white);
  // FilePath and Modified stay.
  void ClearEditor();
  // Replaces the panel's picture (not the library).
  void SetPanelPicture(Bitmap bitmap);
  // Highlights a line (none for -1) without running GameListClick.
  void HighlightLine(int row);
  // Replaces the caption of the menu, menu item, group box, label or button
  // with this object name; nothing when there is none.
  void SetControlCaption(const QString& name, const QString& text);
  // Shows an error that no command handled: the message, captioned with the
  // application title.
  void ReportUnhandledError(const QString& message);
  // How Help opens the guide; the desktop's opener unless a test replaces it.
  void SetDocumentOpener(DocumentOpener opener) { documentOpener_ = std::move(opener); }
  // The texts of the box that says why Help could not open the guide.
  void SetHelpTexts(HelpTexts texts) { helpTexts_ = std::move(texts); }

  // Open and Load picture without their file dialogs, as a dropped file and
  // the command line use them; the dialogs end in the same code.
  // Open: the save-changes question, then the file at `path`.
  void OpenLibraryFile(const QString& path);
  // Load picture: nothing when no game is selected.
  void LoadPictureFrom(const QString& path);
  // The program's one command-line option: the argument after the program's
  // name is a file opened as Open opens it; further arguments are ignored.
  void OpenCommandLineFile(const QStringList& arguments);

 public slots:
  void GameListClick();

  // File menu.
  void NNewClick();
  void NOpenClick();
  void NSaveClick();
  void NSaveAsClick();
  void NExitClick();
  void NHelpIndexClick();

  // The list and the editing panel.
  void AddButtonClick();
  void InsertButtonClick();
  void DeleteButtonClick();
  void DeleteAllButtonClick();
  void UpButtonClick();
  void DownButtonClick();
  void TopButtonClick();
  void BottomButtonClick();
  void SaveButtonClick();
  void NSortClick();

  // Pictures and the clipboard.
  void LoadButtonClick();
  void ImageDblClick();
  void SavePicButtonClick();
  void CopyButtonClick();
  void PastePicButtonClick();
  void NCopyNameClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  // Runs when the window is created: the language step, then the hint and
  // the caption from the message table.
  void FormCreate(const LanguageStep& languageStep);
  QAction* MakeAction(const char* name, const QString& text, const QKeySequence& shortcut,
                      Glyph glyph, void (MainForm::*slot)());
  SpeedButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& place, Glyph glyph, void (MainForm::*slot)());
  // Runs a command; an exception that escapes it is reported like any
  // unhandled error and the program goes on.
  void RunCommand(void (MainForm::*slot)());
  void RunCommand(const std::function<void()>& command);

  // What dropping `data` on `target` would run: a list file anywhere, a
  // picture on the picture box while a game is selected. Empty when the
  // drop is refused.
  std::function<void()> DropCommand(const QObject* target, const QMimeData* data);
  // Accepts or refuses a drag entering or moving over `target`; a drop runs
  // its command.
  void HandleDrop(const QObject* target, QDropEvent* event);

  BoxAnswer Ask(BoxKind kind, MessageId text, MessageId caption);
  // The question before unsaved changes would be lost. True when the asking
  // command may go on: no changes, No, or Yes and the list was written.
  bool FormCloseQuery();
  // Both return true only when the file was written completely.
  bool Save();
  bool SaveAs();
  // Open after its question and dialog: reads the file at `path` into the
  // library and shows what came of it.
  void ReadLibraryFile(const QString& path);
  void RefreshPicture();
  // Moves the selected game and its line to `to`; the moved line stays highlighted.
  void MoveSelectedTo(int to);
  int SelectedIndex() const { return library_.SelectedIndex; }
  void MarkModified() { library_.Modified = true; }

  DialogService& dialogs_;
  GameLibrary library_;
  MessageTable messages_;
  Bitmap bitmap_;
  PaletteTable palette_{};

  GameListModel* model_ = nullptr;
  QGroupBox* listGroup_ = nullptr;
  QGroupBox* editGroup_ = nullptr;
  QListView* gameList_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QFrame* imgPanel_ = nullptr;
  PictureBox* image_ = nullptr;
  DocumentOpener documentOpener_ = DesktopDocumentOpener();
  HelpTexts helpTexts_;
  // Set while the program itself moves the highlight, so only the user's
  // selections run GameListClick.
  bool highlighting_ = false;
};

}  // namespace tessellon::ui
