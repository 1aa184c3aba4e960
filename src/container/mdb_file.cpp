#include "container/mdb_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <vector>

#include "container/safe_write.h"
#include "container/scramble.h"

namespace tessellon {
namespace {

constexpr std::uint32_t kEntryChecksumEnd = 60;
// Picture blocks read per call into a scratch buffer small enough to stay in
// cache while they are unscrambled into their records.
constexpr std::size_t kBlocksPerRead = 16;
// Scrambled picture blocks staged per write call: 32 blocks, 512 KiB.
constexpr std::size_t kBlocksPerWrite = 32;

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteLe32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

class FileHandle {
 public:
  explicit FileHandle(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FileHandle() {
    if (fd_ >= 0) close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes at `offset`; returns how many came, or -1 on an error.
ssize_t ReadFully(int fd, std::uint8_t* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

MdbReadResult ReadInto(int fd, std::vector<Game>& games) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return MdbReadError;

  std::array<std::uint8_t, kHeaderSize> header{};
  const ssize_t got = ReadFully(fd, header.data(), header.size(), 0);
  if (got < 0) return MdbReadError;
  if (static_cast<std::size_t>(got) < kHeaderSize) return MdbReadInvalid;
  UnscrambleBlock(header, kHeaderSize);

  const std::uint64_t count = static_cast<std::uint64_t>(header[kHeaderCountOffset]) |
                              (static_cast<std::uint64_t>(header[kHeaderCountOffset + 1]) << 8);
  const std::uint64_t pictures = ReadLe32(header.data() + kHeaderPictureOffsetOffset);
  // Every size is checked against the file before a record is allocated.
  const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  if (fileSize < pictures + kPictureBlockSize * count) return MdbReadInvalid;
  if (fileSize < kHeaderSize + kEntrySize * count) return MdbReadInvalid;

  // Every byte of every record is overwritten below, so records kept from an
  // earlier read need no clearing; a failed read empties the list anyway.
  games.resize(count);

  // The entries lie contiguously after the header: one read, then spread.
  std::vector<std::uint8_t> entries(kEntrySize * count);
  const ssize_t entryBytes = ReadFully(fd, entries.data(), entries.size(), kHeaderSize);
  if (entryBytes < 0) return MdbReadError;
  if (static_cast<std::size_t>(entryBytes) < entries.size()) return MdbReadInvalid;
  for (std::size_t i = 0; i < count; ++i) {
    std::copy_n(entries.data() + kEntrySize * i, kEntrySize, games[i].bytes.data());
    UnscrambleBlock(games[i].Entry(), kEntrySize);
  }

  std::size_t bad = 0;
  std::vector<std::uint8_t> scratch(kBlocksPerRead * kPictureBlockSize);
  for (std::size_t first = 0; first < count; first += kBlocksPerRead) {
    const std::size_t batch = std::min<std::size_t>(kBlocksPerRead, count - first);
    const ssize_t got = ReadFully(fd, scratch.data(), batch * kPictureBlockSize,
                                  static_cast<off_t>(pictures + first * kPictureBlockSize));
    if (got < 0) return MdbReadError;
    if (static_cast<std::size_t>(got) < batch * kPictureBlockSize) return MdbReadInvalid;
    for (std::size_t k = 0; k < batch; ++k) {
      const auto picture = games[first + k].Picture();
      UnscrambleCopy(std::span<const std::uint8_t>(scratch.data() + k * kPictureBlockSize,
                                                   kPictureBlockSize),
                     picture);
      if (!std::equal(kPictureSignature.begin(), kPictureSignature.end(),
                      picture.begin() + kPictureSignatureOffset)) {
        ++bad;  // keep going: every block is read even after a bad one
      }
    }
  }
  return bad == 0 ? MdbReadOk : MdbReadInvalid;
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> BuildMdbHeader(std::uint32_t count) {
  std::array<std::uint8_t, kHeaderSize> header{};
  std::copy(kMdbHeaderTemplate.begin(), kMdbHeaderTemplate.end(), header.begin());
  WriteLe32(header.data() + kHeaderCountOffset, count);
  WriteLe32(header.data() + kHeaderPictureOffsetOffset,
            static_cast<std::uint32_t>(kHeaderSize + kEntrySize * (count + 1ull)));
  return header;
}

MdbReadResult ReadMdbFile(GameLibrary& library) {
  MdbReadResult result = MdbReadError;
  try {
    FileHandle file(library.FilePath);
    if (file.fd() < 0) {
      library.Games.clear();
      return MdbReadError;
    }
    result = ReadInto(file.fd(), library.Games);
  } catch (const std::bad_alloc&) {
    result = MdbReadError;
  } catch (const std::length_error&) {
    result = MdbReadError;
  }
  if (result != MdbReadOk) {
    library.Games.clear();
    library.Games.shrink_to_fit();
  }
  return result;
}

MdbWriteOutcome WriteMdbFile(const GameLibrary& library, const std::string& path) {
  if (library.Games.size() > kMaxGamesInFile) {
    return {MdbWriteOutcome::TooManyGames,
            "A list can hold at most 65535 games; this one has " +
                std::to_string(library.Games.size()) + "."};
  }
  const std::uint32_t count = library.Count();

  const auto produce = [&library, count](const ByteSink& sink) {
    auto header = BuildMdbHeader(count);
    ScrambleBlock(header, 4, 4, kHeaderSize, kHeaderSize);
    if (!sink(header)) return false;

    // Each block is scrambled into a small scratch buffer just before it is
    // written; the library itself is never copied or changed.
    std::vector<std::uint8_t> scratch(kBlocksPerWrite * kPictureBlockSize);
    const std::size_t entriesPerWrite = scratch.size() / kEntrySize;
    for (std::size_t first = 0; first < count; first += entriesPerWrite) {
      const std::size_t batch = std::min<std::size_t>(entriesPerWrite, count - first);
      for (std::size_t k = 0; k < batch; ++k) {
        std::uint8_t* entry = scratch.data() + kEntrySize * k;
        std::copy_n(library.Games[first + k].bytes.data(), kEntrySize, entry);
        ScrambleBlock(std::span<std::uint8_t>(entry, kEntrySize), 4, 4, kEntryChecksumEnd,
                      kEntrySize);
      }
      if (!sink(std::span<const std::uint8_t>(scratch.data(), batch * kEntrySize))) return false;
    }
    const std::array<std::uint8_t, kEntrySize> endOfList{};
    if (!sink(endOfList)) return false;

    for (std::size_t first = 0; first < count; first += kBlocksPerWrite) {
      const std::size_t batch = std::min<std::size_t>(kBlocksPerWrite, count - first);
      for (std::size_t k = 0; k < batch; ++k) {
        std::uint8_t* block = scratch.data() + kPictureBlockSize * k;
        const auto picture = library.Games[first + k].Picture();
        std::copy(picture.begin(), picture.end(), block);
        ScrambleBlock(std::span<std::uint8_t>(block, kPictureBlockSize), 4, 4, kPictureBlockSize,
                      kPictureBlockSize);
      }
      if (!sink(std::span<const std::uint8_t>(scratch.data(), batch * kPictureBlockSize))) {
        return false;
      }
    }
    return true;
  };

  const SafeWriteResult result = WriteFileAtomically(path, produce);
  switch (result.kind) {
    case SafeWriteResult::Written:
      return {MdbWriteOutcome::Written, {}};
    case SafeWriteResult::CreateFailure:
      return {MdbWriteOutcome::CreateFailure, result.reason};
    case SafeWriteResult::WriteFailure:
      break;
  }
  return {MdbWriteOutcome::WriteFailure, result.reason};
}

}  // namespace tessellon
