// SPDX-License-Identifier: GPL-3.0-or-later
// Alt letters for menu items. The captions are the language file's texts,
// which seldom carry a mark, so the window chooses the letters itself: one
// letter per item of a menu, the same letter never twice in one menu.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;

namespace tessellon::ui {

// Each caption with its mnemonic mark. A caption that carries one (a single
// '&') keeps it unless an earlier caption took that letter; the others take
// the first free letter that starts a word, else the first free letter or
// digit. Letters count alike in either case. A caption with no free letter
// is left without a mark.
QStringList WithMnemonics(const QStringList& captions);

// The marked character, or a null QChar for none ("&&" is a real ampersand).
QChar MnemonicOf(const QString& caption);

// The caption as shown: without the mark, "&&" read as one ampersand.
QString WithoutMnemonic(QString caption);

// Marks the texts of `actions` (one menu's items; separators and actions
// without text are passed by).
void MarkMnemonics(const QList<QAction*>& actions);

}  // namespace tessellon::ui
