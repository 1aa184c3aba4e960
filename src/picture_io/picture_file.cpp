// SPDX-License-Identifier: GPL-3.0-or-later
// The picture-file façade, the same in every build: a picture file is read
// only when it is a regular file within the size limit, its content must be
// the type its name says, and its header must fit the decode budget before
// the build's decoder (picture_codecs.h) sees it.
#include "picture_io/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "picture_io/picture_codecs.h"
#include "picture_io/picture_file_shared.h"

namespace tessellon {
namespace {

// Gives the name shown in the message about mismatched content. The empty string after the switch
// is reached only by a value outside the five formats.
const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Webp:
      return "WebP";
  }
  return "";
}

// Called only once S_ISREG has failed, so the last return covers whatever file type the tests
// above leave over.
const char* FileTypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

}  // namespace

// The fields start out as a failure (LoadError, size 0), so the early returns for open and fstat
// need only add errno and a reason, and Ok is set as the very last step. A refused file keeps its
// descriptor until the destructor closes it.
PictureFileInput::PictureFileInput(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer. The type is
  // judged on the opened descriptor, so a file swapped in between cannot pass.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    systemError_ = errno;
    reason_ = std::string("cannot open the file: ") + std::strerror(systemError_);
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    systemError_ = errno;
    reason_ = std::string("cannot read the file: ") + std::strerror(systemError_);
    return;
  }
  // systemError_ stays 0 here and in the size check below: the system calls worked, and the
  // refusal is this class's own.
  if (!S_ISREG(info.st_mode)) {
    kind_ = PictureLoadResult::NotRegularFile;
    reason_ = std::string("not a regular file (") + FileTypeName(info.st_mode) + ")";
    return;
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxDecodeBytes) {
    kind_ = PictureLoadResult::TooLarge;
    reason_ = "the file is " + std::to_string(info.st_size >> 20) + " MB, more than the " +
              std::to_string(kMaxDecodeBytes >> 20) + " MB a picture may have";
    return;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  kind_ = PictureLoadResult::Ok;
}

PictureFileInput::~PictureFileInput() {
  if (fd_ >= 0) ::close(fd_);
}

// The length of `bytes` doubles as the file offset, so the vector must hold exactly the file's
// start. With 100 bytes held, `end` 4096 and a 1000-byte file, `wanted` is 1000 and 900 bytes are
// read from offset 100.
bool PictureFileInput::ReadUpTo(std::uint64_t end, std::vector<std::uint8_t>& bytes) {
  if (!Ok()) return false;
  std::size_t done = bytes.size();
  const std::size_t wanted = static_cast<std::size_t>(std::min(end, size_));
  // Also taken when more than `end` is already held: the vector is never cut back to `end`.
  if (done >= wanted) return true;
  bytes.resize(wanted);
  while (done < wanted) {
    // May return fewer bytes than asked, so the loop goes on from the new `done`.
    const ssize_t got = ::pread(fd_, bytes.data() + done, wanted - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Bytes from earlier calls are dropped too, and the changed kind_ makes every later call
      // return false at once.
      bytes.clear();
      kind_ = PictureLoadResult::LoadError;
      systemError_ = errno;
      reason_ = std::string("cannot read the file: ") + std::strerror(systemError_);
      return false;
    }
    // The file became shorter after it was opened. Without this break the loop would never end,
    // and the resize below trims the unread tail.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

PictureFileBytes ReadPictureFileBytes(const std::string& path) {
  PictureFileBytes file;
  PictureFileInput in(path);
  // An empty file passes: nothing is wanted, so the result is Ok with no bytes.
  if (in.Ok() && in.ReadUpTo(in.Size(), file.bytes)) {
    file.kind = PictureLoadResult::Ok;
    return file;
  }
  file.kind = in.Kind();
  file.reason = in.Reason();
  file.systemError = in.SystemError();
  file.bytes.clear();
  return file;
}

PictureLoadResult LoadPictureFile(const std::string& path, const PictureRequest& request) {
  // Judged from the path alone before anything is opened, so a missing file with an unknown
  // extension gives UnknownFormat, not LoadError.
  const std::optional<PictureFormat> format = PictureFormatFromPath(path);
  if (!format) {
    return PictureLoadFailure(PictureLoadResult::UnknownFormat, kUnknownPictureType);
  }
  const PictureFileBytes file = ReadPictureFileBytes(path);
  if (file.kind != PictureLoadResult::Ok) {
    PictureLoadResult failed = PictureLoadFailure(file.kind, file.reason);
    // PictureLoadFailure is given only the kind and the reason, so errno is copied separately.
    failed.systemError = file.systemError;
    return failed;
  }
  return LoadPictureBytes(file.bytes, *format, request);
}

PictureLoadResult LoadPictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format,
                                   const PictureRequest& request) {
  // The content decides which header is checked and which decoder runs; a
  // file whose content is another type than its name says is refused.
  const std::optional<PictureFormat> content = PictureFormatFromContent(bytes);
  if (!content) {
    return PictureLoadFailure(PictureLoadResult::LoadError,
                              std::string("not a valid ") + PictureFormatName(format) + " picture");
  }
  if (*content != format) {
    return PictureLoadFailure(PictureLoadResult::LoadError,
                              std::string("the file holds a ") + FormatName(*content) +
                                  " picture, not " + FormatName(format));
  }
  // Must come before the decoder, which allocates by the picture's size and takes the JPEG
  // orientation and the end of the GIF's first picture from this header.
  const PictureHeader header = PeekPictureHeader(bytes, format);
  if (header.kind == PictureHeader::TooLarge)
    return PictureLoadFailure(PictureLoadResult::TooLarge, header.reason);
  if (header.kind != PictureHeader::Ok)
    return PictureLoadFailure(PictureLoadResult::LoadError, header.reason);
  return DecodePictureBytes(bytes, format, header, request);
}

// Clearing first gives the encoder the empty vector it expects. After a failed encode `out` may
// still hold part of a file, so go by the result, not by whether `out` is empty.
PictureSaveResult SavePictureBytes(const Bitmap& bitmap, PictureFormat format,
                                   std::vector<std::uint8_t>& out) {
  out.clear();
  if (bitmap.Empty()) return {PictureSaveResult::EncodeFailure, "the picture is empty"};
  return EncodePictureBytes(bitmap, format, out);
}

// The whole file is built in memory before the path is touched, so a picture that cannot be
// encoded leaves an existing file alone. The format is the caller's choice and is not compared
// with the path's extension.
PictureSaveResult SavePictureFile(const Bitmap& bitmap, const std::string& path,
                                  PictureFormat format) {
  std::vector<std::uint8_t> bytes;
  PictureSaveResult encoded = SavePictureBytes(bitmap, format, bytes);
  if (!encoded.Ok()) return encoded;
  return WritePictureFile(path, bytes);
}

}  // namespace tessellon
