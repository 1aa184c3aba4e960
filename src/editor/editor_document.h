// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's document: the game library with its file path, its modified
// flag, the selection and the undo history, and every command that changes
// them. The window and tessellon-cli both work through it; it knows nothing
// of either. Each command returns an Outcome with the rows it changed.
// Names cross its edge as Unicode text in UTF-8, both ways: it alone turns
// them into the 8-bit names games store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/card_fix.h"
#include "batch/card_journal.h"
#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "batch/rom_rename.h"
#include "container/game.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "editor/document_listener.h"
#include "editor/outcome.h"
#include "editor/undo_stack.h"
#include "picture/bitmap.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon::editor {

// The current row (-1 for none) and the rows that are selected. Commands act
// on the current row; the set is there for commands on several games.
struct Selection {
  int current = -1;
  std::vector<int> rows;  // ascending; empty when nothing is selected

  bool operator==(const Selection&) const = default;
};

// Where the panel's unapplied picture came from, so that other picture
// choices can take it in afresh: nothing to take again (the stored picture,
// or one set as it is), a picture file, or the pixels of a paste.
using PictureSource = std::variant<std::monostate, std::string, Bitmap>;

// What the editing panel holds before Apply: the name as typed and the
// picture as Apply would store it.
struct PendingEdit {
  // The game the edit belongs to: the current row, or -1 when the panel
  // shows no game that a command could store it into.
  int row = -1;
  std::string name;  // UTF-8
  Bitmap picture;    // always a whole frame; white when no game was shown
  PictureSource source;
  // The name or the picture differs from what the game holds.
  bool unapplied = false;
  // How the game's stored picture was read when the panel took it: Done, or
  // ChangedOnDisk or ReadError as ReadPicture says, the picture then black.
  Status pictureRead = Status::Done;
};

// A picture taken in for the editing panel, with how it went.
struct PictureOutcome {
  Outcome outcome;
  PictureIntake intake;  // the picture when outcome.Ok()
};

// An import through the document: how it ended (one outcome, the document's)
// and what it found.
struct PictureImportOutcome {
  Outcome outcome;
  PictureImportDetails details;
};

struct RomGamesOutcome {
  Outcome outcome;
  RomGamesDetails details;
  // The row of the first game the import added: RomWithoutPicture::game
  // counts from it.
  std::uint32_t firstRow = 0;
};

// A picture file chosen for a game of the list.
struct ChosenPicture {
  int row = -1;
  std::string path;
};

struct ChosenPicturesOutcome {
  Outcome outcome;  // Done when any picture was stored; one step for Undo
  struct Refused {
    std::string path;
    std::string reason;
  };
  std::vector<Refused> refused;  // files that gave no picture, and why
};

struct RomImportOutcome {
  Outcome outcome;
  RomImportDetails details;
};

// What became of each action of a card fix.
struct CardFixLine {
  std::size_t action = 0;  // its index in the plan
  bool done = false;
  // Why not, when !done: Exists names the file in the way in `file`, Missing
  // the file gone; Failed has only the system's reason.
  FileRenameOutcome::Kind refusal = FileRenameOutcome::Done;
  std::string file;
  // Why not, or the picture problem of an added game, as one English line.
  std::string reason;
  // An added game whose picture could not be used: the picture's entry.
  std::string pictureNotUsed;
  bool pictureTooSmall = false;
};

struct CardFixOutcome {
  Outcome outcome;  // Done when anything changed; one step for Undo
  std::vector<CardFixLine> lines;
};

// What became of a card command that had stopped part-way, or of the card
// renames a discarded list had made.
struct CardSettled {
  Outcome outcome;  // Done when every file is where it should be; FileRefused names the others
  std::vector<SettledFile> files;
  // The list had been saved with the command's changes before it stopped:
  // there was nothing left to roll back, and the command was finished.
  bool listWasSaved = false;
  // The list took the command's changes again (Modified until saved).
  bool listChanged = false;
};

// True for a name that a list file has: its extension is "dat" in any case.
bool IsListFileName(std::string_view path);
// `path` with ".extension" appended when its file name has no extension.
std::string WithDefaultExtension(std::string path, std::string_view extension);

