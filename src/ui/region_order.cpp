// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/region_order.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QVBoxLayout>

#include "batch/picture_match.h"

namespace tessellon::ui {
namespace {

// The region order lives in the settings as one comma-separated string, and an absent string means
// the default for the interface language. RegionOrderSetting reads it and StoreRegionOrder writes
// or removes it; both go through DefaultFor, so reading and storing agree on what the default is.
// The dialog writes no settings: its list widget holds the order being edited, and Order() reads
// it back from there for the caller to store.
const QString kRegionOrderKey = QStringLiteral("import/regionOrder");

std::vector<std::string> DefaultFor(const QString& interfaceLanguage) {
  return DefaultRegionOrder(interfaceLanguage.toStdString());
}

}  // namespace

RegionOrderTexts RegionOrderTexts::FromLanguage(const LanguageList& language) {
  RegionOrderTexts texts;
  QString* fields[] = {&texts.explanation, &texts.up, &texts.down, &texts.defaultOrder};
  for (int i = 0; i < 4; ++i) {
    if (std::optional<QString> line = language.Line(kRegionOrderFirstSlot + i)) {
      *fields[i] = std::move(*line);
    }
  }
  return texts;
}

std::vector<std::string> RegionOrderSetting(const QString& interfaceLanguage) {
  const QStringList kept =
      QSettings().value(kRegionOrderKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
  // SkipEmptyParts makes a missing key and an empty string alike give no parts, while "USA,,Japan"
  // gives two.
  if (kept.isEmpty()) return DefaultFor(interfaceLanguage);
  std::vector<std::string> order;
  for (const QString& region : kept) order.push_back(region.trimmed().toStdString());
  return order;
}

void StoreRegionOrder(const std::vector<std::string>& order, const QString& interfaceLanguage) {
  QSettings settings;
  // Only the regions that decide are compared: the rest follow in any case.
  const std::vector<std::string> fallback = EveryRegionInOrder(DefaultFor(interfaceLanguage));
  if (EveryRegionInOrder(order) == fallback) {
    // With the key gone, RegionOrderSetting works the default out anew from the language it is
    // given.
    settings.remove(kRegionOrderKey);
    return;
  }
  QStringList regions;
  for (const std::string& region : order) regions << QString::fromStdString(region);
  settings.setValue(kRegionOrderKey, regions.join(QLatin1Char(',')));
}

RegionOrderDialog::RegionOrderDialog(const std::vector<std::string>& order,
                                     const QString& interfaceLanguage,
                                     const RegionOrderTexts& texts, const QString& title,
                                     QWidget* parent)
    : QDialog(parent), interfaceLanguage_(interfaceLanguage) {
  setObjectName(QStringLiteral("RegionOrderDialog"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(texts.explanation, this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);

  auto* row = new QHBoxLayout;
  regions_ = new QListWidget(this);
  regions_->setObjectName(QStringLiteral("RegionList"));
  row->addWidget(regions_, 1);
  auto* buttons = new QVBoxLayout;
  up_ = new QPushButton(texts.up, this);
  up_->setObjectName(QStringLiteral("RegionUp"));
  down_ = new QPushButton(texts.down, this);
  down_->setObjectName(QStringLiteral("RegionDown"));
  auto* reset = new QPushButton(texts.defaultOrder, this);
  reset->setObjectName(QStringLiteral("RegionDefault"));
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addStretch(1);
  buttons->addWidget(reset);
  row->addLayout(buttons);
  layout->addLayout(row, 1);

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);

  connect(up_, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
  connect(reset, &QPushButton::clicked, this,
          [this] { Show(EveryRegionInOrder(DefaultFor(interfaceLanguage_))); });
  connect(regions_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // The buttons must exist by now: filling the list runs UpdateButtons, which uses up_ and down_.
  Show(EveryRegionInOrder(order));
  resize(360, 420);
}

void RegionOrderDialog::Show(const std::vector<std::string>& order) {
  regions_->clear();
  for (const std::string& region : order) regions_->addItem(QString::fromStdString(region));
  regions_->setCurrentRow(0);
  // Called outright, since with an empty list the current row does not change and no signal would
  // come to grey the buttons.
  UpdateButtons();
}

void RegionOrderDialog::MoveCurrent(int by) {
  const int from = regions_->currentRow();
  const int to = from + by;
  // With no row chosen `from` is -1, and a move down would give row 0, which the range tests let
  // through; hence the test of `from` itself.
  if (from < 0 || to < 0 || to >= regions_->count()) return;
  // The item is taken out first, so `to` counts in the shortened list: of three rows, moving row 1
  // down leaves two and inserts at 2, the end.
  regions_->insertItem(to, regions_->takeItem(from));
  // Keeps the moved region chosen, so that repeated clicks carry the same one along.
  regions_->setCurrentRow(to);
}

void RegionOrderDialog::UpdateButtons() {
  const int row = regions_->currentRow();
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < regions_->count());
}

std::vector<std::string> RegionOrderDialog::Order() const {
  std::vector<std::string> order;
  for (int i = 0; i < regions_->count(); ++i)
    order.push_back(regions_->item(i)->text().toStdString());
  return order;
}

}  // namespace tessellon::ui
