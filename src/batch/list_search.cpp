// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/list_search.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "batch/import_roms.h"
#include "batch/picture_match.h"
#include "container/codepage.h"
#include "container/file_names.h"
#include "container/names.h"
#include "container/transliterate.h"
#include "picture/bitmap.h"
#include "picture/codec.h"

namespace tessellon {
namespace {

// Searches and filters the game list by a loose form of the names. SearchText brings both the
// typed text and the stored names to that form, after the stored names are converted from
// Windows-1251 to UTF-8; WordsOf then splits the search into words to be found anywhere in a name.
// FilterGames combines this with the ROM, same-name and blank-picture tests, and gives ascending
// row numbers, the order NextGameStartingWith relies on for its binary search.
bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // collected.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::string SearchText(std::string_view utf8) {
  const std::string text = Utf16ToUtf8(TransliterateText(Utf8ToUtf16(utf8)));
  std::string searched;
  searched.reserve(text.size());
  for (char c : text) {
    if (c == '\'') continue;  // "Sonics" finds "Sonic's"
    // Bytes from 0x80 up count as word bytes, so a UTF-8 sequence left after transliteration is
    // not broken up by spaces. The comma in "King, The" becomes a second space, which does no harm
    // as WordsOf skips empty words.
    searched.push_back(IsWordByte(static_cast<unsigned char>(c)) ? LowerAscii(c) : ' ');
  }
  return searched;
}

bool NameMatchesSearch(std::string_view storedName, std::string_view search) {
  const std::string name = SearchText(Cp1251ToUtf8(storedName));
  // The words may come in any order and match inside longer ones: "king li" finds "Lion King".
  for (const std::string& word : WordsOf(SearchText(search))) {
    if (name.find(word) == std::string::npos) return false;
  }
  return true;
}

bool IsBlankPicture(ConstPictureBytes block) {
  // Eight 6-bit pixels fill three 16-bit words: one index everywhere repeats
  // six bytes, which most pictures fail at once, before any decoding.
  const std::uint8_t* tiles = block.data() + kTilesOffset;
  const std::size_t tileBytes = kPictureDataLength - kTilesOffset;
  // Passing this does not yet prove one colour: a pattern that repeats every eight pixels passes
  // too, so the decoded pixels are compared below.
  for (std::size_t i = 6; i < tileBytes; ++i) {
    if (tiles[i] != tiles[i % 6]) return false;
  }
  Bitmap picture;
  DecodePicture(block, picture);
  // Stored colours have five or six bits a channel: white comes back as
  // (248, 252, 248), and black may be stored as red 1.
  const TColor first = picture.Pixel(0, 0);
  const auto near = [first](int level) {
    return std::abs(RedOf(first) - level) <= 16 && std::abs(GreenOf(first) - level) <= 16 &&
           std::abs(BlueOf(first) - level) <= 16;
  };
  // The tolerance of 16 lets 248 pass for 255, while a plain mid grey of 128 is near neither end
  // and is not blank.
  if (!near(0) && !near(255)) return false;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.Pixel(x, y) != first) return false;
    }
  }
  return true;
}

std::vector<std::uint32_t> FilterGames(const GameLibrary& library, const ListFilter& filter,
                                       std::span<const std::string> romEntries) {
  const std::vector<std::string> words = WordsOf(SearchText(filter.search));
  std::unordered_set<std::string> romNames;
  if (filter.noRom) {
    for (const std::string& entry : romEntries) {
      // The listing holds names without types, so File is passed and WhyNotARom can turn an entry
      // down by its name alone.
      if (IsRomFileName(entry, LetterCase::Any) && !WhyNotARom(entry, EntryType::File)) {
        romNames.emplace(WithoutExtension(entry));
      }
    }
  }
  std::unordered_map<std::string, std::uint32_t> keyCounts;
  // Counted over the whole library before any row is judged, so a game still counts as sharing its
  // name when the search hides its namesake. Names with an empty key are left out, or they would
  // all pass as equal to each other.
  if (filter.sameName) {
    for (const Game& game : library.Games) {
      std::string key = PictureMatchKey(Cp1251ToUtf8(EntryNameBytes(game.Entry())));
      if (!key.empty()) ++keyCounts[std::move(key)];
    }
  }
  std::vector<std::uint32_t> rows;
  PictureBlock plain;
  for (std::uint32_t row = 0; row < library.Count(); ++row) {
    const Game& game = library.Games[row];
    const std::string stored = EntryNameBytes(game.Entry());
    if (!words.empty()) {
      const std::string name = SearchText(Cp1251ToUtf8(stored));
      const bool found = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        return name.find(word) != std::string::npos;
      });
      if (!found) continue;
    }
    if (filter.noRom && romNames.contains(Cp1251ToUtf8(stored))) continue;
    if (filter.sameName) {
      const std::string key = PictureMatchKey(Cp1251ToUtf8(stored));
      if (key.empty() || keyCounts[key] < 2) continue;
    }
    // The costliest test comes last, so pictures are read just for rows that passed the others. A
    // game whose picture cannot be read is not listed as blank.
    if (filter.noPicture) {
      // Read without keeping: a filter over a long list must not pull every
      // picture into memory.
      if (!game.ReadPicture(plain).Ok() || !IsBlankPicture(plain)) continue;
    }
    rows.push_back(row);
  }
  return rows;
}

int NextGameStartingWith(const GameLibrary& library, std::span<const std::uint32_t> rows, int from,
                         std::string_view letter) {
  const std::string wanted = SearchText(letter);
  // An apostrophe leaves nothing to look for and other ASCII punctuation leaves one space, so
  // neither jumps anywhere.
  if (wanted.empty() || wanted == " " || rows.empty()) return -1;
  // The rows after `from` come first, then those from the top.
  const auto after = std::upper_bound(
      rows.begin(), rows.end(), static_cast<std::int64_t>(from),
      [](std::int64_t value, std::uint32_t row) { return value < static_cast<std::int64_t>(row); });
  // With rows 2, 5, 9 and `from` 5, start is 2 and the rows are tried as 9, 2, 5. A `from` of -1
  // starts at the first row, which is why the comparison is signed; past the last row, start
  // equals the size and the remainder below brings it back to 0.
  const auto start = static_cast<std::size_t>(after - rows.begin());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::uint32_t row = rows[(start + k) % rows.size()];
    const std::string name = SearchText(Cp1251ToUtf8(EntryNameBytes(library.Games[row].Entry())));
    if (name.starts_with(wanted)) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace tessellon
