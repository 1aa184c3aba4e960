// SPDX-License-Identifier: GPL-3.0-or-later
// A DialogService that answers from a script and records what was asked, so
// tests can drive every command of the window without a real dialog.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "ui/dialog_service.h"

namespace tessellon::testing {

class ScriptedDialogs : public ui::DialogService {
 public:
  struct Box {
    ui::BoxKind kind;
    QString text;
    QString caption;
  };

  // Answers for the boxes with a choice, in order. Boxes with only an OK
  // button need no answer.
  std::deque<ui::BoxAnswer> answers;
  // Paths the open and save dialogs return in order; an empty path is Cancel.
  std::deque<QString> openPaths;
  std::deque<std::pair<QString, int>> savePaths;  // path and filter entry (from 1)
  std::deque<QString> folders;
  std::vector<QString> folderStarts;  // the folder each folder dialog began in
  // Colours the colour dialog returns in order; an invalid one is Cancel.
  std::deque<QColor> colours;
  std::vector<QColor> colourStarts;  // the colour each colour dialog began with

  std::vector<Box> boxes;
  std::vector<ui::FileDialogRequest> openRequests;
  std::vector<ui::FileDialogRequest> saveRequests;
  // Dialogs shown with nothing scripted for them: always a test fault.
  int unscripted = 0;
  // Runs when a question is asked, before it is answered: what another
  // program does while the user reads.
  std::function<void()> onAsk;

  ui::BoxAnswer Ask(QWidget*, ui::BoxKind kind, const QString& text,
                    const QString& caption) override {
    boxes.push_back({kind, text, caption});
    if (kind == ui::BoxKind::Error || kind == ui::BoxKind::Warning ||
        kind == ui::BoxKind::Information) {
      return ui::BoxAnswer::Ok;
    }
    if (onAsk) onAsk();
    if (answers.empty()) {
      ++unscripted;
      return ui::BoxAnswer::Cancel;
    }
    const ui::BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QString OpenFile(QWidget*, const ui::FileDialogRequest& request) override {
    openRequests.push_back(request);
    return Next(openPaths);
  }

  QString SaveFile(QWidget*, const ui::FileDialogRequest& request, int* filterIndex) override {
    saveRequests.push_back(request);
    if (savePaths.empty()) {
      ++unscripted;
      return {};
    }
    auto [path, entry] = savePaths.front();
    savePaths.pop_front();
    if (filterIndex != nullptr) *filterIndex = entry;
    return path;
  }

  QString ChooseFolder(QWidget*, const QString&, const QString& start) override {
    folderStarts.push_back(start);
    return Next(folders);
  }

  QColor ChooseColour(QWidget*, const QString&, const QColor& start) override {
    colourStarts.push_back(start);
    if (colours.empty()) {
      ++unscripted;
      return {};
    }
    const QColor colour = colours.front();
    colours.pop_front();
    return colour;
  }

  // Captions of the boxes shown so far, in order.
  std::vector<QString> Captions() const {
    std::vector<QString> captions;
    for (const Box& box : boxes) captions.push_back(box.caption);
    return captions;
  }

 private:
  QString Next(std::deque<QString>& queue) {
    if (queue.empty()) {
      ++unscripted;
      return {};
    }
    QString path = queue.front();
    queue.pop_front();
    return path;
  }
};

}  // namespace tessellon::testing
