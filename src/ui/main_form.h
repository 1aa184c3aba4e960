// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's one window: the game list on the left, the editing panel of
// the current game on the right, the menu bar above. It shows the editor
// document and runs its commands; the rules themselves are the document's.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "batch/output_kind.h"
#include "editor/editor_document.h"
#include "editor/run_summary.h"
#include "language/language_texts.h"
#include "picture/bitmap.h"
#include "ui/command_table.h"
#include "ui/dialog_service.h"
#include "ui/game_list_view.h"
#include "ui/help_document.h"
#include "ui/message_table.h"
#include "ui/name_tools.h"
#include "ui/notice_banner.h"
#include "ui/passed_over_report.h"
#include "ui/region_order.h"
#include "ui/status_texts.h"

class QAction;
class QCheckBox;
class QActionGroup;
class QMenu;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMimeData;
class QPushButton;
class QGridLayout;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace tessellon::ui {

class AboutForm;
class BatchCommands;
class CardCommands;
class GameListModel;
class PictureBox;
class ZoomedPicture;

// The parts of the editor that run some of the window's commands; a window
// without them leaves those commands undone.
struct WindowParts {
  BatchCommands* batch = nullptr;
  CardCommands* card = nullptr;
  AboutForm* about = nullptr;
};

// The application's title, also the caption of the error box for errors that
// no command handles.
inline constexpr const char* kApplicationTitle = "Tessellon";

class MainForm : public QMainWindow, private editor::DocumentListener {
  Q_OBJECT

 public:
  // Runs first while the window is created; replaces texts of the message
  // table and captions of the controls (by their language slots).
  using LanguageStep = std::function<void(MainForm&)>;

  // Before an export of `kind` writes `file`: false, with the reason shown,
  // when a list is there (the open one or another); otherwise true when
  // nothing is there or the user agrees to replace it.
  bool MayExportTo(const std::string& file, FileKind kind);

  MainForm(DialogService& dialogs, editor::EditorDocument& document, LanguageStep languageStep = {},
           QWidget* parent = nullptr);
  ~MainForm() override;

  editor::EditorDocument& document() { return document_; }
  const GameLibrary& library() const { return document_.Library(); }
  MessageTable& messages() { return messages_; }
  DialogService& dialogs() { return dialogs_; }
  QListView* gameList() const { return gameList_; }
  GameListModel* gameListModel() const { return model_; }
  QLineEdit* nameEdit() const { return nameEdit_; }
  // Apply renames the game's ROM file with it: shown when a ROM folder is
  // remembered for the list, and off until the user ticks it.
  QCheckBox* romWithName() const { return romWithName_; }
  QLabel* imageLabel() const;
  // The enlarged copy of the panel's picture beside it.
  ZoomedPicture* zoomedImage() const { return zoomed_; }
  QSplitter* splitter() const { return splitter_; }
  QToolBar* toolBar() const { return toolBar_; }
  // The banner for notices that need no answer.
  NoticeBanner* noticeBanner() const { return banner_; }
  // Tells the user something that needs no answer, in the banner: a further
  // notice of the command running adds to what the banner says for it, any
  // other takes its place.
  void ShowNotice(NoticeKind kind, const QString& text);
  // What the list's place says while no list is open.
  QLabel* emptyHint() const { return emptyHint_; }
  // The panel's picture: the document's pending one.
  const Bitmap& imageBitmap() const { return document_.Pending().picture; }
  QAction* action(Command command) const { return actions_[static_cast<std::size_t>(command)]; }
  const WindowParts& parts() const { return parts_; }
  void SetParts(const WindowParts& parts) { parts_ = parts; }