class EditorDocument {
 public:
  explicit EditorDocument(std::size_t undoLimitBytes = UndoStack::kDefaultLimitBytes);
  // A document over a list made elsewhere, with its path and Modified as they are.
  explicit EditorDocument(GameLibrary library,
                          std::size_t undoLimitBytes = UndoStack::kDefaultLimitBytes);

  // The view that hears of every change, told once at the end of each
  // command; null for none. It must not throw, and may read the document
  // but not change it while it is being told.
  void SetListener(DocumentListener* listener) { listener_ = listener; }

  const GameLibrary& Library() const { return library_; }
  std::uint32_t Count() const { return library_.Count(); }
  const std::string& FilePath() const { return library_.FilePath; }
  bool Modified() const { return library_.Modified; }

  const Selection& Selected() const { return selection_; }
  int Current() const { return selection_.current; }
  bool HasCurrent() const { return IsRow(selection_.current); }
  // Makes `row` current and the one selected row; anything else selects nothing.
  void Select(int row);
  // Selects `rows` (any order; rows out of range are dropped) with `current`
  // as the current row, which need not be one of them. Without rows the
  // current row alone is selected.
  void SelectRows(int current, std::vector<int> rows);
  bool IsRow(int row) const { return row >= 0 && static_cast<std::uint32_t>(row) < Count(); }

  // The stored name of a row as UTF-8 text; empty for no such row.
  std::string Name(int row) const;
  // The stored picture of a row, decoded; an empty bitmap for no such row.
  Bitmap TakePicture(int row) const;
  // The same, saying whether the picture could be read as it was at open:
  // ChangedOnDisk when another program changed it in the file meanwhile,
  // ReadError when reading failed (`reason` says why); the picture is then
  // black. NotRun for no such row.
  Outcome ReadPicture(int row, Bitmap& picture) const;

