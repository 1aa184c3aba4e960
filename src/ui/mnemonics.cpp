// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mnemonics.h"

#include <QAction>
#include <QHash>
#include <QSet>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessellon::ui {

namespace {

// Where the mark stands (the index of its '&'), or -1.
qsizetype MarkAt(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;  // a real ampersand
      continue;
    }
    return caption[i + 1].isSpace() ? -1 : i;
  }
  return -1;
}

QChar Key(QChar c) { return c.toCaseFolded(); }

// A character a mark may stand on: not an ampersand itself.
bool Markable(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

QChar MnemonicOf(const QString& caption) {
  const qsizetype at = MarkAt(caption);
  return at < 0 ? QChar() : caption[at + 1];
}

QString WithoutMnemonic(QString caption) {
  const qsizetype at = MarkAt(caption);
  if (at >= 0) caption.remove(at, 1);
  caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return caption;
}

QStringList WithMnemonics(const QStringList& captions) {
  QStringList marked = captions;
  QSet<QChar> taken;
  std::vector<qsizetype> unmarked;
  // First the marks the captions carry, in menu order.
  for (qsizetype i = 0; i < marked.size(); ++i) {
    const qsizetype at = MarkAt(marked[i]);
    if (at >= 0 && !taken.contains(Key(marked[i][at + 1]))) {
      taken.insert(Key(marked[i][at + 1]));
      continue;
    }
    if (at >= 0) marked[i].remove(at, 1);  // its letter belongs to an earlier item
    unmarked.push_back(i);
  }
  // Each unmarked caption's letters in the order it would like them: the
  // first letters of its words, then the rest; each letter once.
  struct Choice {
    QChar key;
    qsizetype at;
  };
  std::vector<std::vector<Choice>> choices(unmarked.size());
  for (std::size_t u = 0; u < unmarked.size(); ++u) {
    const QString& caption = marked[unmarked[u]];
    QSet<QChar> seen;
    for (const bool wordStartsOnly : {true, false}) {
      for (qsizetype c = 0; c < caption.size(); ++c) {
        if (caption[c] == QLatin1Char('&')) {
          ++c;  // "&&": the ampersand and its twin
          continue;
        }
        const QChar key = Key(caption[c]);
        if (!Markable(caption[c]) || taken.contains(key) || seen.contains(key)) continue;
        const bool wordStart = c == 0 || !caption[c - 1].isLetterOrNumber();
        if (wordStartsOnly && !wordStart) continue;
        seen.insert(key);
        choices[u].push_back({key, c});
      }
    }
  }
  // Taken in menu order, an earlier item giving way to a later one that has
  // no other letter left (a matching by augmenting paths): a long menu still
  // marks every item whenever its letters allow it.
  QHash<QChar, std::size_t> owner;
  std::vector<std::size_t> pick(unmarked.size(), SIZE_MAX);
  const auto take = [&](std::size_t u, std::size_t k) {
    owner[choices[u][k].key] = u;
    pick[u] = k;
    return true;
  };
  std::function<bool(std::size_t, QSet<QChar>&)> place = [&](std::size_t u, QSet<QChar>& tried) {
    // A free letter first, so that no item gives way without need.
    for (std::size_t k = 0; k < choices[u].size(); ++k) {
      if (!owner.contains(choices[u][k].key) && !tried.contains(choices[u][k].key)) {
        return take(u, k);
      }
    }
    for (std::size_t k = 0; k < choices[u].size(); ++k) {
      const QChar key = choices[u][k].key;
      if (tried.contains(key)) continue;
      tried.insert(key);
      const auto held = owner.constFind(key);
      if (held != owner.constEnd() && place(*held, tried)) return take(u, k);
    }
    return false;
  };
  for (std::size_t u = 0; u < unmarked.size(); ++u) {
    QSet<QChar> tried;
    place(u, tried);
  }
  for (std::size_t u = 0; u < unmarked.size(); ++u) {
    if (pick[u] == SIZE_MAX) continue;
    marked[unmarked[u]].insert(choices[u][pick[u]].at, QLatin1Char('&'));
  }
  return marked;
}

void MarkMnemonics(const QList<QAction*>& actions) {
  QList<QAction*> items;
  QStringList captions;
  for (QAction* action : actions) {
    if (action->isSeparator() || action->text().isEmpty()) continue;
    items << action;
    captions << action->text();
  }
  const QStringList marked = WithMnemonics(captions);
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i]->text() != marked[i]) items[i]->setText(marked[i]);
  }
}

}  // namespace tessellon::ui
