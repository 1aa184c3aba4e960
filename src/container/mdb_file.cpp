// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/mdb_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "container/byte_order.h"
#include "container/input_file.h"
#include "container/safe_write.h"
#include "container/scramble.h"

namespace tessellon {
namespace {

constexpr std::uint32_t kEntryChecksumEnd = 60;
constexpr std::size_t kHeaderSignatureEnd = 24;
// The header bytes every list holds unchanged.
constexpr std::size_t kHeaderFixedBegin = 4;
constexpr std::size_t kHeaderFixedEnd = 36;
// Picture blocks read per call into a scratch buffer small enough to stay in
// cache while they are unscrambled into their records.
constexpr std::size_t kBlocksPerRead = 16;
// Scrambled picture blocks staged per sink call: 32 blocks, 512 KiB.
constexpr std::size_t kBlocksPerWrite = 32;
// Bytes copied per read when the original is kept.
constexpr std::size_t kCopyChunk = 1 << 20;

// The stored bytes in memory: pieces are read in place.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const { return bytes_.size(); }
  // Points `data` at up to `size` bytes from `offset`; returns how many are
  // there, or -1 on an error.
  long long Fetch(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>&,
                  const std::uint8_t*& data) const {
    if (offset >= bytes_.size()) return 0;
    data = bytes_.data() + offset;
    return static_cast<long long>(std::min<std::uint64_t>(size, bytes_.size() - offset));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The stored bytes in a file: pieces are read into a scratch buffer.
class FileSource {
 public:
  explicit FileSource(const InputFile& file) : file_(file) {}
  std::uint64_t Size() const { return file_.Size(); }
  long long Fetch(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& scratch,
                  const std::uint8_t*& data) const {
    if (scratch.size() < size) scratch.resize(size);
    data = scratch.data();
    return file_.ReadAt(scratch.data(), size, offset);
  }

 private:
  const InputFile& file_;
};

MdbReadOutcome Invalid(std::string reason) { return {MdbReadInvalid, std::move(reason), {}}; }
MdbReadOutcome Unreadable(int error) { return {MdbReadError, std::strerror(error), {}}; }

template <typename Source>
MdbReadOutcome ParseInto(const Source& source, std::vector<Game>& games) {
  std::vector<std::uint8_t> scratch;
  const std::uint8_t* data = nullptr;

  std::array<std::uint8_t, kHeaderSize> header{};
  const long long got = source.Fetch(0, kHeaderSize, scratch, data);
  if (got < 0) return Unreadable(errno);
  if (static_cast<std::size_t>(got) < kHeaderSize) {
    return Invalid("The file is shorter than a header (256 bytes)");
  }
  std::copy_n(data, kHeaderSize, header.begin());
  UnscrambleBlock(header, kHeaderSize);

  // Bytes 4-35 are the same in every list (the console's signature and the
  // sizes of the header, the picture and its block). Without them the file
  // is something else, and saving over it would destroy it.
  if (!std::equal(kMdbHeaderTemplate.begin() + kHeaderFixedBegin,
                  kMdbHeaderTemplate.begin() + kHeaderFixedEnd,
                  header.begin() + kHeaderFixedBegin)) {
    return Invalid("The header lacks the signature and sizes every game list starts with");
  }
  const std::uint64_t count = ReadLe16(header.data() + kHeaderCountOffset);
  const std::uint64_t pictures = ReadLe32(header.data() + kHeaderPictureOffsetOffset);
  // Every size is checked against the file before a record is allocated.
  const std::uint64_t size = source.Size();
  if (size < pictures + kPictureBlockSize * count || size < kHeaderSize + kEntrySize * count) {
    return Invalid("The file is too short for the " + std::to_string(count) +
                   " games its header lists");
  }
  // Bytes after the last picture block (or after the end-of-list entry) belong
  // to no game: a save would drop them.
  const std::uint64_t listEnd =
      std::max(pictures + kPictureBlockSize * count, kHeaderSize + kEntrySize * (count + 1));
  if (size > listEnd) {
    return Invalid("The file has " + std::to_string(size - listEnd) +
                   " bytes after the end of the list its header describes");
  }

  // Every byte of every record is overwritten below, so records kept from an
  // earlier read need no clearing; a failed read empties the list anyway.
  games.resize(count);

  // The entries lie contiguously after the header: one piece, then spread.
  const long long entryBytes = source.Fetch(kHeaderSize, kEntrySize * count, scratch, data);
  if (entryBytes < 0) return Unreadable(errno);
  if (static_cast<std::uint64_t>(entryBytes) < kEntrySize * count) {
    return Invalid("The file ends inside the game entries");
  }
  for (std::size_t i = 0; i < count; ++i) {
    UnscrambleCopy(std::span<const std::uint8_t>(data + kEntrySize * i, kEntrySize),
                   games[i].Entry());
  }

  std::size_t bad = 0;
  for (std::size_t first = 0; first < count; first += kBlocksPerRead) {
    const std::size_t batch = std::min<std::size_t>(kBlocksPerRead, count - first);
    const long long got = source.Fetch(pictures + first * kPictureBlockSize,
                                       batch * kPictureBlockSize, scratch, data);
    if (got < 0) return Unreadable(errno);
    if (static_cast<std::size_t>(got) < batch * kPictureBlockSize) {
      return Invalid("The file ends inside the picture blocks");
    }
    for (std::size_t k = 0; k < batch; ++k) {
      const auto picture = games[first + k].Picture();
      UnscrambleCopy(std::span<const std::uint8_t>(data + k * kPictureBlockSize, kPictureBlockSize),
                     picture);
      if (!std::equal(kPictureSignature.begin(), kPictureSignature.end(),
                      picture.begin() + kPictureSignatureOffset)) {
        ++bad;  // keep going: every block is read even after a bad one
      }
    }
  }
  if (bad != 0) {
    return Invalid(std::to_string(bad) + " of " + std::to_string(count) +
                   " picture blocks lack the picture signature");
  }
  return {MdbReadOk, {}, {}};
}

// Runs a parse so that no exception leaves it and a failure leaves no games.
template <typename Parse>
MdbReadOutcome Guarded(GameLibrary& library, Parse parse) {
  MdbReadOutcome outcome;
  try {
    outcome = parse();
  } catch (const std::bad_alloc&) {
    outcome = Unreadable(ENOMEM);
  } catch (const std::length_error&) {
    outcome = Unreadable(ENOMEM);
  }
  if (!outcome.Ok()) {
    library.Games.clear();
    library.Games.shrink_to_fit();
  }
  return outcome;
}

bool StoredChecksumMatches(const std::uint8_t* stored, std::size_t length,
                           std::uint32_t checksumEnd) {
  std::vector<std::uint8_t> plain(length);
  UnscrambleCopy(std::span<const std::uint8_t>(stored, length), plain);
  return BlockChecksum(plain, 4, checksumEnd) == ReadLe32(stored);
}

bool IsMdbDatName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return name == "MDB.DAT";
}

// Copies the file at path to its kept original unless one is there.
SafeWriteResult KeepOriginal(const std::string& path) {
  const std::string original = OriginalCopyPath(path);
  const auto refused = [&original](const std::string& reason) {
    return SafeWriteResult{SafeWriteResult::CreateFailure,
                           "Cannot keep the original as " + original + ": " + reason};
  };
  struct stat info {};
  if (lstat(original.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) return {};  // kept by an earlier save
    return refused("it exists and is not a regular file");
  }
  if (errno != ENOENT) return refused(std::strerror(errno));
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};  // nothing to keep