  // --- Files. The path is the caller's choice. ---
  // An empty list without a file; Modified stays as it was.
  Outcome New();
  // Reads `path`. Whatever comes of it, the history is emptied and the list
  // counts as unchanged; on failure the list is empty and has no file.
  Outcome Open(const std::string& path);
  // The same for a file whose bytes the host has read already (a browser
  // hands over the file's contents, not a path): the list is named `path`
  // and has no identity on disk to check before a save.
  Outcome Open(const std::string& path, std::span<const std::uint8_t> bytes);
  // The same for a file the host reads in pieces (a browser's File, too
  // large to copy in): `start` is its first bytes (kMaxListStart, or all of a
  // shorter file), `fileSize` its size, and the pictures stay in the file,
  // read through `reader` when needed. The list shows its entries at once,
  // while the host checks the picture blocks (CheckPictureBlocks) and hands
  // the result to FinishHostOpen.
  Outcome OpenFromHost(const std::string& path, std::span<const std::uint8_t> start,
                       std::uint64_t fileSize, ListFileReader reader);
  // The host's check of the list OpenFromHost opened: every block's facts
  // and how many lack the picture signature. A list with such a block is
  // closed with the reason an open of it gives (InvalidFile); so is one
  // whose check could not read the file (ReadError, with `reason`).
  Outcome FinishHostOpen(std::vector<StoredBlockFacts> facts, std::size_t bad);
  Outcome FailHostOpen(const std::string& reason);
  // Stored blocks the host's check read, for a list small enough to hold
  // its pictures in memory (ReadOptions) as Open does; once all are there
  // the host's file is read no more.
  void KeepHostBlocks(std::uint32_t first, std::span<const std::uint8_t> stored);
  // Whether the list OpenFromHost opened still waits for FinishHostOpen.
  bool HostCheckPending() const { return hostStore_ && !hostStore_->Checked(); }
  // How Open reads a file: up to which size a list keeps its pictures in
  // memory rather than in the file.
  const MdbReadOptions& ReadOptions() const { return readOptions_; }
  void SetReadOptions(const MdbReadOptions& options) { readOptions_ = options; }
  // How saves treat the file they replace (keeping MDB.DAT.orig or not).
  const MdbSaveOptions& SaveOptions() const { return saveOptions_; }
  void SetSaveOptions(const MdbSaveOptions& options) { saveOptions_ = options; }
  // NeedsPath when the list has no file yet. ChangedOnDisk, writing nothing,
  // when the file is no longer the one this document opened or last saved
  // (another program saved it or wrote into it meanwhile), unless
  // `replaceChangedFile`, which also takes changed pictures as SaveAs does.
  Outcome Save(bool replaceChangedFile = false);
  // Pictures still in the opened file are copied from there; one that
  // another program changed there in place stops the save (ChangedOnDisk,
  // nothing written) unless `takeChangedPictures`, which stores what
  // ChangedPictures says for it.
  Outcome SaveAs(const std::string& path, bool takeChangedPictures = false);
  // Opens `copy`, an earlier save of the list at `listPath` (one that
  // ListHistory gives), as that list with changes to save: Save puts it back
  // in place, checking first that the file is still as it is now. The copy
  // is read whole into memory and let go of.
  Outcome OpenEarlierSave(const std::string& copy, const std::string& listPath);
  // The games whose pictures are still in the opened file and were changed
  // there by another program, with what a save taking them stores. Always
  // empty for a list that keeps its pictures in memory.
  std::vector<ChangedPicture> ChangedPictures() const { return FindChangedPictures(library_); }
  // For a host that writes the file itself (a browser writes through a file
  // handle or hands out a download): the list's stored form in pieces to
  // `sink`, TooManyGames before a byte when the file could not count the
  // games, WriteFailure when the sink stopped. The list is not changed.
  Outcome StoredForm(const std::function<bool(std::span<const std::uint8_t>)>& sink) const;
  // StoredForm, with the runs of pictures that lie unchanged in the file
  // OpenFromHost opened handed to `range` as (offset, length) in that file,
  // for the host to copy unread.
  Outcome StoredForm(const std::function<bool(std::span<const std::uint8_t>)>& sink,
                     const std::function<bool(std::uint64_t, std::uint64_t)>& range) const;
  // Before the host writes the stored form over the very file OpenFromHost
  // opened (which it cannot read once replaced): pictures the history keeps
  // from that file and the list no longer has are taken into memory.
  // ReadError when one cannot be read.
  Outcome KeepPicturesOutsideList();
  // After the host wrote that stored form completely to a file it now reads
  // through `reader` and calls `path`: saved there as SavedByHost says, and
  // the list's pictures, edited ones too, are read from the new file from
  // now on, as are those of the history that it holds.
  void SavedByHostInto(const std::string& path, ListFileReader reader);
  // The host wrote the stored form completely to the file it calls `path`:
  // the list is saved there, as after SaveAs.
  void SavedByHost(const std::string& path);

  // --- The list. Names are UTF-8 text, stored as TypedName makes them.
  // Commands that need a current game return NotRun without one.
  // With several rows selected, Delete and the four moves act on all of them
  // in one step; moves keep their order, and a row that meets the end of the
  // list or a selected row that cannot move stays where it is. ---
  // Add and Insert: ListFull on a list that holds as many games as its file
  // can count.
  Outcome Add(std::string_view name = kDefaultGameName);
  // At the current row; appended when there is none, and then row 0 becomes current.
  Outcome Insert(std::string_view name = kDefaultGameName);
  Outcome Delete();
  Outcome DeleteAll();
  Outcome MoveUp();
  Outcome MoveDown();
  Outcome MoveTop();
  Outcome MoveBottom();
  // Moves the current game to `to` (past the end: the last place).
  Outcome MoveTo(std::uint32_t to);
  // The selected games (the current one when none is selected), in their
  // order, moved to stand before the game at `target` (Count() or more: at
  // the end), as a drag in the list drops them; one step, the selection kept.
  Outcome MoveSelectedBefore(std::uint32_t target);
  // Name order; nothing is current afterwards. Done only when the order changed.
  Outcome Sort();
  // Stores the name and the picture into the current game.
  Outcome Apply(std::string_view name, const Bitmap& picture);
  // Stores the pending edit into the current game (see ApplyWithRom); the
  // pending edit is the stored game again afterwards, also when refused.
  Outcome ApplyPending(const std::string& romFolder = {});
  Outcome Rename(std::string_view name);
  // Stores a picture that TakeIn took in into the current game, as Apply
  // stores the same picture from the panel.
  Outcome SetPicture(const PictureIntake& intake);

