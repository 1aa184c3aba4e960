// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/picture_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "batch/folder_listing.h"
#include "batch/import_pictures.h"
#include "container/codepage.h"
#include "container/name_tags.h"
#include "container/transliterate.h"

namespace tessellon {
namespace {

// Pairs game names with picture files by reducing both to comparable keys. WordsOf cuts a name
// into lower-case words, KeyWords drops those that carry nothing, and PictureMatchKey and
// NumeralMatchKey join what is left. MatchPictures indexes the pictures under their plain names
// and both keys, looks each game up from the strictest index to the loosest, and lets Standing
// settle several hits. A game without a hit can get suggestions ranked by shared character pairs.
// The indexes hold positions in the local picture list, whose items in turn point into the folder
// entries.
bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The two flags describe the separators before the word; they let KeyWords tell a trailing article
// from one inside the name.
struct Word {
  std::string text;         // lower case
  bool afterComma = false;  // a comma stands between it and the word before
  bool afterBreak = false;  // so does " - " or ":", which open a subtitle
};

// The words of a name read as text, tags and apostrophes left out.
std::vector<Word> WordsOf(std::string_view name) {
  const std::string text = Utf16ToUtf8(TransliterateText(EntryNameText(name)));
  std::vector<Word> words;
  Word word;
  auto finish = [&] {
    if (word.text.empty()) return;  // the separators seen so far stay with the next word
    words.push_back(std::move(word));
    word = Word();
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\'') {
      ++i;  // "Sonic's" and "Sonics" are the same word to a person
      continue;
    }
    // A bracketed tag ends the current word and is skipped whole. A bracket that is never closed
    // falls through and counts as a plain separator.
    if (c == '(' || c == '[') {
      const std::size_t past = PastClosingBracket(text, i);
      if (past != std::string_view::npos) {
        finish();
        i = past;
        continue;
      }
    }
    if (IsWordByte(c)) {
      word.text.push_back(LowerAscii(static_cast<char>(c)));
    } else {
      finish();
      if (c == ',') word.afterComma = true;
      if (c == '-' || c == ':') word.afterBreak = true;
    }
    ++i;
  }
  // The last word may have no separator after it to close it.
  finish();
  return words;
}

bool IsArticle(std::string_view word) { return word == "the" || word == "a" || word == "an"; }

// The words that carry the name: "and" and the articles a set may put first
// or last ("The Lion King", "Lion King, The") dropped.
std::vector<std::string> KeyWords(std::string_view name) {
  std::vector<Word> words = WordsOf(name);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].text;
    if (word == "and") continue;
    // An article that is the whole name is kept, or the name would have an empty key and no loose
    // match.
    if (IsArticle(word) && words.size() > 1) {
      const bool leading = i == 0;
      // The end of the main title counts as trailing too: in "Lion King, The - Part 2" the article
      // follows a comma and "part" follows a break, so the article goes.
      const bool trailing =
          i > 0 && words[i].afterComma && (i + 1 == words.size() || words[i + 1].afterBreak);
      if (leading || trailing) continue;
    }
    kept.push_back(word);
  }
  return kept;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string key;
  for (const std::string& word : words) {
    if (!key.empty()) key.push_back(' ');
    key += word;
  }
  return key;
}

// The value of a Roman numeral written in canonical form with two letters
// or more, 2 to 39; 0 for anything else.
int RomanNumeralValue(std::string_view word) {
  // A lone "i", "v" or "x" may just as well be a letter of the name.
  if (word.size() < 2) return 0;
  static constexpr std::array<std::string_view, 10> kUnits = {"",  "i",  "ii",  "iii",  "iv",
                                                              "v", "vi", "vii", "viii", "ix"};
  static constexpr std::array<std::string_view, 4> kTens = {"", "x", "xx", "xxx"};
  // Comparing with each spelled-out value admits canonical forms only: "xiv" equals kTens[1] +
  // kUnits[4] and gives 14, while "iiii" equals none and gives 0.
  for (int value = 2; value <= 39; ++value) {
    const std::string spelled = std::string(kTens[static_cast<std::size_t>(value / 10)]) +
                                std::string(kUnits[static_cast<std::size_t>(value % 10)]);
    if (spelled == word) return value;
  }
  return 0;
}

// How a picture stands among others that matched the same name: smaller is
// better.
struct Standing {
  bool exact = false;
  std::size_t regionRank = 0;
  std::size_t otherTags = 0;
  std::size_t order = 0;  // folder order

  bool operator<(const Standing& other) const {
    // Exactness is negated because false sorts before true. The folder order comes last and breaks
    // any tie that is left.
    return std::make_tuple(!exact, regionRank, otherTags, order) <
           std::make_tuple(!other.exact, other.regionRank, other.otherTags, other.order);
  }
};

// A picture file with its tags already sorted into regions and others. The stem is a view, so the
// text behind it must outlive the candidate.
struct Candidate {
  std::size_t entry;  // index into the folder entries
  std::string_view stem;
  std::vector<std::string> regions;
  std::size_t otherTags = 0;
};

