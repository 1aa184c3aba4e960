// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an MDB.DAT on disk, read by the file-backed reader both
// ways (pictures held in memory, pictures left in the file): each must agree
// with the reader of bytes, and a picture written over in place must be
// told apart from one that is not. The file is an unnamed memory file, so no
// input leaves anything behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "container/mdb_file.h"

namespace {

using namespace tessellon;

bool SameGames(const GameLibrary& a, const GameLibrary& b) {
  return a.Count() == b.Count() && SerializeMdb(a) == SerializeMdb(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const int fd = memfd_create("list", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size != 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  GameLibrary fromBytes;
  const MdbReadOutcome parsed = ParseMdb(input, fromBytes);
  GameLibrary held;
  const MdbReadOutcome readHeld = ReadMdbFile(path, held);
  GameLibrary inFile;
  const MdbReadOutcome readInFile = ReadMdbFile(path, inFile, MdbReadOptions{0});
  if (readHeld.result != parsed.result || readInFile.result != parsed.result) std::abort();
  if (parsed.Ok()) {
    if (!SameGames(held, fromBytes) || !SameGames(inFile, fromBytes)) std::abort();
    if (!FindChangedPictures(inFile).empty() || !FindChangedPictures(held).empty()) std::abort();
    if (inFile.Count() > 0) {
      // Another program flips a byte of the last picture block in place.
      const std::uint64_t last =
          InspectMdbHeader(input)->firstPictureOffset + kPictureBlockSize * (inFile.Count() - 1);
      const std::uint64_t offset = last + data[size - 1] % kPictureBlockSize;
      const std::uint8_t flipped = data[offset] ^ 0x5A;
      if (pwrite(fd, &flipped, 1, static_cast<off_t>(offset)) != 1) std::abort();
      // The held list keeps what it read; the other tells of that one block
      // at most, and a save of it stops there unless told to take it.
      const std::vector<ChangedPicture> changed = FindChangedPictures(inFile);
      if (!FindChangedPictures(held).empty() || !SameGames(held, fromBytes)) std::abort();
      if (changed.size() > 1 || (!changed.empty() && changed[0].game != inFile.Count() - 1)) {
        std::abort();
      }
      const bool whole = SerializeMdb(inFile, [](std::span<const std::uint8_t>) { return true; });
      if (whole != changed.empty()) std::abort();
    }
  } else if (held.Count() != 0 || inFile.Count() != 0) {
    std::abort();
  }
  close(fd);
  return 0;
}