  // --- The editing panel's pending edit. It follows the current game: a
  // command that makes another game current, or changes the current one,
  // takes it afresh from what is stored; a move carries it along. Without a
  // current game it keeps what it held for a list that has games, and is
  // empty for an empty list. ---
  const PendingEdit& Pending() const { return pending_; }
  // The text typed into the name box.
  void EditName(std::string name);
  // A picture put into the panel as it is (already a whole frame); nothing
  // to take in again when the choices change.
  void EditPicture(Bitmap picture);
  // Load picture into the panel: NotRun without a current game; otherwise
  // as LoadPicture, and the file is remembered for new choices.
  PictureOutcome LoadPendingPicture(const std::string& path);
  // Paste into the panel: as TakeIn, and the pixels are remembered.
  PictureOutcome PastePendingPicture(Bitmap pixels);
  // Drops the pending edit: the panel holds the current game as stored.
  void DiscardPendingEdit();

  // --- Pictures for the editing panel; the list does not change. ---
  // Where picture files come from, for LoadPicture and the imports: the
  // host's reader. Without one every picture file is refused.
  void UsePictureReader(std::shared_ptr<const PictureReader> reader);
  // How incoming pictures are placed and reduced: for Load, Paste, a drop,
  // set-picture and the imports alike.
  const PictureChoices& Choices() const { return choices_; }
  // Takes the choices, then the pending picture afresh from its source:
  // NotRun when there is nothing to take again; on failure the pending
  // picture stays as it was.
  PictureOutcome SetChoices(const PictureChoices& choices);
  // Reads a picture file with the host's reader (only as much of it as the
  // placement needs) and takes it in by the choices.
  PictureOutcome LoadPicture(const std::string& path) const;
  PictureOutcome TakeIn(const Bitmap& picture, int sourceWidth = 0, int sourceHeight = 0) const;

  // --- Imports: the new games are appended as one step; pictures are taken
  // in by the document's choices. ---
  PictureImportOutcome ImportPictures(const std::string& folder,
                                      const ProgressCallback& progress = {},
                                      const BatchOptions& options = {});
  RomImportOutcome ImportRoms(const std::string& folder);
  // One game per ROM file, each with the picture of its name from
  // `pictureFolder` when there is one.
  RomGamesOutcome ImportGames(const std::string& romFolder,
                              const std::optional<std::string>& pictureFolder,
                              const ProgressCallback& progress = {},
                              const BatchOptions& options = {});
  // Games an import made elsewhere (in a page's worker, say), appended as one
  // step as the imports above append theirs; those beyond the list's room are
  // left out, with the ListFull warning.
  Outcome AppendGames(std::vector<Game> games);
  // Each chosen file taken in by the picture choices and stored as its
  // game's picture, all of them one step; a file that gives no picture is
  // refused and its game left as it was.
  ChosenPicturesOutcome SetChosenPictures(const std::vector<ChosenPicture>& chosen);
  // What does not match between the list and the ROM files of `romFolder`.
  RomCheckResult CheckRoms(const std::string& romFolder) const {
    return CheckAgainstRomFolder(library_, romFolder);
  }

