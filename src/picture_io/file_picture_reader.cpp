// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/file_picture_reader.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "picture_io/picture_file.h"

namespace tessellon {
namespace {

PictureRead ToRead(PictureLoadResult loaded) {
  PictureRead read;
  read.kind = static_cast<PictureRead::Kind>(loaded.kind);
  read.bitmap = std::move(loaded.bitmap);
  read.sourceWidth = loaded.sourceWidth;
  read.sourceHeight = loaded.sourceHeight;
  read.reason = std::move(loaded.reason);
  read.systemError = loaded.systemError;
  return read;
}

// ToRead and Read cast the kind by number, so both enums must keep equal values; a new kind needs
// a line here too.
static_assert(static_cast<int>(PictureLoadResult::Ok) == PictureRead::Ok &&
              static_cast<int>(PictureLoadResult::UnknownFormat) == PictureRead::UnknownFormat &&
              static_cast<int>(PictureLoadResult::TooLarge) == PictureRead::TooLarge &&
              static_cast<int>(PictureLoadResult::LoadError) == PictureRead::LoadError &&
              static_cast<int>(PictureLoadResult::NotRegularFile) == PictureRead::NotRegularFile);

}  // namespace

PictureRead FilePictureReader::Read(const std::string& path, Placement placement) const {
  const std::optional<PictureFormat> format = PictureFormatFromPath(path);
  if (!format) return ToRead(LoadPictureFile(path));  // refused by its name, nothing read
  const PictureRequest request = RequestFor(placement);
  PictureFileInput in(path);
  auto failed = [&in] {
    PictureRead read;
    read.kind = static_cast<PictureRead::Kind>(in.Kind());
    read.reason = in.Reason();
    read.systemError = in.SystemError();
    return read;
  };
  // The head alone is read before the budget is asked: every header this
  // reader knows lies near the start, and it tells what the rest will take.
  std::vector<std::uint8_t> bytes;
  if (!in.ReadUpTo(kHeadBytes, bytes)) return failed();
  std::uint64_t planned =
      in.Size() + PlannedDecodeBytesFromHead(bytes, in.Size(), *format, request);
  for (int attempt = 0;; ++attempt) {
    MemoryBudget::Reservation held = budget_.Reserve(planned);
    if (!in.ReadUpTo(in.Size(), bytes)) return failed();
    const PictureHeader header = PeekPictureHeader(bytes, *format);
    // A refused header costs nothing to refuse again.
    if (header.kind != PictureHeader::Ok) return ToRead(LoadPictureBytes(bytes, *format, request));
    const std::uint64_t needed = bytes.size() + PlannedDecodeBytes(header, request);
    if (needed <= planned || attempt > 0) {
      PictureRead read = ToRead(LoadPictureBytes(bytes, *format, request));
      // The file's bytes go now; the picture stays counted while the caller
      // places it, so that workers holding large pictures wait for each other.
      std::vector<std::uint8_t>().swap(bytes);
      held.ShrinkTo(std::uint64_t{read.bitmap.Stride()} *
                    static_cast<std::uint64_t>(read.bitmap.Height()));
      read.held = std::make_shared<MemoryBudget::Reservation>(std::move(held));
      return read;
    }
    // The head showed less than the file holds (several sequential JPEG
    // scans, a late EXIF segment): the bytes are let go before waiting for
    // the larger amount, and read again.
    std::vector<std::uint8_t>().swap(bytes);
    planned = needed;
  }
}

}  // namespace tessellon