  // Makes game `index` current and shows it as stored; nothing for an index
  // out of range.
  void ShowGame(int index);
  // Sets every action's enabled state from the command table.
  void UpdateActions();
  // Shows the ROM choice when a folder is remembered for the list.
  void UpdateRomChoice();
  // Replaces the caption that language slot `slot` names; nothing for a
  // slot that is no caption of this window.
  void SetCaption(int slot, const QString& text);
  // Shows an error that no command handled: the message, captioned with the
  // application title.
  void ReportUnhandledError(const QString& message);
  // An outcome's reason in the window's language.
  std::string ReasonOf(const editor::Outcome& outcome) const;
  // Shows the message boxes an outcome calls for; nothing for success. An
  // error names `file`, when given, with the system's reason.
  void Report(const editor::Outcome& outcome, const QString& file = {});
  // How Help opens the guide; the desktop's opener unless a test replaces it.
  void SetDocumentOpener(DocumentOpener opener) { documentOpener_ = std::move(opener); }
  // The texts of the box that says why Help could not open the guide.
  void SetHelpTexts(HelpTexts texts) { helpTexts_ = std::move(texts); }
  // The texts of the box that lists what a batch command passed over.
  void SetPassedOverTexts(PassedOverTexts texts) { passedOverTexts_ = std::move(texts); }
  const PassedOverTexts& passedOverTexts() const { return passedOverTexts_; }
  void SetFileTexts(FileTexts texts) { fileTexts_ = std::move(texts); }
  // The texts the reasons of failed commands are said in.
  void SetReasonTexts(LanguageTexts texts) { reasonTexts_ = std::move(texts); }
  // The texts of the search, the filters and the count of the list.
  void SetListViewTexts(ListViewTexts texts);
  // The texts of the status bar: what the last command did, the selection.
  void SetStatusTexts(StatusTexts texts);
  // The status bar's line of what the last command did, its count of games
  // and selected ones, and the list's file.
  QLabel* statusLine() const { return statusLine_; }
  QLabel* statusCount() const { return statusCount_; }
  QLabel* statusFile() const { return statusFile_; }
  void SetNameToolTexts(NameToolTexts texts) { nameToolTexts_ = std::move(texts); }
  void SetRegionOrderTexts(RegionOrderTexts texts) { regionOrderTexts_ = std::move(texts); }
  // The interface language's code ("ru", "en"): the default region order follows it.
  void SetInterfaceLanguage(QString code) { interfaceLanguage_ = std::move(code); }
  const QString& interfaceLanguage() const { return interfaceLanguage_; }
  QLineEdit* searchEdit() const { return searchEdit_; }
  QLabel* countLabel() const { return countLabel_; }
  // The filter items and the list pictures' toggle of the filter button's menu.
  enum class ListOption { NoPicture, NoRom, SameName, Pictures };
  QAction* listOption(ListOption option) const {
    return listOptions_[static_cast<std::size_t>(option)];
  }

  // Open and Load picture without their file dialogs, as a dropped file and
  // the command line use them; the dialogs end in the same code.
  // Open: the save-changes question, then the file at `path`.
  void OpenLibraryFile(const QString& path);
  // Load picture: nothing when no game is current.
  void LoadPictureFrom(const QString& path);
  // The question before the panel's unapplied name or picture would be lost:
  // Apply stores it, Discard drops it. True when the asking command may go on.
  bool PendingEditQuery();
  // The same question, saying what came of it.
  enum class EditQuery { NoEdit, Applied, Discarded, Cancelled };
  EditQuery AskAboutPendingEdit();
  // The question, when the document's table says `command` asks it as the
  // document stands. True when the command may run.
  bool AskBeforeRunning(Command command);
  // The program's one command-line option: the argument after the program's
  // name is a file opened as Open opens it; further arguments are ignored.
  void OpenCommandLineFile(const QStringList& arguments);

 public slots:
  // The user picked the highlighted line (a click, also on the current line).
  void GameListClick();

  // File menu.
  void NNewClick();
  void NOpenClick();
  void NSaveClick();
  void NSaveAsClick();
  // File -> Open an earlier save: a copy from the history, opened as its
  // list with changes to save.
  void NOpenEarlierClick();
  void NExitClick();
  void NHelpIndexClick();

