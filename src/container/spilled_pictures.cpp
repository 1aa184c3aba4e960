// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/spilled_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "container/scramble.h"

namespace tessellon {
namespace {

// Moves pictures held in memory into a temporary file and serves them back from it block by block.
// SpillPictures gathers the games to write, scrambles their pictures into a buffer of up to this
// many blocks, and writes each batch at its slot. The games then share one SpillStore, whose
// ReadStored finds a picture by its slot number. The store owns the descriptor, so the file lives
// until the last reference to the store goes.
constexpr std::size_t kBlocksPerWrite = 16;

// The descriptor of a temporary file that no other program can open: made
// without a name where the file system allows it, otherwise named and at
// once unlinked. -1 with `reason` set when neither works.
int OpenNamelessFile(std::string& reason) {
  const char* folderVariable = std::getenv("TMPDIR");
  const std::string folder =
      folderVariable != nullptr && *folderVariable != '\0' ? folderVariable : "/tmp";
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // The browser's file systems know no such file; the named way works in each.
  const int nameless = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Any failure here, whatever its cause, falls through to the named file below.
  if (nameless >= 0) return nameless;
#endif
  // mkstemp overwrites the X's in place, so the string must be writable, and unlink then sees the
  // final name.
  std::string name = folder + "/tessellon-pictures-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    reason = folder + ": " + std::strerror(errno);
    return -1;
  }
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// Repeats after short writes and interruptions. On false, errno holds the cause, which the caller
// must read before another call changes it.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t wrote = ::pwrite(fd, bytes, size, offset);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
    offset += wrote;
  }
  return true;
}

// The pictures written by one spill, each stored as a list file stores it.
class SpillStore final : public PictureStore {
 public:
  explicit SpillStore(int fd) : fd_(fd) {}
  ~SpillStore() override { ::close(fd_); }
  // A copy would close the same descriptor twice.
  SpillStore(const SpillStore&) = delete;
  SpillStore& operator=(const SpillStore&) = delete;

  // Slot `index` starts at index * kPictureBlockSize. pread takes its own offset, so reads share
  // no file position.
  BlockRead ReadStored(std::uint32_t index, PictureBytes stored, bool) const override {
    std::size_t got = 0;
    const off_t offset = static_cast<off_t>(kPictureBlockSize) * index;
    while (got < kPictureBlockSize) {
      const ssize_t read = ::pread(fd_, stored.data() + got, kPictureBlockSize - got,
                                   offset + static_cast<off_t>(got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0)
        return {BlockRead::Unreadable, std::strerror(errno), CodedReason::OfSystem(errno)};
      if (read == 0) return {BlockRead::Unreadable, "the temporary picture file is cut short", {}};
      got += static_cast<std::size_t>(read);
    }
    return {};
  }
  bool StoredChecksumRight(std::uint32_t) const override { return true; }

 private:
  int fd_;
};

}  // namespace

SpillOutcome SpillPictures(std::span<Game> games) {
  std::vector<Game*> own;
  for (Game& game : games) {
    // Games that already have a store are not written again; they only lose their copy in the last
    // loop.
    if (game.Store() == nullptr && game.HeldBytes() > 0) own.push_back(&game);
  }
  if (!own.empty()) {
    SpillOutcome failed{false, {}};
    const int fd = OpenNamelessFile(failed.reason);
    if (fd < 0) return failed;
    auto store = std::make_shared<const SpillStore>(fd);
    std::vector<std::uint8_t> buffer(kBlocksPerWrite * kPictureBlockSize);
    // With 35 games the batches are 16, 16 and 3, starting at slots 0, 16 and 32.
    for (std::size_t first = 0; first < own.size(); first += kBlocksPerWrite) {
      const std::size_t batch = std::min(kBlocksPerWrite, own.size() - first);
      for (std::size_t k = 0; k < batch; ++k) {
        const PictureBytes block(buffer.data() + k * kPictureBlockSize, kPictureBlockSize);
        const ConstPictureBytes picture = std::as_const(*own[first + k]).Picture();
        std::copy(picture.begin(), picture.end(), block.begin());
        ScrambleBlock(block, 4, 4, kPictureBlockSize, kPictureBlockSize);
      }
      if (!WriteAll(fd, buffer.data(), batch * kPictureBlockSize,
                    static_cast<off_t>(first * kPictureBlockSize))) {
        failed.reason = std::strerror(errno);
        return failed;
      }
    }
    // Runs only once every batch is written, so an earlier return leaves all games untouched.
    // Index i is the slot own[i] was written to.
    for (std::size_t i = 0; i < own.size(); ++i) {
      own[i]->SetStoredPicture(store, static_cast<std::uint32_t>(i));
    }
  }
  for (Game& game : games) game.DropPictureCopy();
  return {};
}

}  // namespace tessellon
