// SPDX-License-Identifier: GPL-3.0-or-later
// The interface texts that message boxes, the name box's hint and the window
// caption read when they are shown. A plain table, so the language step can
// overwrite any slot before the window first shows it.
#pragma once

#include <QString>
#include <array>

#include "language/language_list.h"
#include "language/language_texts.h"
#include "language/text_slots.h"

namespace tessellon::ui {

// Slot numbers match the lines of lang.dat; slot 22 has no text.
enum MessageId : int {
  MsgInvalidFile = 0,
  CapInvalidFile = 1,
  MsgAllowedChars = 2,
  MsgConfirmDelete = 3,
  CapConfirmDelete = 4,
  MsgConfirmDeleteAll = 5,
  CapConfirmDeleteAll = 6,
  MsgSaveChanges = 7,
  CapSaveChanges = 8,
  MsgPictureTooSmall = 9,
  CapPictureTooSmall = 10,
  MsgPictureTooLarge = 11,
  CapPictureTooLarge = 12,
  MsgConfirmReplacePicture = 13,
  CapConfirmReplacePicture = 14,
  MsgPictureLoadError = 15,
  CapPictureLoadError = 16,
  MsgFileLoadError = 17,
  CapFileLoadError = 18,
  MsgFileSaveError = 19,
  CapFileSaveError = 20,
  MsgChooseFolder = 21,
  MsgUnusedSlot = 22,
  MsgWindowTitle = 23,
};

inline constexpr int kMessageCount = 24;

// The question Save asks when another program changed the file since this
// window opened or saved it; %1 is the file.
inline constexpr int kChangedOnDiskSlot = 113;
// The question before a save replaces a file; %1 is the file.
inline constexpr int kReplaceFileSlot = 124;
// The window title's name for a list that has no file yet.
using tessellon::kUntitledSlot;
// The offer to open the whole games at the start of a damaged list; %1 is
// their number, %2 the number the header lists.
inline constexpr int kOpenWholeGamesSlot = 126;

// The question before an unapplied name or picture of the panel would be
// lost (Apply, Discard, Cancel).
inline constexpr int kUnappliedEditSlot = 130;
// Delete's question for several games; %1 is how many.
inline constexpr int kDeleteSeveralSlot = 131;
// Said once per opened file when a game's picture cannot be read because
// another program changed the file in place; %1 is the file.
inline constexpr int kPictureChangedOnDiskSlot = 136;
// Delete's question names the games when there are at most this many.
inline constexpr std::size_t kNamedDeletes = 5;
// Added to a save's question when another program changed pictures of games
// that the list still had in its file, followed by one line per game, each
// made from one of the next two texts with %1 the game's name, the last line
// from the third (%1 how many more) when there are more than
// kNamedChangedPictures.
inline constexpr int kChangedPicturesSlot = 137;
inline constexpr int kChangedPictureTakenSlot = 138;
inline constexpr int kChangedPictureBlackSlot = 139;
inline constexpr int kChangedPicturesMoreSlot = 140;
inline constexpr std::size_t kNamedChangedPictures = 10;
// Save As's question when such pictures stop it, followed by them; %1 is
// the opened file.
inline constexpr int kSaveChangedPicturesSlot = 141;
// Said after a save that could not keep the list it replaced in the history,
// followed by the reason.
inline constexpr int kHistoryNotKeptSlot = 200;
// An export refused because the file it would replace holds a game list (the
// open one or another); %1 is the file.
inline constexpr int kNotReplacedSlot = 201;

struct FileTexts {
  QString changedOnDisk = RussianDefault(kChangedOnDiskSlot);
  QString replaceFile = RussianDefault(kReplaceFileSlot);
  QString untitled = RussianDefault(kUntitledSlot);
  QString openWholeGames = RussianDefault(kOpenWholeGamesSlot);
  QString unappliedEdit = RussianDefault(kUnappliedEditSlot);
  QString deleteSeveral = RussianDefault(kDeleteSeveralSlot);
  QString pictureChangedOnDisk = RussianDefault(kPictureChangedOnDiskSlot);
  QString changedPictures = RussianDefault(kChangedPicturesSlot);
  QString changedPictureTaken = RussianDefault(kChangedPictureTakenSlot);
  QString changedPictureBlack = RussianDefault(kChangedPictureBlackSlot);
  QString changedPicturesMore = RussianDefault(kChangedPicturesMoreSlot);
  QString saveChangedPictures = RussianDefault(kSaveChangedPicturesSlot);
  QString historyNotKept = RussianDefault(kHistoryNotKeptSlot);
  QString notReplaced = RussianDefault(kNotReplacedSlot);

  // The Russian default, replaced by its line when the file has it.
  static FileTexts FromLanguage(const LanguageList& language);
};

// The texts of the reason codes: the built-in Russian ones without a
// language file; with one, its lines, and the core's English sentences for
// lines it lacks or leaves empty and for every code in an English file.
LanguageTexts ReasonTextsFromLanguage(const LanguageList& language);

class MessageTable {
 public:
  // Starts with the built-in Russian texts.
  MessageTable();

  const QString& Text(MessageId id) const { return texts_[static_cast<std::size_t>(id)]; }
  // Out-of-range slots are ignored, so a caller can walk any number of lines.
  void Set(int slot, const QString& text);

 private:
  std::array<QString, kMessageCount> texts_;
};

}  // namespace tessellon::ui
