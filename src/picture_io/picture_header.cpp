// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/picture_header.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "container/byte_order.h"

namespace tessellon {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Callers check the length first; these only name the byte order.
std::uint32_t Le16(Bytes b, std::size_t at) { return ReadLe16(&b[at]); }
std::uint32_t Le32(Bytes b, std::size_t at) { return ReadLe32(&b[at]); }
std::uint32_t Be16(Bytes b, std::size_t at) { return ReadBe16(&b[at]); }
std::uint32_t Be32(Bytes b, std::size_t at) { return ReadBe32(&b[at]); }

PictureHeader Refused(PictureHeader header, PictureHeader::Kind kind, std::string reason) {
  header.kind = kind;
  header.reason = std::move(reason);
  return header;
}

// Qt's image of a picture: 4 bytes a pixel, 8 for 16-bit channels.
void SetQtDecoderBytes(PictureHeader& header, std::uint32_t bytesPerPixel) {
  header.decoderBytes = std::uint64_t(header.width) * std::uint64_t(header.height) * bytesPerPixel;
}

// ---- BMP ----------------------------------------------------------------

constexpr std::uint32_t kBmpRle8 = 1;
constexpr std::uint32_t kBmpRle4 = 2;

// Walks an RLE8 or RLE4 stream to its end-of-bitmap marker; false when the
// data ends first. Encoders always close the stream with that marker.
bool RleReachesEnd(Bytes data, bool fourBits) {
  std::size_t at = 0;
  while (at + 2 <= data.size()) {
    const std::uint8_t count = data[at];
    const std::uint8_t code = data[at + 1];
    at += 2;
    if (count != 0) continue;    // a run: count pixels of one value
    if (code == 1) return true;  // end of bitmap
    if (code == 0) continue;     // end of line
    if (code == 2) {             // delta: two more bytes
      at += 2;
      continue;
    }
    std::size_t literal = fourBits ? (std::size_t{code} + 1) / 2 : code;  // absolute mode
    at += literal + (literal & 1);  // padded to a 16-bit boundary
  }
  return false;
}

PictureHeader PeekBmp(Bytes b, PictureHeader header) {
  if (b.size() < 30 || b[0] != 'B' || b[1] != 'M') return header;  // the reader refuses it
  const std::uint64_t pixelsAt = Le32(b, 10);
  const std::uint32_t infoSize = Le32(b, 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {
    width = Le16(b, 18);
    height = Le16(b, 20);
    bits = Le16(b, 24);
  } else {
    if (b.size() < 34) return Refused(header, PictureHeader::Damaged, "the BMP file is truncated");
    width = static_cast<std::int32_t>(Le32(b, 18));
    height = static_cast<std::int32_t>(Le32(b, 22));
    bits = Le16(b, 28);
    compression = Le32(b, 30);
  }
  if (width <= 0 || height == 0 || bits == 0 || bits > 64)
    return header;  // the reader refuses these
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  if (static_cast<std::uint64_t>(width) * rows > kMaxPicturePixels) {
    header.width = static_cast<int>(std::min<std::int64_t>(width, INT32_MAX));
    header.height = static_cast<int>(std::min<std::uint64_t>(rows, INT32_MAX));
    return header;  // judged by size
  }
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(rows);
  SetQtDecoderBytes(header, 4);
  // Qt's reader fills what a truncated file lacks with black and reports
  // success, for uncompressed and compressed files alike.
  if (compression == 0 || compression == 3 || compression == 6) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (b.size() < pixelsAt + stride * rows) {
      return Refused(header, PictureHeader::Damaged, "the BMP file is truncated");
    }
  } else if ((compression == kBmpRle8 && bits == 8) || (compression == kBmpRle4 && bits == 4)) {
    if (pixelsAt >= b.size() || !RleReachesEnd(b.subspan(pixelsAt), compression == kBmpRle4)) {
      return Refused(header, PictureHeader::Damaged, "the BMP file is truncated");
    }
  }
  return header;
}

// ---- PNG ----------------------------------------------------------------

PictureHeader PeekPng(Bytes b, PictureHeader header) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 26 || std::memcmp(b.data(), kSignature, 8) != 0 ||
      std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
    return header;  // the reader refuses it
  }
  const std::uint32_t width = Be32(b, 16);
  const std::uint32_t height = Be32(b, 20);
  header.width = static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX));
  header.height = static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX));
  SetQtDecoderBytes(header, b[24] == 16 ? 8 : 4);
  return header;
}

