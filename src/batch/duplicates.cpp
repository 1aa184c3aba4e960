// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/duplicates.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "batch/list_search.h"
#include "batch/picture_match.h"
#include "container/codepage.h"
#include "container/names.h"

namespace tessellon {
namespace {

// FNV-1a over the picture data, the checksum word left out: a quick first
// sort before the bytes themselves are compared.
std::uint64_t PictureHash(ConstPictureBytes block) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = kPictureSignatureOffset; i < kPictureDataLength; ++i) {
    hash = (hash ^ block[i]) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::vector<DuplicateGroup> FindDuplicates(const GameLibrary& library) {
  std::vector<DuplicateGroup> groups;
  std::unordered_map<std::string, std::vector<std::uint32_t>> byKey;
  for (std::uint32_t row = 0; row < library.Count(); ++row) {
    std::string key = PictureMatchKey(Cp1251ToUtf8(EntryNameBytes(library.Games[row].Entry())));
    if (!key.empty()) byKey[std::move(key)].push_back(row);
  }
  std::vector<std::vector<std::uint32_t>> named;
  for (auto& [key, rows] : byKey) {
    if (rows.size() > 1) named.push_back(std::move(rows));
  }
  std::sort(named.begin(), named.end());
  for (std::vector<std::uint32_t>& rows : named) {
    groups.push_back({DuplicateGroup::SameName, std::move(rows)});
  }

  // Pictures are read one at a time and only their hashes kept; games whose
  // hashes meet are compared byte for byte.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash;
  PictureBlock plain;
  for (std::uint32_t row = 0; row < library.Count(); ++row) {
    if (!library.Games[row].ReadPicture(plain).Ok() || IsBlankPicture(plain)) continue;
    byHash[PictureHash(plain)].push_back(row);
  }
  std::vector<std::vector<std::uint32_t>> pictured;
  PictureBlock other;
  for (auto& [hash, rows] : byHash) {
    if (rows.size() < 2) continue;
    // Within one hash, games whose bytes are the same.
    std::vector<bool> placed(rows.size(), false);
    for (std::size_t a = 0; a < rows.size(); ++a) {
      if (placed[a]) continue;
      std::vector<std::uint32_t> same{rows[a]};
      library.Games[rows[a]].ReadPicture(plain);
      for (std::size_t b = a + 1; b < rows.size(); ++b) {
        if (placed[b]) continue;
        library.Games[rows[b]].ReadPicture(other);
        if (std::memcmp(plain.data() + kPictureSignatureOffset,
                        other.data() + kPictureSignatureOffset,
                        kPictureDataLength - kPictureSignatureOffset) == 0) {
          same.push_back(rows[b]);
          placed[b] = true;
        }
      }
      if (same.size() > 1) pictured.push_back(std::move(same));
    }
  }
  std::sort(pictured.begin(), pictured.end());
  for (std::vector<std::uint32_t>& rows : pictured) {
    groups.push_back({DuplicateGroup::SamePicture, std::move(rows)});
  }
  return groups;
}

}  // namespace tessellon