  // --- A card's ROM files. Files are renamed, never replaced or deleted;
  // Undo renames them back while they are where the step left them. ---
  // Rename() that also renames the current game's ROM file in `romFolder`
  // (".bin" or ".gen", its case kept). A taken name or a refused rename is
  // FileRefused and changes nothing; without a ROM file only the game is
  // renamed, with the RomNotFound warning.
  Outcome RenameWithRom(std::string_view name, const std::string& romFolder);
  // Apply() whose new name also renames the ROM file as RenameWithRom does;
  // with an empty `romFolder` or an unchanged name it is Apply(). A refused
  // rename changes nothing.
  Outcome ApplyWithRom(std::string_view name, const Bitmap& picture, const std::string& romFolder);
  // Carries out `plan` as one step: every action is tried and reported;
  // one whose file is gone or taken is left out. `progress` hears of each.
  CardFixOutcome ApplyCardFix(const CardFixPlan& plan, const ProgressCallback& progress = {});
  // Every rename above is first written, with the list changes that go
  // with it, into the list's card journal beside the list (CardJournalPath)
  // and synced; a save of the list removes it. A journal that cannot be
  // written stops the command before any file moves.
  //
  // A journal that Open found beside the list: a command stopped part-way.
  // Card commands are refused until it is finished or rolled back.
  const CardJournalRead& StoppedCommand() const { return stopped_; }
  // Finishes it: the files go to their new names and, unless the list was
  // saved with them already, the list takes the command's changes again
  // (Modified, and the journal stays until the list is saved).
  CardSettled FinishStoppedCommand();
  // Rolls it back: the files get their old names again and the journal goes.
  // When the list had been saved with the command's changes there is nothing
  // to roll back: the command is finished instead (listWasSaved).
  CardSettled RollBackStoppedCommand();
  // The card's files renamed since the list was last saved, as
  // "folder/entry" paths by their new names; empty when the card and the
  // saved list agree.
  std::vector<std::string> UnsavedCardRenames() const;
  // For a list whose changes are being let go: renames those files back
  // and removes the journal. Files that cannot be put back are named, and
  // the journal then stays for the next open.
  CardSettled PutBackCardRenames();
  // The card's renames need nothing from the list (a fix that only renamed
  // ROM files): the journal goes without a save.
  void SettleRenamesWithoutSave();

  // Name order by `choices`; Sort() is the plain order.
  Outcome SortBy(const SortChoices& choices);
  // A name given as UTF-8 text as the name to store: filtered, and first
  // transliterated when SetTransliterateTyped(true). Stored names hold
  // allowed characters only, all of them ASCII, so the result is also the
  // UTF-8 text of the stored name.
  std::string TypedName(std::string_view text) const;
  // What the name box shows of `text` while it is typed: TypedName, except
  // that a space typed last stays, for the word that follows it.
  std::string TypedNamePreview(std::string_view text) const;
  bool TransliterateTyped() const { return transliterateTyped_; }
  void SetTransliterateTyped(bool on) { transliterateTyped_ = on; }

  // --- History ---
  bool CanUndo() const { return undo_.CanUndo(); }
  bool CanRedo() const { return undo_.CanRedo(); }
  // A step whose renamed files are gone or taken is refused once, naming
  // the file; the next Undo (Redo) takes its list change alone, with the
  // FilesLeft warning and the files in `reason`.
  Outcome Undo();
  Outcome Redo();
  // What the history keeps in memory.
  std::size_t UndoHeldBytes() const { return undo_.HeldBytes(); }

 private:
  // What an open came to: the list, the history and the file it belongs to.
  Outcome Opened(MdbReadOutcome opened);
  // What the panel holds after a command that recorded a step: the stored
  // game, or (after a move) the same pending edit at the game's new row.
  enum class PanelAfter { Stored, Kept };
  // The pending edit becomes the current game as stored.
  void TakeStoredEdit();
  void SetPending(PendingEdit edit);
  // Whether the pending name or picture differs from the current game's.
  bool DiffersFromStored(const PendingEdit& edit) const;
  // Selects without touching the pending edit (for the commands that move games).
  void SetSelection(int current, std::vector<int> rows);
  // Tells the listener, when the outermost command ends, what changed since
  // it began.
  class Announcement;
  struct Announced {
    Selection selection;
    bool modified = false;
    bool canUndo = false;
    bool canRedo = false;
  };
  Announced Announceable() const { return {selection_, Modified(), CanUndo(), CanRedo()}; }
  void Announce(const Announced& before);
  // A done command whose rows changed by `changes`, which the listener will hear of.
  Outcome Changed(std::vector<ListChange> changes);