// ---- WebP ---------------------------------------------------------------

// A RIFF file: "RIFF", the size, "WEBP", then chunks. The size is in the
// first chunk: VP8 (lossy) in its key frame header, VP8L (lossless) in its
// 14-bit fields, VP8X (extended) as the canvas size.
PictureHeader PeekWebp(Bytes b, PictureHeader header) {
  if (b.size() < 30 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WEBP", 4) != 0) {
    return header;  // the reader refuses it
  }
  const std::uint8_t* chunk = b.data() + 12;
  std::uint64_t width = 0, height = 0;
  if (std::memcmp(chunk, "VP8X", 4) == 0) {
    // Animation, flag bit 1: only still pictures come in.
    if ((b[20] & 0x02) != 0) {
      return Refused(header, PictureHeader::Damaged, "the WebP file is an animation");
    }
    width = 1 + (std::uint64_t{b[24]} | std::uint64_t{b[25]} << 8 | std::uint64_t{b[26]} << 16);
    height = 1 + (std::uint64_t{b[27]} | std::uint64_t{b[28]} << 8 | std::uint64_t{b[29]} << 16);
  } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (b[20] != 0x2F) return Refused(header, PictureHeader::Damaged, "the WebP file is damaged");
    const std::uint32_t bits = Le32(b, 21);
    width = 1 + (bits & 0x3FFF);
    height = 1 + ((bits >> 14) & 0x3FFF);
  } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    // The frame tag (3 bytes), then the key frame's start code.
    if (b[23] != 0x9D || b[24] != 0x01 || b[25] != 0x2A) {
      return Refused(header, PictureHeader::Damaged, "the WebP file is damaged");
    }
    width = Le16(b, 26) & 0x3FFF;
    height = Le16(b, 28) & 0x3FFF;
  } else {
    return Refused(header, PictureHeader::Damaged, "the WebP file is damaged");
  }
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  // libwebp decodes into a picture of 4 bytes a pixel.
  header.decoderBytes = width * height * 4;
  return header;
}

// ---- GIF ----------------------------------------------------------------

// The offset just past the data sub-block in which the LZW codes starting at
// `at` have given `pixels` pixels; 0 when they end before that. Only the
// length of each code's string is followed, not the pixels themselves.
std::size_t GifPixelsCompleteAt(Bytes b, std::size_t at, unsigned minCodeSize,
                                std::uint64_t pixels) {
  if (minCodeSize < 1 || minCodeSize > 11) return 0;  // the reader refuses it
  constexpr unsigned kMaxCodes = 4096;
  std::uint16_t length[kMaxCodes];
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  unsigned codeSize = minCodeSize + 1;
  unsigned next = clear + 2;
  unsigned previous = kMaxCodes;  // none
  std::uint32_t bits = 0;
  unsigned held = 0;
  std::uint64_t made = 0;
  for (unsigned code = 0; code < clear; ++code) length[code] = 1;
  while (at < b.size()) {
    const std::size_t blockEnd = at + 1 + b[at];
    if (b[at] == 0 || blockEnd > b.size()) return 0;
    for (++at; at < blockEnd; ++at) {
      bits |= std::uint32_t{b[at]} << held;
      held += 8;
      while (held >= codeSize) {
        const unsigned code = bits & ((1u << codeSize) - 1);
        bits >>= codeSize;
        held -= codeSize;
        if (code == clear) {
          codeSize = minCodeSize + 1;
          next = clear + 2;
          previous = kMaxCodes;
          continue;
        }
        if (code == end) return 0;
        unsigned count = 1;
        if (previous != kMaxCodes) {
          count = code < next ? length[code] : length[previous] + 1u;
          if (next < kMaxCodes) {
            length[next] = static_cast<std::uint16_t>(std::min(length[previous] + 1u, 65535u));
            if (++next == (1u << codeSize) && codeSize < 12) ++codeSize;
          }
        } else if (code >= clear) {
          return 0;  // the reader judges it
        }
        previous = code;
        made += count;
        if (made >= pixels) return blockEnd;
      }
    }
  }
  return 0;
}