// The best place any of the picture's regions has in the order. With World, USA, Europe, Japan, a
// picture tagged Europe and USA ranks 1; one with no listed region ranks 4, after all the others.
std::size_t RegionRank(const Candidate& picture, const std::vector<std::string>& order) {
  std::size_t best = order.size();
  for (const std::string& region : picture.regions) {
    for (std::size_t r = 0; r < order.size() && r < best; ++r) {
      if (EqualIgnoringCase(order[r], region)) best = r;
    }
  }
  return best;
}

using NameIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

// Sorted character pairs of a key, spaces left out: the measure of how
// close two names are when no key matched.
std::vector<std::uint16_t> PairsOf(std::string_view key) {
  std::string letters;
  for (char c : key) {
    if (c != ' ') letters.push_back(c);
  }
  std::vector<std::uint16_t> pairs;
  for (std::size_t i = 0; i + 1 < letters.size(); ++i) {
    // The first character goes into the high byte, so "ab" and "ba" stay different pairs. Repeated
    // pairs are kept and count each time.
    pairs.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(letters[i]) << 8 |
                                               static_cast<unsigned char>(letters[i + 1])));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Twice the pairs in common over the pairs of both (Dice's coefficient).
double Closeness(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
  // A key of fewer than two characters has no pairs; returning here also keeps the division below
  // from being 0 / 0.
  if (a.empty() || b.empty()) return 0;
  std::size_t common = 0;
  // Walks both lists in step, which needs them sorted as PairsOf leaves them. "sonic" has 4 pairs
  // and "sonic 2" has 5, with 4 in common: 2 * 4 / 9, about 0.89.
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      ++common;
      ++i;
      ++j;
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return 2.0 * static_cast<double>(common) / static_cast<double>(a.size() + b.size());
}

// Below this closeness a picture is not worth proposing.
constexpr double kLeastCloseness = 0.5;

}  // namespace

std::string PictureMatchKey(std::string_view name) { return Joined(KeyWords(name)); }

std::string NumeralMatchKey(std::string_view name) {
  std::vector<std::string> words = KeyWords(name);
  for (std::string& word : words) {
    // Works on whole words only, so "final fantasy iii" becomes "final fantasy 3" while letters
    // inside a longer word are untouched.
    if (const int value = RomanNumeralValue(word); value != 0) word = std::to_string(value);
  }
  return Joined(words);
}

std::vector<std::string> PictureRegions(std::string_view name) {
  std::vector<std::string> regions;
  for (const TagSpan& tag : TagsOf(name)) {
    for (std::string& region : RegionsOfTag(tag.inside)) {
      // A region named by two tags is listed once, at its first place.
      if (std::find(regions.begin(), regions.end(), region) == regions.end()) {
        regions.push_back(std::move(region));
      }
    }
  }
  return regions;
}

std::vector<std::string> DefaultRegionOrder(std::string_view language) {
  std::vector<std::string> order;
  if (language == "ru") order.emplace_back("Russia");
  for (const char* region : {"World", "USA", "Europe", "Japan"}) order.emplace_back(region);
  return order;
}

