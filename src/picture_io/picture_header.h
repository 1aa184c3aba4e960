// SPDX-License-Identifier: GPL-3.0-or-later
// What a picture file's own header says, read from its bytes before any
// decoder runs: the size it declares, what decoding it would cost, and damage
// that the decoders would step over (truncated BMP and GIF files, absurd JPEG
// progressions). Pure functions over bytes; no I/O, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture_io/exif_orientation.h"

namespace tessellon {

enum class PictureFormat { Bmp, Jpeg, Gif, Png, Webp };

// The decode budget. The largest box art and photographs people keep are far
// below it; files above it are refused before anything is decoded, so that a
// few hundred bytes cannot make the program allocate gigabytes.
inline constexpr std::uint64_t kMaxPicturePixels = 40'000'000;
// Memory one decode may take: the decoder's picture or coefficients and our
// own copy. 9 bytes a pixel holds any 8-bit picture at the pixel limit, also
// a progressive JPEG without colour subsampling.
inline constexpr std::uint64_t kMaxDecodeBytes = kMaxPicturePixels * 9;
// Encoders write up to about a dozen scans; a file with more than this many
// asks the decoder to go over the whole picture again for each one.
inline constexpr int kMaxJpegScans = 100;

// How much of a picture the caller needs. The decoders may deliver more (the
// whole picture); never less.
struct PictureRequest {
  enum Kind {
    Whole,    // every pixel at full size
    Cover,    // the whole picture at full size, to be placed in a width x height box
    TopLeft,  // at least the top-left width x height pixels at full size
  };
  Kind kind = Whole;
  int width = 0;
  int height = 0;
};

struct PictureHeader {
  enum Kind { Ok, TooLarge, Damaged };
  Kind kind = Ok;
  std::string reason;  // set unless Ok
  // The size the header declares, of the upright picture (a JPEG's sides
  // exchanged when its EXIF orientation turns it by 90 degrees); 0 x 0 when
  // the header is too damaged to tell (the decoder then refuses the file).
  int width = 0;
  int height = 0;
  // JPEG: the EXIF orientation (1 to 8) that the decoder applies to the
  // stored pixels; 1 for every other file.
  int orientation = kUprightOrientation;
  PictureFormat format = PictureFormat::Png;
  // Memory the decoder itself holds whatever part is asked for: Qt's image of
  // the whole picture, or the coefficients a multi-scan JPEG keeps.
  std::uint64_t decoderBytes = 0;
  int jpegScans = 0;
  // JPEG: what a progressive frame keeps until its last scan, known from the
  // frame header before any scan is seen; 0 for a sequential frame.
  std::uint64_t progressiveBytes = 0;
  // GIF: where the first picture's data sub-blocks can end, when its LZW
  // codes go on after its last pixel; 0 when they do not. The reader is
  // given the file up to here, closed with a terminator and a trailer.
  std::size_t gifPictureEnd = 0;
};

// The format the bytes themselves are in, by their signature; nothing for
// anything else.
std::optional<PictureFormat> PictureFormatFromContent(std::span<const std::uint8_t> bytes);

// Looks at the header (and for GIF and JPEG at the block structure) of a
// file of `format`. Refuses sizes over kMaxPicturePixels and kMaxDecodeBytes
// (TooLarge), truncated BMP and GIF files (RLE streams included) and JPEG
// files with more than kMaxJpegScans scans (Damaged).
PictureHeader PeekPictureHeader(std::span<const std::uint8_t> bytes, PictureFormat format);

// An upper bound of the memory that decoding a picture with this header for
// `request` takes, so that parallel readers can share a budget.
std::uint64_t PlannedDecodeBytes(const PictureHeader& header, const PictureRequest& request);

// The same from the first bytes of a file of `fileSize` bytes, before the rest
// is read: exact when `head` is the whole file; otherwise from the size the
// head declares, a progressive JPEG's coefficients included. A head that
// declares no size gives kMaxDecodeBytes; a size the header refuses gives 0
// (nothing will be decoded). Files whose structure the head cannot show
// (a JPEG with several sequential scans, an EXIF segment after the frame)
// may need more: the reader checks again once the file is in.
std::uint64_t PlannedDecodeBytesFromHead(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                         PictureFormat format, const PictureRequest& request);

}  // namespace tessellon
