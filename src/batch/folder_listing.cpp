// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/folder_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "container/codepage.h"

namespace tessellon {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool FolderEntryLess(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal but for case: plain bytes decide (string_view compares as unsigned char).
  return a < b;
}

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (dir == nullptr) {
    listing.outcome = {BatchOutcome::FolderUnreadable, std::strerror(errno)};
    return listing;
  }
  listing.outcome = StopOnError([&] {
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) throw std::system_error(errno, std::generic_category());
        break;
      }
      const std::string_view name = entry->d_name;
      if (name.empty() || name == "." || name == "..") continue;
      listing.names.emplace_back(name);
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return FolderEntryLess(a, b); });
  });
  // A listing that broke off is no listing: the folder counts as unreadable.
  if (!listing.outcome.Ok()) {
    listing.outcome.kind = BatchOutcome::FolderUnreadable;
    listing.names.clear();
  }
  return listing;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

std::u16string EntryNameText(std::string_view entryName) {
  return IsValidUtf8(entryName) ? Utf8ToUtf16(entryName) : Cp1251ToUtf16(entryName);
}

}  // namespace tessellon