  // Records a step that has just been done and marks the list changed.
  Outcome Record(UndoStep step, std::vector<ListChange> changes,
                 PanelAfter panel = PanelAfter::Stored);
  Outcome Replace(int row, const Game& game);
  // The commands that store a name, given the 8-bit name TypedName made.
  Outcome ApplyStored(const std::string& name, const Bitmap& picture);
  Outcome RenameStored(const std::string& name);
  Outcome RenameWithRomStored(const std::string& name, const std::string& romFolder);
  Outcome ApplyWithRomStored(const std::string& name, const Bitmap& picture,
                             const std::string& romFolder);
  Outcome AppendImported(std::vector<Game>& games);
  // Games the list can still take before its file could not count them.
  std::uint32_t RoomForGames() const;
  static Outcome ListIsFull();
  // Runs an import into a list of its own, with the document's picture
  // choices, and appends what it made as one step (also when an error
  // stopped it part-way).
  using ImportRun = std::function<BatchOutcome(GameLibrary& made, const BatchOptions& options)>;
  Outcome Import(const BatchOptions& options, const ImportRun& run);
  // A proposed name that kept nothing the console can show is the
  // placeholder; the import that made one says so.
  static void WarnOfPlaceholders(Outcome& outcome, bool placeholders);
  void SetCurrent(int row);
  bool SeveralSelected() const { return selection_.rows.size() > 1; }
  Outcome DeleteSelected();
  // Puts the games in `order` (position i takes the game at order[i]), the
  // selection following its games; NotRun when nothing moves.
  Outcome ReorderSelected(std::vector<std::uint32_t> order);
  Outcome MoveSelectedStep(bool up);
  Outcome MoveSelectedToEnd(bool top);
  // Undoes (forward false) or redoes one step.
  Outcome StepThroughHistory(bool forward);
  // Undo (forward false) or Redo with the step's files.
  Outcome Step(bool forward);
  // Moves the files of the next step to undo (forward false) or redo; a
  // reason when they cannot all be moved, and then none is. Once refused,
  // the next try moves those it can and names the others in `left`.
  std::optional<Outcome> MoveStepFiles(bool forward, std::string& left);

  // Adds `ops` to the list's journal and writes it, before any of their
  // files moves; FileRefused (nothing changed) when it cannot be written or
  // a stopped command waits.
  Outcome JournalCardOps(const std::vector<CardJournalOp>& ops);
  // The journal after the list was written: gone.
  void DropJournal();
  CardSettled SettleStopped(bool forward);

  GameLibrary library_;
  Selection selection_;
  PictureChoices choices_;
  std::shared_ptr<const PictureReader> reader_;
  MdbReadOptions readOptions_;
  MdbSaveOptions saveOptions_;
  UndoStack undo_;
  // The pictures of a list OpenFromHost opened, in the host's file.
  std::shared_ptr<ReaderStore> hostStore_;
  bool transliterateTyped_ = false;
  DocumentListener* listener_ = nullptr;
  int commandDepth_ = 0;
  PendingEdit pending_;
  bool pendingChanged_ = false;
  std::vector<ListChange> unannounced_;
  // The file at FilePath as this document last read or wrote it.
  std::optional<FileIdentity> diskIdentity_;
  // What Open found beside the list, until it is finished or rolled back.
  CardJournalRead stopped_;
  // The renames since the last save and what the list needs with them, as
  // written beside the list at `journalList_`.
  std::optional<CardJournal> journal_;
  std::string journalList_;
  // Its bytes' fingerprint, taken where its times cannot be trusted.
  std::optional<std::uint64_t> diskFingerprint_;
  // Takes the identity (and where needed the fingerprint) of the file at
  // path, or of `identity` when the file was just read.
  void RememberDisk(const std::string& path, std::optional<FileIdentity> identity);
  // Whether the file at FilePath differs from the one remembered.
  bool DiskChanged() const;
};

}  // namespace tessellon::editor