std::vector<std::string> EveryRegionInOrder(std::span<const std::string> order) {
  std::vector<std::string> rest = KnownRegions();
  std::vector<std::string> every;
  for (const std::string& wanted : order) {
    const auto known = std::find_if(rest.begin(), rest.end(), [&](const std::string& region) {
      return EqualIgnoringCase(region, wanted);
    });
    if (known == rest.end()) continue;
    // The spelling kept is that of KnownRegions, not the user's. Erasing the region from the rest
    // means a repeat in the order finds nothing and is skipped.
    every.push_back(std::move(*known));
    rest.erase(known);
  }
  every.insert(every.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
  return every;
}

PictureMatches MatchPictures(std::span<const MatchName> names,
                             std::span<const std::string> folderEntries,
                             const PictureMatchOptions& options) {
  std::vector<Candidate> pictures;
  for (std::size_t i = 0; i < folderEntries.size(); ++i) {
    // Box-art folders are full of ".PNG" and ".Jpg": any case is taken.
    if (!IsPictureFileName(folderEntries[i], LetterCase::Any)) continue;
    Candidate picture{i, WithoutExtension(folderEntries[i]), {}, 0};
    for (const TagSpan& tag : TagsOf(picture.stem)) {
      std::vector<std::string> regions = RegionsOfTag(tag.inside);
      // "[!]" marks a verified dump: nothing against the picture.
      if (regions.empty() && tag.inside != "!") ++picture.otherTags;
      for (std::string& region : regions) picture.regions.push_back(std::move(region));
    }
    pictures.push_back(std::move(picture));
  }
  NameIndex byName;
  NameIndex byKey;
  NameIndex byNumerals;
  std::vector<std::string> keys;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    // The plain name is indexed even when its key is empty, so a picture named only by tags or
    // punctuation can still be found by the same name.
    byName[LowerAscii(pictures[p].stem)].push_back(p);
    std::string key = PictureMatchKey(pictures[p].stem);
    if (!key.empty()) {
      byKey[key].push_back(p);
      byNumerals[NumeralMatchKey(pictures[p].stem)].push_back(p);
    }
    // Empty keys are stored too: keys must stay in step with pictures, since the suggestions below
    // use one index for both.
    keys.push_back(std::move(key));
  }

  // The steps, strictest first; each asks the game's file name, then its
  // given name.
  auto candidatesFor = [&](const MatchName& name) -> const std::vector<std::size_t>* {
    // Both forms are tried at one step before the next step begins, so a plain match on the given
    // name beats a loose match on the file name. The pointers returned stay valid because the
    // indexes no longer change.
    const std::array<const std::string*, 2> forms = {&name.file, &name.game};
    for (const std::string* form : forms) {
      if (form->empty()) continue;
      if (auto same = byName.find(LowerAscii(*form)); same != byName.end()) return &same->second;
    }
    for (const std::string* form : forms) {
      if (form->empty()) continue;
      if (std::string key = PictureMatchKey(*form); !key.empty()) {
        if (auto loose = byKey.find(key); loose != byKey.end()) return &loose->second;
      }
    }
    for (const std::string* form : forms) {
      if (form->empty()) continue;
      if (std::string key = NumeralMatchKey(*form); !key.empty()) {
        if (auto loose = byNumerals.find(key); loose != byNumerals.end()) return &loose->second;
      }
    }
    return nullptr;
  };

  PictureMatches matches;
  matches.pictures.resize(names.size());
  matches.closest.resize(names.size());
  std::vector<bool> used(pictures.size(), false);
  std::vector<std::vector<std::uint16_t>> pictureLetterPairs;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::vector<std::size_t>* candidates = candidatesFor(names[n]);
    if (candidates == nullptr) {
      if (options.suggestions == 0) continue;
      // Built once, at the first game that needs suggestions, and reused for the later ones.
      if (pictureLetterPairs.empty()) {
        for (const std::string& key : keys) pictureLetterPairs.push_back(PairsOf(key));
      }
      // The given name is preferred for suggestions; the file name stands in when there is none.
      const std::string& form = names[n].game.empty() ? names[n].file : names[n].game;
      const std::vector<std::uint16_t> pairs = PairsOf(PictureMatchKey(form));
      // Closeness is stored negated so that an ascending sort puts the closest first, with equal
      // ones in folder order.
      std::vector<std::pair<double, std::size_t>> ranked;
      for (std::size_t p = 0; p < pictures.size(); ++p) {
        const double closeness = Closeness(pairs, pictureLetterPairs[p]);
        if (closeness >= kLeastCloseness) ranked.emplace_back(-closeness, p);
      }
      std::sort(ranked.begin(), ranked.end());
      for (std::size_t r = 0; r < ranked.size() && r < options.suggestions; ++r) {
        matches.closest[n].push_back(folderEntries[pictures[ranked[r].second].entry]);
      }
      continue;
    }
    std::size_t chosen = candidates->front();
    Standing best;
    for (std::size_t k = 0; k < candidates->size(); ++k) {
      const std::size_t p = (*candidates)[k];
      // Exact here means byte for byte, letter case included, with either of the game's names. The
      // position p serves as folder order because pictures were collected in that order.
      const Standing standing{pictures[p].stem == names[n].file ||
                                  (!names[n].game.empty() && pictures[p].stem == names[n].game),
                              RegionRank(pictures[p], options.regionOrder), pictures[p].otherTags,
                              p};
      // The first candidate is taken unconditionally, as best holds no real standing yet.
      if (k == 0 || standing < best) {
        best = standing;
        chosen = p;
      }
    }
    // Only the chosen picture is marked. The others that matched are still reported as unused
    // unless another name takes them.
    used[chosen] = true;
    const std::string& chosenEntry = folderEntries[pictures[chosen].entry];
    matches.pictures[n] = chosenEntry;
    if (candidates->size() > 1) {
      AmbiguousPicture ambiguous{names[n].file, chosenEntry, {}};
      // Candidates were indexed in folder order, so the others are listed in that order, not by
      // standing.
      for (std::size_t other : *candidates) {
        if (other != chosen) ambiguous.others.push_back(folderEntries[pictures[other].entry]);
      }
      matches.ambiguous.push_back(std::move(ambiguous));
    }
  }
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    if (!used[p]) matches.unused.push_back(folderEntries[pictures[p].entry]);
  }
  return matches;
}

PictureMatches MatchPictures(std::span<const std::string> names,
                             std::span<const std::string> folderEntries,
                             const PictureMatchOptions& options) {
  std::vector<MatchName> named;
  named.reserve(names.size());
  // With an empty given name, each lookup step skips the second form and suggestions use the file
  // name.
  for (const std::string& name : names) named.push_back({name, {}});
  return MatchPictures(named, folderEntries, options);
}

}  // namespace tessellon
