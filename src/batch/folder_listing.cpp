// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "container/codepage.h"

namespace tessellon {
namespace {

// Reads a folder into two parallel arrays, names and types, and sorts both through one list of
// indices so that a position means the same entry in each. The type comes from the directory entry
// where that settles it, otherwise from a stat made relative to the open folder. An error while
// reading discards the names gathered so far and makes the outcome FolderUnreadable. The name
// order, the text for a type and the UTF-16 reading of a name stand on their own.
EntryType FromMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::File;
  if (S_ISDIR(mode)) return EntryType::Folder;
  if (S_ISFIFO(mode)) return EntryType::Fifo;
  if (S_ISSOCK(mode)) return EntryType::Socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryType::Device;
  return EntryType::Unknown;
}

// The listing's own type where it is final; links and file systems that do
// not tell (FUSE, some network ones) are asked with stat, which follows links.
EntryType TypeOfEntry(int folder, const dirent* entry) {
  switch (entry->d_type) {
    case DT_REG:
      return EntryType::File;
    case DT_DIR:
      return EntryType::Folder;
    case DT_FIFO:
      return EntryType::Fifo;
    case DT_SOCK:
      return EntryType::Socket;
    case DT_CHR:
    case DT_BLK:
      return EntryType::Device;
    // DT_LNK and DT_UNKNOWN end up here: neither tells what an open would reach.
    default:
      break;
  }
  struct stat info {};
  if (::fstatat(folder, entry->d_name, &info, 0) == 0) return FromMode(info.st_mode);
  // ENOENT means that the link's target is missing or that the entry itself went after readdir
  // named it. The second stat does not follow links, so it succeeds just for an entry still there;
  // a vanished one ends as Unknown.
  if (errno == ENOENT && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode)) {
    return EntryType::BrokenLink;
  }
  return EntryType::Unknown;
}

}  // namespace

bool FolderEntryLess(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII whether or not the platform's char is
    // signed.
    const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
    if (x != y) return x < y;
  }
  // One name is the start of the other, case aside: "Ab" goes before "abc".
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
      // readdir returns null both at the end and on an error, and errno alone tells them apart. It
      // is cleared before each call because the stat in TypeOfEntry may have left a value in it.
      errno = 0;
      const dirent* entry = readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) throw std::system_error(errno, std::generic_category());
        break;
      }
      const std::string_view name = entry->d_name;
      if (name.empty() || name == "." || name == "..") continue;
      // Copied at once: the next readdir may overwrite the entry.
      listing.names.emplace_back(name);
      listing.types.push_back(TypeOfEntry(::dirfd(dir.get()), entry));
    }
    // Sorted as pairs, so that every name keeps its type.
    std::vector<std::size_t> order(listing.names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The names must stay in place while the indices are sorted, as the comparison reads them. For
    // "b", "A" the order becomes 1, 0.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return FolderEntryLess(listing.names[a], listing.names[b]);
    });
    std::vector<std::string> names;
    std::vector<EntryType> types;
    names.reserve(order.size());
    types.reserve(order.size());
    for (const std::size_t i : order) {
      // Each index occurs once in `order`, so no name is moved from twice.
      names.push_back(std::move(listing.names[i]));
      types.push_back(listing.types[i]);
    }
    listing.names = std::move(names);
    listing.types = std::move(types);
  });
  // A listing that broke off is no listing: the folder counts as unreadable.
  if (!listing.outcome.Ok()) {
    listing.outcome.kind = BatchOutcome::FolderUnreadable;
    listing.names.clear();
  }
  return listing;
}

const char* EntryTypeText(EntryType type) {
  switch (type) {
    case EntryType::File:
      return "a file";
    case EntryType::Folder:
      return "a folder";
    case EntryType::Fifo:
      return "a FIFO";
    case EntryType::Socket:
      return "a socket";
    case EntryType::Device:
      return "a device";
    case EntryType::BrokenLink:
      return "a link to nothing";
    case EntryType::Unknown:
      break;
  }
  return "of a type the system would not tell";
}

std::u16string EntryNameText(std::string_view entryName) {
  // The byte 0xC0 alone is not valid UTF-8, so it is read as Windows-1251 and gives U+0410.
  return IsValidUtf8(entryName) ? Utf8ToUtf16(entryName) : Cp1251ToUtf16(entryName);
}

}  // namespace tessellon