  const InputFile source(path);
  if (!source.Ok()) return refused(source.Reason());
  int readError = 0;
  const auto copy = [&source, &readError](const ByteSink& sink) {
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
  };
  SafeWriteOptions options;
  options.followLinks = false;  // a link appearing there is replaced, never written through
  options.newFileMode = static_cast<int>(source.Mode());
  SafeWriteResult result = WriteFileAtomically(original, copy, options);
  if (result.Ok()) return result;
  return refused(readError != 0 ? std::strerror(readError) : result.reason);
}

}  // namespace

MdbReadOutcome ParseMdb(std::span<const std::uint8_t> bytes, GameLibrary& library) {
  return Guarded(library, [&] { return ParseInto(MemorySource(bytes), library.Games); });
}

MdbReadOutcome ReadMdbFile(const std::string& path, GameLibrary& library) {
  return Guarded(library, [&] {
    const InputFile file(path);
    if (!file.Ok()) return MdbReadOutcome{MdbReadError, file.Reason(), {}};
    MdbReadOutcome outcome = ParseInto(FileSource(file), library.Games);
    outcome.identity = IdentifyDescriptor(file.Descriptor());
    return outcome;
  });
}

std::array<std::uint8_t, kHeaderSize> BuildMdbHeader(std::uint32_t count) {
  std::array<std::uint8_t, kHeaderSize> header{};
  std::copy(kMdbHeaderTemplate.begin(), kMdbHeaderTemplate.end(), header.begin());
  WriteLe32(header.data() + kHeaderCountOffset, count);
  WriteLe32(header.data() + kHeaderPictureOffsetOffset,
            static_cast<std::uint32_t>(kHeaderSize + kEntrySize * (count + 1ull)));
  return header;
}