// Walks the blocks up to the end of the first image's pixel data, the
// picture that is read. Qt's reader shows a truncated file as far as it goes,
// so a file that ends before that point is refused here.
PictureHeader PeekGif(Bytes b, PictureHeader header) {
  if (b.size() < 13 || std::memcmp(b.data(), "GIF", 3) != 0)
    return header;  // the reader refuses it
  std::uint32_t width = Le16(b, 6);
  std::uint32_t height = Le16(b, 8);
  // The size stays known in a refusal that comes after the first image's
  // descriptor, so that a reader of the file's head can plan its memory.
  const auto truncated = [&header] {
    return Refused(header, PictureHeader::Damaged, "the GIF file is truncated");
  };
  std::size_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);  // global colour table
  auto skipSubBlocks = [&] {
    while (at < b.size()) {
      const std::uint8_t length = b[at];
      at += 1 + std::size_t{length};
      if (length == 0) return at <= b.size();
    }
    return false;
  };
  for (;;) {
    if (at >= b.size()) return truncated();
    const std::uint8_t introducer = b[at];
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      at += 2;
      if (!skipSubBlocks()) return truncated();
    } else if (introducer == 0x2C) {  // image: descriptor, local table, code size, data
      if (at + 10 > b.size()) return truncated();
      // The reader's canvas covers the logical screen and the frame.
      width = std::max(width, Le16(b, at + 1) + Le16(b, at + 5));
      height = std::max(height, Le16(b, at + 3) + Le16(b, at + 7));
      const std::uint64_t framePixels = std::uint64_t{Le16(b, at + 5)} * Le16(b, at + 7);
      header.width = static_cast<int>(width);
      header.height = static_cast<int>(height);
      SetQtDecoderBytes(header, 4);
      const std::uint8_t flags = b[at + 9];
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      if (at >= b.size()) return truncated();
      const unsigned minCodeSize = b[at];
      at += 1;  // LZW minimum code size
      const std::size_t dataStart = at;
      if (!skipSubBlocks()) return truncated();
      // Codes after the last pixel would still be decoded, at any length.
      if (framePixels > 0) {
        const std::size_t complete = GifPixelsCompleteAt(b, dataStart, minCodeSize, framePixels);
        // A little slack: an encoder may put its end code in a block of its own.
        constexpr std::size_t kSlack = 1024;
        if (complete != 0 && at - complete > kSlack) header.gifPictureEnd = complete;
      }
      break;
    } else {
      break;  // the trailer, or something the reader judges
    }
  }
  if (header.width == 0) {  // no image: the reader's canvas is the logical screen
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    SetQtDecoderBytes(header, 4);
  }
  return header;
}

// ---- JPEG ---------------------------------------------------------------

bool IsStartOfFrame(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

PictureHeader PeekJpeg(Bytes b, PictureHeader header) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return header;  // the decoder refuses it
  std::uint64_t coefficientUnits =
      0;  // 8 x 8 blocks per Hmax x Vmax pixels, summed over components
  std::uint32_t maxH = 1, maxV = 1;
  bool exifSeen = false;
  bool progressive = false;
  std::size_t at = 2;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) {
      ++at;  // garbage between segments: the decoder warns about it
      continue;
    }
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xD9) break;                                           // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (at + 2 > b.size()) break;
    const std::size_t length = Be16(b, at);
    const std::size_t end = at + length;
    if (length < 2 || end > b.size()) break;  // truncated: the decoder judges it
    // The first EXIF segment holds the orientation, as every viewer reads it.
    if (marker == 0xE1 && !exifSeen && length >= 8 && std::memcmp(&b[at + 2], "Exif", 4) == 0) {
      exifSeen = true;
      header.orientation = ExifOrientation(b.subspan(at + 2, length - 2));
    }
    if (IsStartOfFrame(marker) && header.width == 0 && length >= 8) {
      progressive = (marker & 3) == 2;  // SOF2, SOF6, SOF10, SOF14
      header.height = static_cast<int>(Be16(b, at + 3));
      header.width = static_cast<int>(Be16(b, at + 5));
      const std::uint32_t components = b[at + 7];
      std::uint32_t sumHV = 0;
      for (std::uint32_t c = 0; c < components && at + 8 + 3 * c + 3 <= end; ++c) {
        const std::uint8_t hv = b[at + 8 + 3 * c + 1];
        const std::uint32_t h = std::max(1, hv >> 4), v = std::max(1, hv & 15);
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
        sumHV += h * v;
      }
      coefficientUnits = sumHV;
    }
    at = end;
    if (marker != 0xDA) continue;
    // A scan: entropy-coded data up to the next marker that is not a
    // stuffed zero or a restart.
    if (++header.jpegScans > kMaxJpegScans) {
      return Refused(header, PictureHeader::Damaged,
                     "the JPEG file has more than " + std::to_string(kMaxJpegScans) +
                         " scans, far more than any encoder writes");
    }
    for (;;) {
      const void* found = std::memchr(b.data() + at, 0xFF, b.size() - at);
      if (found == nullptr) {
        at = b.size();
        break;
      }
      at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - b.data());
      if (at + 1 >= b.size()) break;
      const std::uint8_t next = b[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      break;
    }
  }
  if (SwapsSides(header.orientation)) std::swap(header.width, header.height);
  // A file of several scans keeps 2 bytes per coefficient of the whole
  // picture until the last scan is in; a single scan needs a few rows.
  const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
  const std::uint64_t coefficientBytes = pixels * 2 * coefficientUnits / (maxH * maxV);
  if (header.jpegScans > 1) header.decoderBytes = coefficientBytes;
  if (progressive) header.progressiveBytes = coefficientBytes;
  return header;
}

}  // namespace

