// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/closest_pictures.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "picture_io/bitmap_image.h"

namespace tessellon::ui {
namespace {

// A choice's place among its game's entries, -1 for "No picture"; a game's
// place among the offers.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kOfferRole = Qt::UserRole + 1;

}  // namespace

// Starts from the built-in Russian texts and overwrites a text only when the language list returns
// a line for its slot, so a partial language file still gives a fully labelled window.
ClosestPicturesTexts ClosestPicturesTexts::FromLanguage(const LanguageList& language) {
  ClosestPicturesTexts texts;
  // A field's place here is its offset from kClosestPicturesFirstSlot: title reads slot 224,
  // explanation 225, none 226. Reordering the array would swap the texts.
  QString* fields[] = {&texts.title, &texts.explanation, &texts.none};
  for (int i = 0; i < 3; ++i) {
    if (std::optional<QString> line = language.Line(kClosestPicturesFirstSlot + i)) {
      *fields[i] = std::move(*line);
    }
  }
  return texts;
}

// Turns the import's own numbering into list rows: rom.game counts from the first row the import
// added, so with firstRow 10 a rom.game of 3 is row 13.
std::vector<PictureOffer> OffersOf(const editor::RomGamesOutcome& imported,
                                   const editor::EditorDocument& document) {
  std::vector<PictureOffer> offers;
  for (const RomWithoutPicture& rom : imported.details.addedWithout) {
    // A game that already has its picture, or that has no close names, would give a group with
    // nothing to choose.
    if (!rom.picture.empty() || rom.closest.empty()) continue;
    const int row = static_cast<int>(imported.firstRow + rom.game);
    // Checked before Name(row) is asked, so a row the document does not hold is dropped.
    if (!document.IsRow(row)) continue;
    offers.push_back({row, QString::fromStdString(document.Name(row)), rom.closest});
  }
  return offers;
}

// Builds a tree of two levels, games above their choices. The offers and the folder are copied
// because Chosen() needs them later; the document is used only here, to load the previews.
ClosestPicturesDialog::ClosestPicturesDialog(const std::vector<PictureOffer>& offers,
                                             const std::string& folder,
                                             const editor::EditorDocument& document,
                                             const ClosestPicturesTexts& texts, QWidget* parent)
    : QDialog(parent), offerList_(offers), folder_(folder) {
  setObjectName(QStringLiteral("ClosestPicturesDialog"));
  setWindowTitle(texts.title);
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(texts.explanation, this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  offers_ = new QTreeWidget(this);
  offers_->setObjectName(QStringLiteral("PictureOffers"));
  offers_->setHeaderHidden(true);
  offers_->setIconSize(QSize(60, 56));
  layout->addWidget(offers_, 1);
  for (std::size_t o = 0; o < offers.size(); ++o) {
    const PictureOffer& offer = offers[o];
    auto* game = new QTreeWidgetItem({offer.game});
    // The index leads Chosen() back to the offer. It stays valid because offerList_ is a copy in
    // the same order.
    game->setData(0, kOfferRole, static_cast<int>(o));
    // Enabled only: a game's line can be neither selected nor checked, so the choice rests with
    // its children.
    game->setFlags(Qt::ItemIsEnabled);
    auto* none = new QTreeWidgetItem({texts.none});
    none->setData(0, kEntryRole, -1);
    game->addChild(none);
    for (std::size_t e = 0; e < offer.entries.size(); ++e) {
      const std::string& entry = offer.entries[e];
      // Decoded for display only. The path for loading and for Chosen() is built from the
      // undecoded entry.
      auto* choice = new QTreeWidgetItem({QFile::decodeName(QByteArray::fromStdString(entry))});
      choice->setData(0, kEntryRole, static_cast<int>(e));
      // What the game would get: the file taken in by the window's choices.
      const editor::PictureOutcome taken = document.LoadPicture(folder + "/" + entry);
      // A file that cannot be loaded keeps its line, without an icon.
      if (taken.outcome.Ok()) {
        // Scaled to fit within 60 x 56 with its proportions kept: a 120 x 80 picture becomes 60 x
        // 40.
        choice->setIcon(0, QPixmap::fromImage(ToQImage(taken.intake.picture)
                                                  .scaled(offers_->iconSize(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)));
      }
      game->addChild(choice);
    }
    // Child 0 is "No picture" and starts checked. This runs before itemChanged is connected, so
    // the setup does not set off TakeOnly().
    for (int i = 0; i < game->childCount(); ++i) {
      QTreeWidgetItem* child = game->child(i);
      child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      child->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    }
    offers_->addTopLevelItem(game);
    // Has to follow addTopLevelItem(): Qt expands an item only once it belongs to a tree.
    game->setExpanded(true);
  }
  // itemChanged reports any change of an item, hence the tests for a child that is now checked.
  // Unchecking the one checked box passes unanswered and leaves the game with none, which Chosen()
  // treats like "No picture".
  connect(offers_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    if (!taking_ && item->parent() != nullptr && item->checkState(0) == Qt::Checked) TakeOnly(item);
  });
  // A double click takes a picture, as a check would.
  connect(offers_, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
    if (item->parent() != nullptr) item->setCheckState(0, Qt::Checked);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 560);
}

// Makes a game's check boxes exclusive by unchecking the siblings of the chosen one.
// setCheckState() emits itemChanged at once, so taking_ stays set for the whole loop to keep the
// handler out.
void ClosestPicturesDialog::TakeOnly(QTreeWidgetItem* chosen) {
  taking_ = true;
  QTreeWidgetItem* game = chosen->parent();
  for (int i = 0; i < game->childCount(); ++i) {
    if (game->child(i) != chosen) game->child(i)->setCheckState(0, Qt::Unchecked);
  }
  taking_ = false;
}

// Reads the answer straight from the check boxes. A game gives at most one picture, as TakeOnly()
// leaves one box checked; folder "/art" and entry "a.png" give "/art/a.png".
std::vector<editor::ChosenPicture> ClosestPicturesDialog::Chosen() const {
  std::vector<editor::ChosenPicture> chosen;
  for (int g = 0; g < offers_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* game = offers_->topLevelItem(g);
    const PictureOffer& offer =
        offerList_[static_cast<std::size_t>(game->data(0, kOfferRole).toInt())];
    for (int i = 0; i < game->childCount(); ++i) {
      const QTreeWidgetItem* choice = game->child(i);
      const int entry = choice->data(0, kEntryRole).toInt();
      // The test for entry >= 0 leaves out "No picture", whose -1 must not be used as an index.
      if (choice->checkState(0) == Qt::Checked && entry >= 0) {
        chosen.push_back(
            {offer.row, folder_ + "/" + offer.entries[static_cast<std::size_t>(entry)]});
      }
    }
  }
  return chosen;
}

}  // namespace tessellon::ui