bool SerializeMdb(const GameLibrary& library,
                  const std::function<bool(std::span<const std::uint8_t>)>& sink) {
  const std::uint32_t count = library.Count();
  auto header = BuildMdbHeader(count);
  ScrambleBlock(header, 4, 4, kHeaderSize, kHeaderSize);
  if (!sink(header)) return false;

  // Each block is scrambled into a small scratch buffer just before it is
  // handed on; the library itself is never copied or changed.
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
}

std::vector<std::uint8_t> SerializeMdb(const GameLibrary& library) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(MdbFileSize(library.Games.size()));
  SerializeMdb(library, [&bytes](std::span<const std::uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return true;
  });
  return bytes;
}

std::optional<MdbHeaderInfo> InspectMdbHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  std::array<std::uint8_t, kHeaderSize> header{};
  std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  MdbHeaderInfo info;
  info.checksumMatches = StoredChecksumMatches(bytes.data(), kHeaderSize, kHeaderSize);
  UnscrambleBlock(header, kHeaderSize);
  info.signatureMatches =
      std::equal(kMdbHeaderTemplate.begin() + 4, kMdbHeaderTemplate.begin() + kHeaderSignatureEnd,
                 header.begin() + 4);
  info.headerLength = ReadLe32(header.data() + 24);
  info.pictureWidth = ReadLe16(header.data() + 28);
  info.pictureHeight = ReadLe16(header.data() + 30);
  info.pictureBlockLength = ReadLe32(header.data() + 32);
  info.countField = ReadLe32(header.data() + kHeaderCountOffset);
  info.gameCount = ReadLe16(header.data() + kHeaderCountOffset);
  info.firstPictureOffset = ReadLe32(header.data() + kHeaderPictureOffsetOffset);
  info.usualPictureOffset =
      info.firstPictureOffset == kHeaderSize + kEntrySize * (info.gameCount + 1ull);
  return info;
}

std::vector<MdbBlockCheck> CheckMdbChecksums(std::span<const std::uint8_t> bytes) {
  std::vector<MdbBlockCheck> checks;
  const std::optional<MdbHeaderInfo> header = InspectMdbHeader(bytes);
  if (!header) return checks;
  for (std::uint64_t i = 0; i < header->gameCount; ++i) {
    const std::uint64_t entry = kHeaderSize + kEntrySize * i;
    const std::uint64_t picture = header->firstPictureOffset + kPictureBlockSize * i;
    if (entry + kEntrySize > bytes.size() || picture + kPictureBlockSize > bytes.size()) break;
    checks.push_back(
        {StoredChecksumMatches(bytes.data() + entry, kEntrySize, kEntryChecksumEnd),
         StoredChecksumMatches(bytes.data() + picture, kPictureBlockSize, kPictureBlockSize)});
  }
  return checks;
}

std::string OriginalCopyPath(const std::string& path) { return path + ".orig"; }

MdbWriteOutcome WriteMdbFile(const GameLibrary& library, const std::string& path,
                             const MdbSaveOptions& saveOptions) {
  if (library.Games.size() > kMaxGamesInFile) {
    return {MdbWriteOutcome::TooManyGames, "A list can hold at most 65535 games; this one has " +
                                               std::to_string(library.Games.size()) + "."};
  }
  SafeWriteOptions options;
  if (saveOptions.keepOriginal && IsMdbDatName(path)) {
    options.prepare = [&path] { return KeepOriginal(path); };
  }
  const SafeWriteResult result = WriteFileAtomically(
      path, [&library](const ByteSink& sink) { return SerializeMdb(library, sink); }, options);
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