  // Edit menu: the history.
  void NUndoClick();
  // Games menu: the tools for the names of the whole list.
  void NTidyNamesClick();
  void NFindDuplicatesClick();
  // Edit menu: which region's picture an import takes of several.
  void NRegionOrderClick();
  void NRedoClick();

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

  // The picture choices and the keep-the-original toggle: the document takes
  // them and they are kept for the next run.
  void PictureChoiceClick();
  void NPlaceBackgroundClick();
  void NKeepOriginalClick();
  // The sort orders and the transliteration of typed names, kept likewise.
  void NameChoiceClick();

  // The lock on the list a save writes, held while it saves or while a
  // command renames the card's ROM files; null when another program holds
  // it and the user would rather not wait.
  std::unique_ptr<FileLock> LockForSave(const std::string& path);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using Handler = void (MainForm::*)();

  void BuildControls();
  void BuildButtons();
  void BuildMenu();
  void BuildStatusBar();
  void BuildToolBar();
  void UpdateStatusBar();
  // Keeps a command's outcome for the status line.
  const editor::Outcome& Note(editor::Outcome outcome) {
    lastOutcome_ = std::move(outcome);
    return *lastOutcome_;
  }
  // The document as it stands, as the facts before a command.
  editor::RunFacts FactsNow() const;
  // After `command` ran from `before`: the status line says what it did.
  void ShowWhatRan(Command command, editor::RunFacts before);
  // The menu an item goes into: its menu, or its submenu, made at its first item.
  QMenu* MenuOf(const CommandRow& row, std::map<Menu, QMenu*>& menus);
  // Checks the items as the user's settings say and gives them to the document.
  void TakeStoredSettings();
  void StoreSettings();
  // Takes new picture choices; says so when the panel's loaded file could
  // not be taken in again by them.
  void TakePictureChoices(const PictureChoices& choices);
  // Runs when the window is created: the language step, then the hint and
  // the caption from the message table.
  void FormCreate(const LanguageStep& languageStep);
  // Gives every menu item an Alt letter of its own within its menu.
  void MarkMenuMnemonics();
  // Runs a command; an exception that escapes it is reported like any
  // unhandled error and the program goes on. The actions follow the
  // document afterwards.
  void RunCommand(Handler handler);
  void RunCommand(const std::function<void()>& command);
  // Replaces what the user typed by the name as it will be stored.
  void ShowTypedNameAsStored(const QString& text);
  // The user's selection in the list became `row`'s.
  void ListSelectionChanged();
  // Highlights the document's selection (none when no game is current).
  void SyncHighlight();
  // What the document announces: the list, its highlight, the panel and the
  // actions follow it.
  void RowsChanged(const std::vector<editor::ListChange>& changes) override;
  void SelectionChanged() override;
  void ModifiedChanged() override { UpdateActions(); }
  void HistoryChanged() override { UpdateActions(); }
  void PendingEditChanged() override;
  // The title: the list file's name, a * while it has unsaved changes, then
  // the program's caption; the caption alone for a new, unchanged list.
  void UpdateTitle();

  // What dropping `data` on `target` would run: a list file anywhere, a
  // picture on the picture box while a game is current. Empty when the
  // drop is refused.
  std::function<void()> DropCommand(const QObject* target, const QMimeData* data);
  // Accepts or refuses a drag entering or moving over `target`; a drop runs
  // its command.
  void HandleDrop(const QObject* target, QDropEvent* event);