std::uint64_t PlannedDecodeBytes(const PictureHeader& header, const PictureRequest& request) {
  std::uint64_t width = static_cast<std::uint64_t>(header.width);
  std::uint64_t height = static_cast<std::uint64_t>(header.height);
  // A turned or mirrored JPEG is decoded whole: its top-left corner lies
  // anywhere in the stored picture.
  if (request.kind == PictureRequest::TopLeft && header.orientation == kUprightOrientation) {
    // The JPEG decoder cuts a block wider than asked, widened to whole blocks.
    width = std::min<std::uint64_t>(width, static_cast<std::uint64_t>(request.width) + 64);
    height = std::min<std::uint64_t>(height, static_cast<std::uint64_t>(request.height));
  }
  // Our copy at 3 bytes a pixel, and a fixed allowance for the decoder's buffers.
  constexpr std::uint64_t kBuffers = 1u << 20;
  return header.decoderBytes + width * height * 3 + kBuffers;
}

std::uint64_t PlannedDecodeBytesFromHead(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                         PictureFormat format, const PictureRequest& request) {
  PictureHeader header = PeekPictureHeader(head, format);
  if (head.size() >= fileSize) {
    return header.kind == PictureHeader::Ok ? PlannedDecodeBytes(header, request) : 0;
  }
  // Refused by the size it declares: the whole file will be refused the same.
  if (header.kind == PictureHeader::TooLarge) return 0;
  // Other refusals of a head may be only its end: the size it declares holds.
  if (header.width <= 0 || header.height <= 0) return kMaxDecodeBytes;
  header.decoderBytes = std::max(header.decoderBytes, header.progressiveBytes);
  return PlannedDecodeBytes(header, request);
}

std::optional<PictureFormat> PictureFormatFromContent(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto startsWith = [bytes](const void* prefix, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
  };
  if (startsWith(kPng, sizeof kPng)) return PictureFormat::Png;
  if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return PictureFormat::Gif;
  if (startsWith("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (startsWith("BM", 2)) return PictureFormat::Bmp;
  if (bytes.size() >= 12 && startsWith("RIFF", 4) &&
      std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
    return PictureFormat::Webp;
  }
  return std::nullopt;
}

PictureHeader PeekPictureHeader(std::span<const std::uint8_t> bytes, PictureFormat format) {
  PictureHeader header;
  header.format = format;
  switch (format) {
    case PictureFormat::Bmp:
      header = PeekBmp(bytes, header);
      break;
    case PictureFormat::Png:
      header = PeekPng(bytes, header);
      break;
    case PictureFormat::Gif:
      header = PeekGif(bytes, header);
      break;
    case PictureFormat::Jpeg:
      header = PeekJpeg(bytes, header);
      break;
    case PictureFormat::Webp:
      header = PeekWebp(bytes, header);
      break;
  }
  if (header.kind != PictureHeader::Ok) return header;
  const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
  if (pixels > kMaxPicturePixels || PlannedDecodeBytes(header, {}) > kMaxDecodeBytes) {
    return Refused(header, PictureHeader::TooLarge,
                   "the picture is " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " pixels, more than the " +
                       std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels (or " +
                       std::to_string(kMaxDecodeBytes >> 20) + " MB to decode) allowed");
  }
  return header;
}

}  // namespace tessellon
