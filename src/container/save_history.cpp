// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/save_history.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "container/file_names.h"
#include "container/input_file.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 1 << 20;
// Beside a list's copies: the list's full path, one line.
constexpr const char* kSourceFileName = "list-path.txt";

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return path;
  // The folder without links, so that two names of one list share a history.
  const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
  return (error ? absolute : folder / absolute.filename()).string();
}

// The folder of one list's copies: its file name, for a person looking, and
// a hash of its full path, so that the MDB.DAT of two cards stay apart.
std::string ListFolder(const std::string& root, const std::string& listPath) {
  const std::string absolute = AbsolutePath(listPath);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : absolute) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string name(FileNameOf(absolute));
  // Whatever the list is named, the folder is one plain name.
  for (char& c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  return root + "/" + name + "-" + hex;
}

// The number a copy's name starts with; 0 for a name that is no copy.
std::uint64_t CopyNumber(const std::string& name) {
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".dat") != 0) return 0;
  std::uint64_t number = 0;
  std::size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 12; ++i) {
    number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
  }
  return i > 0 && i < name.size() && name[i] == ' ' ? number : 0;
}

struct Copy {
  std::uint64_t number = 0;
  HistoryEntry entry;
};

// The copies in a list's folder, newest (highest number) first.
std::vector<Copy> CopiesIn(const std::string& folder) {
  std::vector<Copy> copies;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::uint64_t number = CopyNumber(name);
    struct stat info {};
    if (number == 0 || ::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    copies.push_back({number,
                      {it->path().string(), static_cast<std::int64_t>(info.st_mtime),
                       static_cast<std::uint64_t>(info.st_size)}});
  }
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.number > b.number; });
  return copies;
}

// "000012 2027-01-04 20.26.07.dat": the number orders the copies, the local
// time tells a person which is which.
std::string CopyName(std::uint64_t number) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  char name[64];
  std::snprintf(name, sizeof name, "%06llu %s.dat", static_cast<unsigned long long>(number), stamp);
  return name;
}

SafeWriteResult CreateFailure(const std::string& what, const std::string& reason) {
  return {SafeWriteResult::CreateFailure, "Cannot keep a copy in " + what + ": " + reason, {}};
}

// Writes `text` as the whole of the file at path, the safe way.
SafeWriteResult WriteText(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, [&text](const ByteSink& sink) {
    return sink(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size()));
  });
}

}  // namespace

std::string DefaultHistoryFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/tessellon/history";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/share/tessellon/history";
  return {};
}

std::vector<HistoryEntry> ListHistory(const std::string& root, const std::string& listPath) {
  std::vector<HistoryEntry> entries;
  if (root.empty()) return entries;
  for (Copy& copy : CopiesIn(ListFolder(root, listPath))) entries.push_back(std::move(copy.entry));
  return entries;
}

SafeWriteResult KeepInHistory(const std::string& root, const std::string& listPath,
                              const HistoryBounds& bounds) {
  if (root.empty()) return {};
  const InputFile source(listPath);
  if (!source.Ok()) return {};  // nothing there (or nothing readable) to keep
  if (source.Size() > bounds.bytes) return {};
  const std::string folder = ListFolder(root, listPath);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return CreateFailure(folder, error.message());
  // Made once: the list's own path, so that a copy opened later knows its list.
  const std::string sourceFile = folder + "/" + kSourceFileName;
  if (!fs::exists(sourceFile, error)) {
    const SafeWriteResult written = WriteText(sourceFile, AbsolutePath(listPath) + "\n");
    if (!written.Ok()) return CreateFailure(folder, written.reason);
  }

  std::vector<Copy> copies = CopiesIn(folder);
  const std::uint64_t number = copies.empty() ? 1 : copies.front().number + 1;
  const std::string target = folder + "/" + CopyName(number);
  int readError = 0;
  SafeWriteOptions options;
  options.followLinks = false;
  options.newFileMode = 0600;  // the user's own lists, for the user alone
  const SafeWriteResult copied = WriteFileAtomically(
      target,
      [&source, &readError](const ByteSink& sink) {
        std::vector<std::uint8_t> chunk(kCopyChunk);
        for (std::uint64_t offset = 0;;) {
          const long long got = source.ReadAt(chunk.data(), chunk.size(), offset);
          if (got < 0) {
            readError = errno;
            return false;
          }
          if (got == 0) return true;
          if (!sink(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(got)))) {
            return false;
          }
          offset += static_cast<std::uint64_t>(got);
        }
      },
      options);
  if (!copied.Ok()) {
    return CreateFailure(folder, readError != 0 ? std::strerror(readError) : copied.reason);
  }

  // From the newest on: the one just made always stays, and once one copy
  // is over the bounds every older one is too.
  std::uint64_t total = source.Size();
  std::size_t kept = 1;
  bool full = false;
  for (const Copy& copy : copies) {
    full = full || kept >= bounds.copies || total + copy.entry.size > bounds.bytes;
    if (full) {
      fs::remove(copy.entry.path, error);
    } else {
      ++kept;
      total += copy.entry.size;
    }
  }
  return {};
}

std::string HistoryListPath(const std::string& copyPath) {
  const fs::path folder = fs::path(copyPath).parent_path();
  const FileBytesOutcome read = ReadWholeFile((folder / kSourceFileName).string(), 1 << 16);
  if (!read.Ok()) return {};
  std::string path(read.bytes.begin(), read.bytes.end());
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

}  // namespace tessellon
