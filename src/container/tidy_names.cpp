// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/tidy_names.h"

#include <algorithm>
#include <map>

#include "container/codepage.h"
#include "container/file_names.h"
#include "container/name_tags.h"
#include "container/names.h"

namespace tessellon {
namespace {

bool Drops(NameTag kind, const TidyRules& rules) {
  switch (kind) {
    case NameTag::Region:
      return rules.regionTags;
    case NameTag::Version:
      return rules.versionTags;
    case NameTag::Language:
      return rules.languageTags;
    case NameTag::Dump:
      return rules.dumpTags;
    case NameTag::Other:
      return false;
  }
  return false;
}

std::string WithoutTags(std::string_view text, const TidyRules& rules) {
  std::string kept;
  std::size_t from = 0;
  for (const TagSpan& tag : TagsOf(text)) {
    if (!Drops(tag.kind, rules)) continue;
    kept.append(text.substr(from, tag.begin - from));
    from = tag.end;
  }
  kept.append(text.substr(from));
  return kept;
}

std::string Collapsed(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (char c : text) {
    if (c == ' ') {
      space = true;
      continue;
    }
    if (space && !collapsed.empty()) collapsed.push_back(' ');
    space = false;
    collapsed.push_back(c);
  }
  return collapsed;
}

// "Lion King, The" and "Legend of Zelda, The - A Link to the Past" with the
// article put back in front.
std::string ArticleFirst(std::string text) {
  for (std::string_view article : {"The", "A", "An"}) {
    const std::string lower = LowerAscii(text);
    const std::string mark = ", " + LowerAscii(article);
    std::size_t at = lower.find(mark);
    while (at != std::string::npos) {
      const std::size_t past = at + mark.size();
      const bool ends = past == text.size();
      const bool subtitle =
          !ends && (text.compare(past, 3, " - ") == 0 || text[past] == ':' ||
                    text.compare(past, 2, " (") == 0 || text.compare(past, 2, " [") == 0);
      if (at > 0 && (ends || subtitle)) {
        std::string word = text.substr(at + 2, article.size());
        word[0] = article[0];  // "Lion King, the" still reads "The Lion King"
        return word + " " + text.substr(0, at) + text.substr(past);
      }
      at = lower.find(mark, at + 1);
    }
  }
  return text;
}

std::string AmpersandAsAnd(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += " and ";  // the spaces are collapsed after
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string TidyNameText(std::string_view text, const TidyRules& rules) {
  std::string tidied = WithoutTags(text, rules);
  if (rules.ampersandAsAnd) tidied = AmpersandAsAnd(tidied);
  // The article rule reads ", The" across the spaces tags and "&" left.
  if (rules.collapseSpaces || rules.articleFirst) tidied = Collapsed(tidied);
  if (rules.articleFirst) tidied = ArticleFirst(std::move(tidied));
  if (rules.collapseSpaces) tidied = Collapsed(tidied);
  return tidied.empty() ? std::string(text) : tidied;  // a name of tags alone stays
}

std::string TidyStoredName(std::string_view stored, const TidyRules& rules) {
  return NameFromUtf8(TidyNameText(Cp1251ToUtf8(stored), rules));
}

TidyPlan PlanTidyNames(const GameLibrary& library, const TidyRules& rules) {
  const std::size_t count = library.Games.size();
  std::vector<std::string> before(count);
  std::vector<std::string> after(count);
  for (std::size_t i = 0; i < count; ++i) {
    before[i] = EntryNameBytes(library.Games[i].Entry());
    after[i] = TidyStoredName(before[i], rules);
  }
  // A game kept back from its change takes its own name again, which may
  // meet another game's new name: repeat until no group of one name has a
  // changed game among several.
  std::map<std::string, std::vector<std::uint32_t>> clashes;
  for (bool settled = false; !settled;) {
    settled = true;
    std::map<std::string, std::vector<std::uint32_t>> byName;
    for (std::size_t i = 0; i < count; ++i) {
      byName[LowerAscii(after[i])].push_back(static_cast<std::uint32_t>(i));
    }
    for (auto& [name, games] : byName) {
      if (games.size() < 2) continue;
      const bool anyChanged = std::any_of(games.begin(), games.end(),
                                          [&](std::uint32_t g) { return after[g] != before[g]; });
      if (!anyChanged) continue;  // names the list already shared are not this plan's doing
      std::vector<std::uint32_t>& clash = clashes[name];
      for (std::uint32_t g : games) {
        if (std::find(clash.begin(), clash.end(), g) == clash.end()) clash.push_back(g);
        after[g] = before[g];
      }
      settled = false;
    }
  }
  TidyPlan plan;
  for (std::size_t i = 0; i < count; ++i) {
    if (after[i] != before[i]) {
      plan.changes.push_back({static_cast<std::uint32_t>(i), before[i], after[i]});
    }
  }
  for (auto& [name, games] : clashes) {
    std::sort(games.begin(), games.end());
    plan.clashes.push_back({TidyStoredName(before[games.front()], rules), std::move(games)});
  }
  return plan;
}

}  // namespace tessellon