  BoxAnswer Ask(BoxKind kind, MessageId text, MessageId caption);
  // Before a save writes `file`: true when nothing is there or the user
  // agrees to replace it.
  bool MayReplace(const QString& file);
  // Apply: stores the panel's edit, and says why when a ROM file refused the new name.
  editor::Outcome ApplyPanel();
  // The question before unsaved changes would be lost. True when the asking
  // command may go on: no changes, No, or Yes and the list was written.
  bool FormCloseQuery();
  // The list's changes are let go: the ROM files renamed with them get
  // their old names back, and those that cannot are named.
  void LetChangesGo();
  // A card command that stopped part-way on the list just opened: finished
  // or rolled back as the user chooses.
  void SettleStoppedCommand(const QString& path);
  // Says why an Undo or Redo of ROM renames could not move a file.
  void ReportFileSteps(const editor::Outcome& outcome);
  // Both return true only when the file was written completely.
  bool Save();
  bool SaveAs();

  // The lines naming the games whose pictures another program changed in
  // the opened file and what a save stores for them; empty when none.
  QString ChangedPicturesText() const;
  // Open after its question and dialog: reads the file at `path` and shows it.
  void ReadLibraryFile(const QString& path);
  // After `path` was refused as damaged: when the games at its start are
  // whole, asks whether to open those (without a file name, so nothing is
  // written over it). False when there is nothing to offer.
  bool OfferWholeGames(const QString& path, const editor::Outcome& refused);
  // Says that the shown game's picture cannot be read because another
  // program changed `file` since it was opened here.
  void TellOfChangedPicture(const QString& file);

  DialogService& dialogs_;
  editor::EditorDocument& document_;
  MessageTable messages_;
  WindowParts parts_;

  GameListModel* model_ = nullptr;
  QGroupBox* listGroup_ = nullptr;
  QGroupBox* editGroup_ = nullptr;
  QListView* gameList_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QCheckBox* romWithName_ = nullptr;
  // The list the ROM choice was last shown for: another list starts it off.
  std::string romChoiceList_;
  QFrame* imgPanel_ = nullptr;
  PictureBox* image_ = nullptr;
  ZoomedPicture* zoomed_ = nullptr;
  QSplitter* splitter_ = nullptr;
  NoticeBanner* banner_ = nullptr;
  // Counts the commands run, so that the notices of one command share the banner.
  int commandSerial_ = 0;
  int runningCommands_ = 0;
  int noticeSerial_ = -1;
  // Where BuildButtons puts the buttons.
  QGridLayout* moveGrid_ = nullptr;
  QGridLayout* listGrid_ = nullptr;
  QGridLayout* editGrid_ = nullptr;
  QVBoxLayout* applyRow_ = nullptr;
  std::array<QAction*, kCommandCount> actions_{};
  std::map<Submenu, QMenu*> submenus_;
  std::map<Submenu, QActionGroup*> choiceGroups_;
  SortChoices sortChoices_;
  // What each language slot of this window replaces.
  std::map<int, std::function<void(const QString&)>> captions_;
  DocumentOpener documentOpener_;
  HelpTexts helpTexts_;
  PassedOverTexts passedOverTexts_;
  FileTexts fileTexts_;
  LanguageTexts reasonTexts_;
  ListViewTexts listTexts_;
  NameToolTexts nameToolTexts_;
  RegionOrderTexts regionOrderTexts_;
  QString interfaceLanguage_ = QString::fromLatin1(kDefaultInterfaceLanguage);
  QLineEdit* searchEdit_ = nullptr;
  QPushButton* filterButton_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QLabel* statusCount_ = nullptr;
  QLabel* statusFile_ = nullptr;
  StatusTexts statusTexts_;
  std::optional<editor::Outcome> lastOutcome_;
  std::array<QAction*, 4> listOptions_{};
  // Shows the games the search and the filters let through, and their count.
  void ApplyListFilter();
  void ShowGameCount();
  void BuildListTools();
  // Set while the list is brought in line with the document: the list view
  // moves its own highlight as rows go, and that is no user's choice.
  bool reflecting_ = false;
  // Set while the document takes the user's selection from the list, which
  // shows it already.
  bool followingList_ = false;
  // Set once the user has been told that a picture of the opened file was
  // changed by another program; each open clears it.
  bool changedPictureTold_ = false;
};

}  // namespace tessellon::ui
