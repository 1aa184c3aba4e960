// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/output_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>

#include "container/mdb_file.h"
#include "picture_io/picture_header.h"

namespace tessellon {

// Sorts what a path holds into a kind, by its file status and then its first 4 KiB, and decides
// from that whether an output may take the path. OutputRefusal gets the present kind from
// FileKindAt, lets the write through for Missing or for the kind being written, and otherwise
// builds its reason from FileKindText. Nothing is kept between calls.
FileKind FileKindAt(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  if (S_ISDIR(info.st_mode)) return FileKind::Folder;
  // Settled before the open, since opening a FIFO for reading can block until a writer appears.
  if (!S_ISREG(info.st_mode)) return FileKind::Other;
  if (info.st_size == 0) return FileKind::Missing;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  // A file that cannot be read cannot be judged: it is kept.
  if (fd < 0) return FileKind::Other;
  std::array<std::uint8_t, 4096> head{};
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the buffer is full or
  // read gives no more.
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Only the bytes read are judged: the zeros left in the rest of the buffer would make a short
  // text file look binary.
  const std::span<const std::uint8_t> bytes(head.data(), got);
  if (const std::optional<MdbHeaderInfo> header = InspectMdbHeader(bytes);
      header && (header->checksumMatches || header->signatureMatches)) {
    return FileKind::List;
  }
  if (PictureFormatFromContent(bytes)) return FileKind::Picture;
  if (std::find(bytes.begin(), bytes.end(), 0) == bytes.end()) return FileKind::Text;
  return FileKind::Other;
}

const char* FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::Missing:
      return "nothing";
    case FileKind::List:
      return "a game list";
    case FileKind::Picture:
      return "a picture";
    case FileKind::Text:
      return "a text file";
    case FileKind::Folder:
      return "a folder";
    case FileKind::Other:
      break;
  }
  return "a file of another kind";
}

std::optional<std::string> OutputRefusal(const std::string& path, FileKind writes) {
  const FileKind there = FileKindAt(path);
  if (there == FileKind::Missing || there == writes) return std::nullopt;
  return std::string("it is ") + FileKindText(there) + ", and " + FileKindText(writes) +
         " would replace it";
}

}  // namespace tessellon
