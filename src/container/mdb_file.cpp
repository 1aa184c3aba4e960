// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/mdb_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "container/byte_order.h"
#include "container/file_names.h"
#include "container/input_file.h"
#include "container/safe_write.h"
#include "container/save_history.h"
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
                  const std::uint8_t*& data, std::uint8_t* into = nullptr) const {
    if (offset >= bytes_.size()) return 0;
    if (into != nullptr) {
      const std::size_t got =
          static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
      std::copy_n(bytes_.data() + offset, got, into);
      data = into;
      return static_cast<long long>(got);
    }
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
                  const std::uint8_t*& data, std::uint8_t* into = nullptr) const {
    if (into == nullptr) {
      if (scratch.size() < size) scratch.resize(size);
      into = scratch.data();
    }
    data = into;
    return file_.ReadAt(into, size, offset);
  }

 private:
  const InputFile& file_;
};

// The first bytes of a file the host holds, standing for the whole of it:
// the size is the file's, the bytes past the prefix are not there.
class PrefixSource {
 public:
  PrefixSource(std::span<const std::uint8_t> prefix, std::uint64_t size)
      : prefix_(prefix), size_(size) {}
  std::uint64_t Size() const { return size_; }
  long long Fetch(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& scratch,
                  const std::uint8_t*& data) const {
    return MemorySource(prefix_).Fetch(offset, size, scratch, data);
  }

 private:
  std::span<const std::uint8_t> prefix_;
  std::uint64_t size_;
};

MdbReadOutcome Invalid(std::string reason, CodedReason coded) {
  return {MdbReadInvalid, std::move(reason), {}, coded};
}
MdbReadOutcome Unreadable(int error) {
  return {MdbReadError, SystemErrorText(error), {}, CodedReason::OfSystem(error)};
}

bool HasPictureSignature(const std::uint8_t* stored) {
  for (std::size_t j = 0; j < kPictureSignature.size(); ++j) {
    const std::size_t at = kPictureSignatureOffset + j;
    if ((stored[at] ^ stored[at & 1]) != kPictureSignature[j]) return false;
  }
  return true;
}

// What is known of a stored block from the pass at open.
using BlockFacts = StoredBlockFacts;

BlockFacts FactsOf(const std::uint8_t* stored) {
  return {ReadLe32(stored),
          StoredBlockChecksum(ConstPictureBytes(stored, kPictureBlockSize), 4, kPictureBlockSize)};
}

// What changes whenever anything writes to an open file.
struct FileStatus {
  std::uint64_t size = 0;
  std::int64_t modified[2] = {};
  std::int64_t changed[2] = {};

  bool operator==(const FileStatus&) const = default;
};

