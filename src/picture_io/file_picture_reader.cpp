// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/file_picture_reader.h"

#include <optional>
#include <utility>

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
  PictureFileBytes file = ReadPictureFileBytes(path);
  if (file.kind != PictureLoadResult::Ok) {
    PictureRead failed;
    failed.kind = static_cast<PictureRead::Kind>(file.kind);
    failed.reason = std::move(file.reason);
    failed.systemError = file.systemError;
    return failed;
  }
  const PictureHeader header = PeekPictureHeader(file.bytes, *format);
  // A refused header costs nothing to refuse again.
  if (header.kind != PictureHeader::Ok) {
    return ToRead(LoadPictureBytes(file.bytes, *format, request));
  }
  const MemoryBudget::Reservation held =
      budget_.Reserve(file.bytes.size() + PlannedDecodeBytes(header, request));
  return ToRead(LoadPictureBytes(file.bytes, *format, request));
}

}  // namespace tessellon
