// SPDX-License-Identifier: GPL-3.0-or-later
// After games were made from ROMs: for each game that found no picture of
// its name, the closest pictures of the folder, ranked and shown as the game
// would get them, to take one or none.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "language/language_list.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tessellon::ui {

// The window's texts, in the order of ClosestPicturesTexts.
inline constexpr int kClosestPicturesFirstSlot = 224;

struct ClosestPicturesTexts {
  QString title = RussianDefault(kClosestPicturesFirstSlot + 0);
  QString explanation = RussianDefault(kClosestPicturesFirstSlot + 1);
  QString none = RussianDefault(kClosestPicturesFirstSlot + 2);

  static ClosestPicturesTexts FromLanguage(const LanguageList& language);
};

// A game without a picture and the picture files closest to its name,
// closest first.
struct PictureOffer {
  int row = -1;
  QString game;
  std::vector<std::string> entries;
};

// The offers of an import: its games without a picture that have close
// names, in the list's rows.
std::vector<PictureOffer> OffersOf(const editor::RomGamesOutcome& imported,
                                   const editor::EditorDocument& document);

// One group per game: "No picture" first and taken, then its pictures, each
// with the picture as the game would get it. One choice per game.
class ClosestPicturesDialog : public QDialog {
  Q_OBJECT

 public:
  ClosestPicturesDialog(const std::vector<PictureOffer>& offers, const std::string& folder,
                        const editor::EditorDocument& document, const ClosestPicturesTexts& texts,
                        QWidget* parent);

  // The pictures chosen, as paths in the folder, by game.
  std::vector<editor::ChosenPicture> Chosen() const;
  QTreeWidget* offers() const { return offers_; }

 private:
  void TakeOnly(QTreeWidgetItem* chosen);

  std::vector<PictureOffer> offerList_;
  std::string folder_;
  QTreeWidget* offers_ = nullptr;
  bool taking_ = false;
};

}  // namespace tessellon::ui
