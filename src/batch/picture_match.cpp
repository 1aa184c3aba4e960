// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/picture_match.h"

#include <algorithm>
#include <unordered_map>

#include "batch/folder_listing.h"
#include "batch/import_pictures.h"

namespace tessellon {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The position just past the bracket that closes the one at `open`, or npos
// when it is never closed (then the bracket is only punctuation).
std::size_t PastClosingBracket(std::string_view name, std::size_t open) {
  const char opening = name[open];
  const char closing = opening == '(' ? ')' : ']';
  int depth = 0;
  for (std::size_t i = open; i < name.size(); ++i) {
    if (name[i] == opening) ++depth;
    if (name[i] == closing && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

using NameIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

// Of several pictures that matched `name` at one step, the one whose name is
// the same byte for byte, else the first in folder order.
std::size_t ChooseAmong(const std::vector<std::size_t>& candidates,
                        const std::vector<std::string_view>& stems, std::string_view name) {
  for (std::size_t candidate : candidates) {
    if (stems[candidate] == name) return candidate;
  }
  return candidates.front();
}

}  // namespace

std::string PictureMatchKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  bool space = false;
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\'') {
      ++i;  // "Sonic's" and "Sonics" are the same word to a person
      continue;
    }
    if (c == '(' || c == '[') {
      const std::size_t past = PastClosingBracket(name, i);
      if (past != std::string_view::npos) {
        i = past;
        space = true;
        continue;
      }
    }
    if (IsWordByte(c)) {
      if (space && !key.empty()) key.push_back(' ');
      space = false;
      key.push_back(LowerAscii(static_cast<char>(c)));
    } else {
      space = true;
    }
    ++i;
  }
  return key;
}

PictureMatches MatchPictures(std::span<const std::string> names,
                             std::span<const std::string> folderEntries) {
  std::vector<std::size_t> pictures;  // indices into folderEntries
  std::vector<std::string_view> stems;
  for (std::size_t i = 0; i < folderEntries.size(); ++i) {
    // Box-art folders are full of ".PNG" and ".Jpg": any case is taken.
    if (!IsPictureFileName(folderEntries[i], LetterCase::Any)) continue;
    pictures.push_back(i);
    stems.push_back(WithoutExtension(folderEntries[i]));
  }
  NameIndex byName;
  NameIndex byKey;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    byName[LowerAscii(stems[p])].push_back(p);
    std::string key = PictureMatchKey(stems[p]);
    if (!key.empty()) byKey[std::move(key)].push_back(p);
  }

  PictureMatches matches;
  matches.pictures.resize(names.size());
  std::vector<bool> used(pictures.size(), false);
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::vector<std::size_t>* candidates = nullptr;
    if (auto same = byName.find(LowerAscii(names[n])); same != byName.end()) {
      candidates = &same->second;
    } else if (std::string key = PictureMatchKey(names[n]); !key.empty()) {
      if (auto loose = byKey.find(key); loose != byKey.end()) candidates = &loose->second;
    }
    if (candidates == nullptr) continue;
    const std::size_t chosen = ChooseAmong(*candidates, stems, names[n]);
    used[chosen] = true;
    matches.pictures[n] = folderEntries[pictures[chosen]];
    if (candidates->size() > 1) {
      AmbiguousPicture ambiguous{names[n], folderEntries[pictures[chosen]], {}};
      for (std::size_t other : *candidates) {
        if (other != chosen) ambiguous.others.push_back(folderEntries[pictures[other]]);
      }
      matches.ambiguous.push_back(std::move(ambiguous));
    }
  }
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    if (!used[p]) matches.unused.push_back(folderEntries[pictures[p]]);
  }
  return matches;
}

}  // namespace tessellon
