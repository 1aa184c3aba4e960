// SPDX-License-Identifier: GPL-3.0-or-later
// Which region's picture a game takes when a box-art folder holds several:
// the user's order, kept in the settings, and the small window that
// arranges it.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "language/language_list.h"
#include "language/language_slots.h"

class QListWidget;
class QPushButton;

namespace tessellon::ui {

using tessellon::kRegionOrderCaptionSlot;
// The window's texts, in the order of RegionOrderTexts.
inline constexpr int kRegionOrderFirstSlot = 228;

struct RegionOrderTexts {
  QString explanation = RussianDefault(kRegionOrderFirstSlot + 0);
  QString up = RussianDefault(kRegionOrderFirstSlot + 1);
  QString down = RussianDefault(kRegionOrderFirstSlot + 2);
  QString defaultOrder = RussianDefault(kRegionOrderFirstSlot + 3);

  static RegionOrderTexts FromLanguage(const LanguageList& language);
};

// The order the imports use: the one the settings keep ("import/regionOrder",
// regions by their English names, comma-separated), else the default for the
// interface language (its region first, then World, USA, Europe, Japan).
std::vector<std::string> RegionOrderSetting(const QString& interfaceLanguage);
// Keeps `order`; the default order is kept as none, so that it follows the
// interface language when that changes.
void StoreRegionOrder(const std::vector<std::string>& order, const QString& interfaceLanguage);

// Every region in the order that decides, moved up and down one at a time.
class RegionOrderDialog : public QDialog {
  Q_OBJECT

 public:
  RegionOrderDialog(const std::vector<std::string>& order, const QString& interfaceLanguage,
                    const RegionOrderTexts& texts, const QString& title, QWidget* parent);

  std::vector<std::string> Order() const;
  QListWidget* regions() const { return regions_; }

 private:
  void Show(const std::vector<std::string>& order);
  void MoveCurrent(int by);
  void UpdateButtons();

  QString interfaceLanguage_;
  QListWidget* regions_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

}  // namespace tessellon::ui