std::optional<FileStatus> StatusOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileStatus{static_cast<std::uint64_t>(info.st_size),
                    {info.st_mtim.tv_sec, info.st_mtim.tv_nsec},
                    {info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

FileStatus StatusOf(const FileIdentity& identity) {
  return {identity.size,
          {identity.modifiedSeconds, identity.modifiedNanoseconds},
          {identity.changedSeconds, identity.changedNanoseconds}};
}

// The picture blocks of a list read from a file. The file is not held open
// between reads, so that the card it is on can be unmounted while the list
// is shown: each read opens it again by its path and refuses a file that is
// not the one read at open (another program replaced it), whose pictures
// belong to other games.
class FileStore final : public PictureStore {
 public:
  FileStore(std::string path, const FileIdentity& opened, std::uint64_t first,
            std::vector<BlockFacts> facts)
      : path_(std::move(path)),
        opened_(opened),
        first_(first),
        facts_(std::move(facts)),
        status_(StatusOf(opened)) {}

  // The file, opened again for as long as a caller holds it (readers at the
  // same time share one descriptor); null with the reason when it cannot be
  // opened or is another file now.
  std::shared_ptr<const InputFile> Open(BlockRead& refused) const {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (std::shared_ptr<const InputFile> held = open_.lock()) return held;
    auto file = std::make_shared<const InputFile>(path_);
    if (!file->Ok()) {
      refused = {BlockRead::Unreadable, "Cannot open " + path_ + " again: " + file->Reason(),
                 file->Coded()};
      return nullptr;
    }
    const std::optional<FileIdentity> now = IdentifyDescriptor(file->Descriptor());
    // Where times cannot be trusted (FUSE), inode numbers may be given anew
    // on each open: the size and then each block's facts tell instead.
    const bool same =
        now && now->device == opened_.device &&
        (now->inode == opened_.inode || (!opened_.timesTrusted && now->size == opened_.size));
    if (!same) {
      refused = {BlockRead::Changed,
                 "Another program replaced " + path_ +
                     " after it was opened: its picture blocks are no longer the ones read then",
                 {}};
      return nullptr;
    }
    open_ = file;
    return file;
  }

  BlockRead ReadStored(std::uint32_t index, PictureBytes stored,
                       bool acceptChanged) const override {
    BlockRead refused;
    const std::shared_ptr<const InputFile> file = Open(refused);
    // A replaced file is never taken from, however like a picture its block looks.
    if (!file) return refused;
    const long long got = file->ReadAt(stored.data(), kPictureBlockSize, Offset(index));
    if (got < 0) return {BlockRead::Unreadable, std::strerror(errno), CodedReason::OfSystem(errno)};
    const bool whole = static_cast<std::size_t>(got) == kPictureBlockSize;
    if (whole && FactsOf(stored.data()) == facts_[index]) return {};
    if (whole && acceptChanged && HasPictureSignature(stored.data())) return {};
    return {BlockRead::Changed,
            "Another program changed " + path_ +
                " after it was opened: a picture block is no longer the one "
                "read then",
            {}};
  }
  bool StoredChecksumRight(std::uint32_t index) const override {
    return facts_[index].ChecksumRight();
  }
  const BlockFacts& Facts(std::uint32_t index) const { return facts_[index]; }

  std::uint64_t Offset(std::uint32_t index) const { return first_ + kPictureBlockSize * index; }
  // The descriptor of `file` (this store's, opened again) while no byte of
  // it can have been written since open, so that its blocks may be copied
  // unread; -1 otherwise. A write moves the change time, which, unlike the
  // modification time, no program can set back.
  int UnchangedDescriptor(const InputFile& file) const {
    if (!opened_.timesTrusted) return -1;
    const std::optional<FileStatus> now = StatusOf(file.Descriptor());
    return now && *now == status_ ? file.Descriptor() : -1;
  }

 private:
  std::string path_;
  FileIdentity opened_;
  std::uint64_t first_;
  std::vector<BlockFacts> facts_;
  FileStatus status_;
  mutable std::mutex mutex_;
  mutable std::weak_ptr<const InputFile> open_;
};

// The stored picture blocks, read once, straight into memory of their own.
struct HeldBlocks {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

// The picture blocks of a list held in memory.
class MemoryStore final : public PictureStore {
 public:
  MemoryStore(HeldBlocks blocks, std::vector<BlockFacts> facts)
      : blocks_(std::move(blocks)), facts_(std::move(facts)) {}

  BlockRead ReadStored(std::uint32_t index, PictureBytes stored, bool) const override {
    std::copy_n(blocks_.bytes.get() + kPictureBlockSize * index, kPictureBlockSize, stored.begin());
    return {};
  }
  bool StoredChecksumRight(std::uint32_t index) const override {
    return facts_[index].ChecksumRight();
  }

 private:
  HeldBlocks blocks_;
  std::vector<BlockFacts> facts_;
};

// What the pass over a file found: where its blocks start and their facts.
struct Parsed {
  std::uint64_t firstPicture = 0;
  std::vector<BlockFacts> facts;
};

// The header and the entries: everything an open refuses before it reaches
// the picture blocks. Sets `count` and `pictures` (where the blocks start).
template <typename Source>
MdbReadOutcome ParseStart(const Source& source, std::vector<Game>& games, std::uint64_t& count,
                          std::uint64_t& pictures) {
  std::vector<std::uint8_t> scratch;
  const std::uint8_t* data = nullptr;

  std::array<std::uint8_t, kHeaderSize> header{};
  const long long got = source.Fetch(0, kHeaderSize, scratch, data);
  if (got < 0) return Unreadable(errno);
  if (static_cast<std::size_t>(got) < kHeaderSize) {
    return Invalid("The file is shorter than a header (256 bytes)",
                   CodedReason::Of(ReasonCode::ListShorterThanHeader));
  }
  std::copy_n(data, kHeaderSize, header.begin());
  UnscrambleBlock(header, kHeaderSize);

  // Bytes 4-35 are the same in every list (the console's signature and the
  // sizes of the header, the picture and its block). Without them the file
  // is something else, and saving over it would destroy it.
  if (!std::equal(kMdbHeaderTemplate.begin() + kHeaderFixedBegin,
                  kMdbHeaderTemplate.begin() + kHeaderFixedEnd,
                  header.begin() + kHeaderFixedBegin)) {
    return Invalid("The header lacks the signature and sizes every game list starts with",
                   CodedReason::Of(ReasonCode::ListWithoutSignature));
  }
  count = ReadLe16(header.data() + kHeaderCountOffset);
  pictures = ReadLe32(header.data() + kHeaderPictureOffsetOffset);
  // Every size is checked against the file before a record is allocated.
  const std::uint64_t size = source.Size();
  if (size < pictures + kPictureBlockSize * count || size < kHeaderSize + kEntrySize * count) {
    return Invalid(
        "The file is too short for the " + std::to_string(count) + " games its header lists",
        CodedReason::Of(ReasonCode::ListShorterThanCount, count));
  }
  // Bytes after the last picture block (or after the end-of-list entry) belong
  // to no game: a save would drop them.
  const std::uint64_t listEnd =
      std::max(pictures + kPictureBlockSize * count, kHeaderSize + kEntrySize * (count + 1));
  if (size > listEnd) {
    return Invalid("The file has " + std::to_string(size - listEnd) +
                       " bytes after the end of the list its header describes",
                   CodedReason::Of(ReasonCode::ListTrailingBytes, size - listEnd));
  }

  games.clear();
  games.resize(count);

  // The entries lie contiguously after the header: one piece, then spread.
  const long long entryBytes = source.Fetch(kHeaderSize, kEntrySize * count, scratch, data);
  if (entryBytes < 0) return Unreadable(errno);
  if (static_cast<std::uint64_t>(entryBytes) < kEntrySize * count) {
    return Invalid("The file ends inside the game entries",
                   CodedReason::Of(ReasonCode::ListEndsInEntries));
  }
  for (std::size_t i = 0; i < count; ++i) {
    UnscrambleCopy(std::span<const std::uint8_t>(data + kEntrySize * i, kEntrySize),
                   games[i].Entry());
  }

  return {MdbReadOk, {}, {}, {}};
}

// With `held`, the stored picture blocks are read into it and kept.
template <typename Source>
MdbReadOutcome ParseInto(const Source& source, std::vector<Game>& games, Parsed& parsed,
                         HeldBlocks* held) {
  std::uint64_t count = 0;
  std::uint64_t pictures = 0;
  MdbReadOutcome start = ParseStart(source, games, count, pictures);
  if (!start.Ok()) return start;
  std::vector<std::uint8_t> scratch;
  const std::uint8_t* data = nullptr;

  // The picture blocks pass through one small buffer: each is checked and
  // left in the file until its game's picture is needed.
  parsed.firstPicture = pictures;
  parsed.facts.resize(count);
  if (held != nullptr) {
    // Left unset: every byte is read over before it is used.
    held->size = kPictureBlockSize * count;
    held->bytes.reset(new std::uint8_t[held->size]);
  }
  std::size_t bad = 0;
  for (std::size_t first = 0; first < count; first += kBlocksPerRead) {
    const std::size_t batch = std::min<std::size_t>(kBlocksPerRead, count - first);
    const long long blockBytes =
        source.Fetch(pictures + first * kPictureBlockSize, batch * kPictureBlockSize, scratch, data,
                     held != nullptr ? held->bytes.get() + first * kPictureBlockSize : nullptr);
    if (blockBytes < 0) return Unreadable(errno);
    if (static_cast<std::size_t>(blockBytes) < batch * kPictureBlockSize) {
      return Invalid("The file ends inside the picture blocks",
                     CodedReason::Of(ReasonCode::ListEndsInPictures));
    }
    for (std::size_t k = 0; k < batch; ++k) {
      const std::uint8_t* stored = data + k * kPictureBlockSize;
      // keep going after a bad one: every block is read
      if (!HasPictureSignature(stored)) ++bad;
      parsed.facts[first + k] = FactsOf(stored);
    }
  }
  return PictureBlocksOutcome(bad, count);
}

// Gives every game its block of `store`.
void KeepPicturesIn(const std::shared_ptr<const PictureStore>& store, std::vector<Game>& games) {
  for (std::size_t i = 0; i < games.size(); ++i) {
    games[i].SetStoredPicture(store, static_cast<std::uint32_t>(i));
  }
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
  return StoredBlockChecksum(std::span<const std::uint8_t>(stored, length), 4, checksumEnd) ==
         ReadLe32(stored);
}

// The checksum check of every game whose entry and picture block the source
// holds completely, reading the blocks through a small buffer.
template <typename Source>
std::vector<MdbBlockCheck> CheckChecksums(const Source& source, const MdbHeaderInfo& header) {
  std::vector<MdbBlockCheck> checks;
  std::vector<std::uint8_t> scratch;
  const std::uint8_t* data = nullptr;
  const std::uint64_t size = source.Size();
  std::uint64_t whole = header.gameCount;
  if (size < kHeaderSize + kEntrySize * whole) whole = (size - kHeaderSize) / kEntrySize;
  if (size < header.firstPictureOffset + kPictureBlockSize * whole) {
    whole = size < header.firstPictureOffset
                ? 0
                : (size - header.firstPictureOffset) / kPictureBlockSize;
  }
  if (whole == 0) return checks;
  checks.resize(whole);
  std::vector<std::uint8_t> entries(kEntrySize * whole);
  const long long got = source.Fetch(kHeaderSize, entries.size(), scratch, data);
  if (got < static_cast<long long>(entries.size())) return {};
  std::copy_n(data, entries.size(), entries.begin());
  for (std::uint64_t i = 0; i < whole; ++i) {
    checks[i].entryChecksumMatches =
        StoredChecksumMatches(entries.data() + kEntrySize * i, kEntrySize, kEntryChecksumEnd);
  }
  for (std::uint64_t first = 0; first < whole; first += kBlocksPerRead) {
    const std::size_t batch =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlocksPerRead, whole - first));
    const long long read = source.Fetch(header.firstPictureOffset + kPictureBlockSize * first,
                                        batch * kPictureBlockSize, scratch, data);
    if (read < static_cast<long long>(batch * kPictureBlockSize)) {
      checks.resize(first);
      break;
    }
    for (std::size_t k = 0; k < batch; ++k) {
      checks[first + k].pictureChecksumMatches =
          StoredChecksumMatches(data + kPictureBlockSize * k, kPictureBlockSize, kPictureBlockSize);
    }
  }
  return checks;
}

bool IsMdbDatName(const std::string& path) {
  return EqualIgnoringCase(FileNameOf(path), "MDB.DAT");
}

// Copies the file at path to its kept original unless one is there.
SafeWriteResult KeepOriginal(const std::string& path) {
  const std::string original = OriginalCopyPath(path);
  const auto refused = [&original](const std::string& reason) {
    return SafeWriteResult{SafeWriteResult::CreateFailure,
                           "Cannot keep the original as " + original + ": " + reason,
                           {}};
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
  return Guarded(library, [&] {
    Parsed parsed;
    HeldBlocks held;
    MdbReadOutcome outcome = ParseInto(MemorySource(bytes), library.Games, parsed, &held);
    if (!outcome.Ok()) return outcome;
    KeepPicturesIn(std::make_shared<MemoryStore>(std::move(held), std::move(parsed.facts)),
                   library.Games);
    return outcome;
  });
}

MdbReadOutcome ReadMdbFile(const std::string& path, GameLibrary& library,
                           const MdbReadOptions& options) {
  return Guarded(library, [&] {
    auto file = std::make_unique<InputFile>(path);
    if (!file->Ok()) return MdbReadOutcome{MdbReadError, file->Reason(), {}, file->Coded()};
    // Taken before the pass: a write during it then shows as a change.
    const std::optional<FileIdentity> identity = IdentifyDescriptor(file->Descriptor());
    // The file's size bounds the blocks its header can claim.
    HeldBlocks held;
    // Without an identity a reopened file could not be told from another.
    const bool hold =
        !identity || file->Size() <= MdbFileSize(options.heldPictureBytes / kPictureBlockSize);
    Parsed parsed;
    MdbReadOutcome outcome =
        ParseInto(FileSource(*file), library.Games, parsed, hold ? &held : nullptr);
    outcome.identity = identity;
    if (!outcome.Ok()) return outcome;
    if (hold) {
      // The file is let go of here: nothing another program does to it can
      // change what the games show, and the card it is on can be unmounted.
      KeepPicturesIn(std::make_shared<MemoryStore>(std::move(held), std::move(parsed.facts)),
                     library.Games);
      return outcome;
    }
    // Closed here: each read opens it again (see FileStore).
    file.reset();
    KeepPicturesIn(
        std::make_shared<FileStore>(path, *identity, parsed.firstPicture, std::move(parsed.facts)),
        library.Games);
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

namespace {

// Puts the stored form of a game's picture block into `out`: a block still in
// its file as it is there when its checksum is right (the same bytes a
// writer would make), any other block scrambled anew.
// With acceptChanged, a block that can no longer be had as a picture is
// stored black.
BlockRead StageBlock(const Game& game, PictureBytes out, bool acceptChanged) {
  if (const PictureStore* store = game.Store()) {
    const BlockRead read = store->ReadStored(game.StoreIndex(), out, acceptChanged);
    if (read.Ok()) {
      if (ReadLe32(out.data()) == StoredBlockChecksum(out, 4, kPictureBlockSize)) return read;
      UnscrambleBlock(out, kPictureBlockSize);
    } else if (acceptChanged) {
      BlankPictureBlock(out);
    } else {
      return read;
    }
  } else {
    const ConstPictureBytes picture = game.Picture();
    std::copy(picture.begin(), picture.end(), out.begin());
  }
  ScrambleBlock(out, 4, 4, kPictureBlockSize, kPictureBlockSize);
  return {};
}

// The files of the list's stores opened once for a whole pass over the
// games, so that their blocks are not each opened again; while held, every
// read of those stores shares them.
class StoreSessions {
 public:
  explicit StoreSessions(const GameLibrary& library) {
    for (const Game& game : library.Games) {
      const auto* store = dynamic_cast<const FileStore*>(game.Store());
      if (store == nullptr || Find(store) != nullptr) continue;
      BlockRead refused;
      // A file that cannot be had is left to the reads, which say why.
      sessions_.push_back({store, store->Open(refused)});
    }
  }
  const InputFile* Find(const FileStore* store) const {
    for (const Session& session : sessions_) {
      if (session.store == store) return session.file.get();
    }
    return nullptr;
  }

 private:
  struct Session {
    const FileStore* store;
    std::shared_ptr<const InputFile> file;
  };
  std::vector<Session> sessions_;
};

// Writes the stored form of the library. Runs of blocks that lie unchanged
// and in order in an opened file go through `copy` when there is one;
// everything else through `sink`. `failure` says why a block stopped it.
// With `written`, the facts of every block written, in order. Runs of blocks
// checked and unchanged in `rangesOf` go to `range` instead, when both are
// given.
bool Serialize(const GameLibrary& library, const ByteSink& sink, const RangeCopy* copy,
               bool acceptChanged, BlockRead& failure, std::vector<BlockFacts>* written = nullptr,
               const ReaderStore* rangesOf = nullptr,
               const std::function<bool(std::uint64_t, std::uint64_t)>* range = nullptr) {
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
      const ConstEntryBytes plain = library.Games[first + k].Entry();
      std::copy(plain.begin(), plain.end(), entry);
      ScrambleBlock(std::span<std::uint8_t>(entry, kEntrySize), 4, 4, kEntryChecksumEnd,
                    kEntrySize);
    }
    if (!sink(std::span<const std::uint8_t>(scratch.data(), batch * kEntrySize))) return false;
  }
  const std::array<std::uint8_t, kEntrySize> endOfList{};
  if (!sink(endOfList)) return false;

  const StoreSessions sessions(library);
  if (written != nullptr) written->reserve(count);
  // The descriptor of the last store asked, while its file is unchanged.
  const FileStore* lastStore = nullptr;
  int lastDescriptor = -1;
  const auto copyable = [&](const Game& game) -> const FileStore* {
    const auto* store = dynamic_cast<const FileStore*>(game.Store());
    if (store == nullptr || !store->StoredChecksumRight(game.StoreIndex())) return nullptr;
    if (store != lastStore) {
      lastStore = store;
      const InputFile* file = sessions.Find(store);
      lastDescriptor = file != nullptr ? store->UnchangedDescriptor(*file) : -1;
    }
    return lastDescriptor >= 0 ? store : nullptr;
  };

  std::size_t staged = 0;
  const auto flush = [&] {
    const bool ok = staged == 0 ||
                    sink(std::span<const std::uint8_t>(scratch.data(), staged * kPictureBlockSize));
    staged = 0;
    return ok;
  };
  const auto asRange = [&](const Game& game) {
    return range != nullptr && game.Store() == rangesOf && rangesOf->Checked() &&
           !rangesOf->Held() && rangesOf->StoredChecksumRight(game.StoreIndex());
  };
  for (std::size_t i = 0; i < count;) {
    if (asRange(library.Games[i])) {
      const std::uint32_t start = library.Games[i].StoreIndex();
      std::size_t run = 1;
      while (i + run < count && asRange(library.Games[i + run]) &&
             library.Games[i + run].StoreIndex() == start + run) {
        ++run;
      }
      if (written != nullptr) {
        for (std::size_t k = 0; k < run; ++k) {
          written->push_back(rangesOf->Facts(start + static_cast<std::uint32_t>(k)));
        }
      }
      if (!flush() || !(*range)(rangesOf->Offset(start), kPictureBlockSize * run)) return false;
      i += run;
      continue;
    }
    const FileStore* store = copy != nullptr ? copyable(library.Games[i]) : nullptr;
    if (store != nullptr) {
      const std::uint32_t start = library.Games[i].StoreIndex();
      std::size_t run = 1;
      while (i + run < count && library.Games[i + run].Store() == store &&
             library.Games[i + run].StoreIndex() == start + run &&
             store->StoredChecksumRight(start + static_cast<std::uint32_t>(run))) {
        ++run;
      }
      if (!flush() || !(*copy)(lastDescriptor, store->Offset(start), kPictureBlockSize * run)) {
        return false;
      }
      if (written != nullptr) {
        for (std::size_t k = 0; k < run; ++k) {
          written->push_back(store->Facts(start + static_cast<std::uint32_t>(k)));
        }
      }
      i += run;
      continue;
    }
    std::uint8_t* block = scratch.data() + kPictureBlockSize * staged;
    failure = StageBlock(library.Games[i], PictureBytes(block, kPictureBlockSize), acceptChanged);
    if (!failure.Ok()) return false;
    if (written != nullptr) written->push_back(FactsOf(block));
    ++i;
    if (++staged == kBlocksPerWrite && !flush()) return false;
  }
  return flush();
}

}  // namespace

ReaderStore::ReaderStore(ListFileReader reader, std::uint64_t firstPicture, std::uint32_t count)
    : reader_(std::move(reader)), firstPicture_(firstPicture), count_(count) {}

BlockRead ReaderStore::ReadStored(std::uint32_t index, PictureBytes stored,
                                  bool acceptChanged) const {
  if (Held()) {
    std::copy_n(held_.get() + kPictureBlockSize * std::size_t{index}, kPictureBlockSize,
                stored.begin());
    return {};
  }
  std::string reason;
  const long long got = reader_(stored.data(), kPictureBlockSize, Offset(index), reason);
  if (got < 0) return {BlockRead::Unreadable, reason, {}};
  const bool whole = static_cast<std::size_t>(got) == kPictureBlockSize;
  // Before the host's check there is nothing to compare with: the check
  // itself refuses the list when a block is no picture.
  if (whole && (!Checked() || FactsOf(stored.data()) == facts_[index])) return {};
  if (whole && acceptChanged && HasPictureSignature(stored.data())) return {};
  return {BlockRead::Changed,
          "Another program changed the list after it was opened: a picture block is no "
          "longer the one read then",
          {}};
}

bool ReaderStore::StoredChecksumRight(std::uint32_t index) const {
  return index < facts_.size() && facts_[index].ChecksumRight();
}

void ReaderStore::SetFacts(std::vector<StoredBlockFacts> facts) {
  if (facts.size() == count_) facts_ = std::move(facts);
}

void ReaderStore::Keep(std::uint32_t first, std::span<const std::uint8_t> stored) {
  const std::size_t blocks = stored.size() / kPictureBlockSize;
  if (first >= count_ || blocks > count_ - first) return;
  // Left unset: every byte is written before it is read.
  if (!held_) held_.reset(new std::uint8_t[kPictureBlockSize * std::size_t{count_}]);
  std::copy_n(stored.data(), blocks * kPictureBlockSize,
              held_.get() + kPictureBlockSize * std::size_t{first});
  kept_ += static_cast<std::uint32_t>(blocks);
}

MdbListStart ReadMdbStart(std::span<const std::uint8_t> start, std::uint64_t fileSize,
                          std::vector<Game>& games) {
  MdbListStart result;
  std::uint64_t count = 0;
  GameLibrary library;
  result.outcome = Guarded(library, [&] {
    return ParseStart(PrefixSource(start, fileSize), library.Games, count, result.firstPicture);
  });
  games = std::move(library.Games);
  if (result.outcome.Ok()) result.count = static_cast<std::uint32_t>(count);
  return result;
}

std::size_t CheckPictureBlocks(std::span<const std::uint8_t> stored,
                               std::span<StoredBlockFacts> facts) {
  const std::size_t blocks = std::min(stored.size() / kPictureBlockSize, facts.size());
  std::size_t bad = 0;
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::uint8_t* block = stored.data() + k * kPictureBlockSize;
    if (!HasPictureSignature(block)) ++bad;
    facts[k] = FactsOf(block);
  }
  return bad;
}

MdbReadOutcome PictureBlocksOutcome(std::size_t bad, std::size_t count) {
  if (bad != 0) {
    return Invalid(std::to_string(bad) + " of " + std::to_string(count) +
                       " picture blocks lack the picture signature",
                   CodedReason::Of(ReasonCode::ListBadPictureBlocks, bad, count));
  }
  return {MdbReadOk, {}, {}, {}};
}

std::shared_ptr<ReaderStore> MoveIntoWrittenFile(std::vector<Game>& games, const ReaderStore& old,
                                                 ListFileReader reader,
                                                 std::vector<std::int64_t>& newIndexOf) {
  const auto count = static_cast<std::uint32_t>(games.size());
  auto store = std::make_shared<ReaderStore>(std::move(reader),
                                             kHeaderSize + kEntrySize * (count + 1ull), count);
  newIndexOf.assign(old.Count(), -1);
  std::vector<StoredBlockFacts> facts(count);
  PictureBlock stored;
  for (std::uint32_t i = 0; i < count; ++i) {
    Game& game = games[i];
    if (game.Store() == &old && old.Checked()) {
      // Written as it was, or scrambled anew around the same plain bytes:
      // either way the new block's checksum is right and its plain one the old.
      const std::uint32_t plain = old.Facts(game.StoreIndex()).plain;
      facts[i] = {plain, plain};
      newIndexOf[game.StoreIndex()] = i;
    } else {
      const ConstPictureBytes picture = std::as_const(game).Picture();
      std::copy(picture.begin(), picture.end(), stored.begin());
      ScrambleBlock(stored, 4, 4, kPictureBlockSize, kPictureBlockSize);
      facts[i] = FactsOf(stored.data());
    }
  }
  store->SetFacts(std::move(facts));
  for (std::uint32_t i = 0; i < count; ++i) games[i].SetStoredPicture(store, i);
  return store;
}

bool SerializeMdbWithRanges(const GameLibrary& library,
                            const std::function<bool(std::span<const std::uint8_t>)>& sink,
                            const ReaderStore& store,
                            const std::function<bool(std::uint64_t, std::uint64_t)>& range,
                            BlockRead& failure) {
  return Serialize(library, sink, nullptr, false, failure, nullptr, &store, &range);
}

std::vector<ChangedPicture> FindChangedPictures(const GameLibrary& library) {
  std::vector<ChangedPicture> changed;
  const StoreSessions sessions(library);
  PictureBlock block;
  for (std::uint32_t i = 0; i < library.Count(); ++i) {
    const Game& game = library.Games[i];
    const PictureStore* store = game.Store();
    if (store == nullptr || store->ReadStored(game.StoreIndex(), block).Ok()) continue;
    changed.push_back({i, store->ReadStored(game.StoreIndex(), block, true).Ok()});
  }
  return changed;
}

bool SerializeMdb(const GameLibrary& library,
                  const std::function<bool(std::span<const std::uint8_t>)>& sink) {
  BlockRead failure;
  return Serialize(library, sink, nullptr, false, failure);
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
  const std::optional<MdbHeaderInfo> header = InspectMdbHeader(bytes);
  if (!header) return {};
  return CheckChecksums(MemorySource(bytes), *header);
}

MdbFileReport InspectMdbFile(const std::string& path) {
  MdbFileReport report;
  const InputFile file(path);
  if (!file.Ok()) {
    report.kind = MdbFileReport::Unreadable;
    report.reason = file.Reason();
    return report;
  }
  std::array<std::uint8_t, kHeaderSize> header{};
  const long long got = file.ReadAt(header.data(), header.size(), 0);
  if (got < 0) {
    report.kind = MdbFileReport::Unreadable;
    report.reason = std::strerror(errno);
    return report;
  }
  report.header =
      InspectMdbHeader(std::span<const std::uint8_t>(header.data(), static_cast<std::size_t>(got)));
  if (report.header) report.checks = CheckChecksums(FileSource(file), *report.header);
  return report;
}

std::string OriginalCopyPath(const std::string& path) { return path + ".orig"; }

std::optional<std::string> StoreRefusal(std::size_t games) {
  if (games <= kMaxGamesInFile) return std::nullopt;
  return "A list can hold at most 65535 games; this one has " + std::to_string(games) + ".";
}

MdbWriteOutcome WriteMdbFile(const GameLibrary& library, const std::string& path,
                             const MdbSaveOptions& saveOptions) {
  if (std::optional<std::string> refusal = StoreRefusal(library.Games.size())) {
    return {MdbWriteOutcome::TooManyGames, std::move(*refusal),
            CodedReason::Of(ReasonCode::TooManyGames, library.Games.size())};
  }
  SafeWriteOptions options;
  std::string historyNotKept;
  options.prepare = [&] {
    if (saveOptions.keepOriginal && IsMdbDatName(path)) {
      const SafeWriteResult kept = KeepOriginal(path);
      if (!kept.Ok()) return kept;
    }
    historyNotKept = KeepInHistory(saveOptions.historyFolder, path).reason;
    return SafeWriteResult{};
  };
  BlockRead failure;
  // Games whose pictures lie in a list's file take them from the saved one
  // afterwards (TakePicturesFromSavedFile): the facts of its blocks are
  // gathered as they are written.
  const bool inFile = std::any_of(library.Games.begin(), library.Games.end(), [](const Game& game) {
    return dynamic_cast<const FileStore*>(game.Store()) != nullptr;
  });
  std::vector<BlockFacts> facts;
  const SafeWriteResult result = WriteFileAtomically(
      path,
      [&](const ByteSink& sink, const RangeCopy& copy) {
        facts.clear();
        return Serialize(library, sink, &copy, saveOptions.takeChangedPictures, failure,
                         inFile ? &facts : nullptr);
      },
      options);
  if (!failure.Ok()) {
    return {failure.kind == BlockRead::Changed ? MdbWriteOutcome::SourceChanged
                                               : MdbWriteOutcome::WriteFailure,
            failure.reason, failure.coded};
  }
  switch (result.kind) {
    case SafeWriteResult::Written: {
      MdbWriteOutcome written;
      written.historyNotKept = std::move(historyNotKept);
      if (const std::optional<FileIdentity> saved = IdentifyFile(path); saved && inFile) {
        written.savedPictures = std::make_shared<FileStore>(
            path, *saved, kHeaderSize + kEntrySize * (library.Count() + 1ull), std::move(facts));
      }
      return written;
    }
    case SafeWriteResult::CreateFailure:
      return {MdbWriteOutcome::CreateFailure, result.reason, result.coded};
    case SafeWriteResult::WriteFailure:
      break;
  }
  return {MdbWriteOutcome::WriteFailure, result.reason, result.coded};
}

void TakePicturesFromSavedFile(GameLibrary& library, const MdbWriteOutcome& written) {
  if (!written.Ok() || !written.savedPictures) return;
  for (std::size_t i = 0; i < library.Games.size(); ++i) {
    if (PictureLiesInListFile(library.Games[i])) {
      library.Games[i].SetStoredPicture(written.savedPictures, static_cast<std::uint32_t>(i));
    }
  }
}

bool PictureLiesInListFile(const Game& game) {
  return dynamic_cast<const FileStore*>(game.Store()) != nullptr;
}

}  // namespace tessellon
