// SPDX-License-Identifier: GPL-3.0-or-later
// The page's decoders and encoders under the picture-file façade: decoding is
// the browser's, handed in by the binding; PNG and BMP are written here.
#include <algorithm>
#include <array>

#include "picture_io/picture_codecs.h"
#include "picture_io/picture_file_shared.h"
#include "web/web_pictures.h"

namespace tessellon {
namespace {

// Turns picture bytes into bitmaps through a decoder installed at run time, and writes bitmaps out
// as PNG or BMP by hand. SetPictureDecoder fills the static held here, so it has to run before
// DecodePictureBytes can succeed; with no decoder set, a decode ends as a load error. Decoded RGBA
// is checked for size, cut to the requested part and flattened over white. On the way out
// EncodePictureBytes picks the encoder by format and refuses other formats with a reason.
PictureDecoder& Decoder() {
  static PictureDecoder decoder;
  return decoder;
}

// Table-driven CRC-32, one byte a step; the table is built on the first call. Because the value is
// inverted on entry and on return, passing an earlier result as `crc` continues the sum over
// further data.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written: a PNG chunk's CRC covers its type and data but not its
  // length. `type` must hold at least four characters.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives (15 + 3) & ~3 = 16. The
  // padding stays zero from the vector's fill.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(bitmap.Width()) * 3 + 3) & ~3u;
  const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(bitmap.Height());
  std::vector<std::uint8_t> out(54 + dataSize, 0);
  auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  le32(2, 54 + dataSize);
  le32(10, 54);
  le32(14, 40);
  le32(18, static_cast<std::uint32_t>(bitmap.Width()));
  le32(22, static_cast<std::uint32_t>(bitmap.Height()));
  out[26] = 1;
  out[28] = 24;
  le32(34, dataSize);
  for (int y = 0; y < bitmap.Height(); ++y) {
    // A positive height in the header means the bottom row comes first, so y = 0 lands in the last
    // row of the data.
    std::uint8_t* row = out.data() + 54 + std::size_t(bitmap.Height() - 1 - y) * rowBytes;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Pixel(x, y);
      row[3 * x] = BlueOf(c);
      row[3 * x + 1] = GreenOf(c);
      row[3 * x + 2] = RedOf(c);
    }
  }
  return out;
}

}  // namespace

void SetPictureDecoder(PictureDecoder decoder) { Decoder() = std::move(decoder); }

Bitmap ComposeOverWhite(const std::uint8_t* rgba, int sourceWidth, int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows step by the source's width, not the part's, so cropped columns are skipped; `width`
    // must not exceed `sourceWidth`.
    const std::uint8_t* in = rgba + std::size_t(y) * std::size_t(sourceWidth) * 4;
    std::uint8_t* out = bitmap.Data() + std::size_t(y) * bitmap.Stride();
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      const unsigned a = in[3];
      const unsigned white = 255 * (255 - a);
      // Adding 127 rounds to nearest. A value of 100 at alpha 128 gives (12800 + 32385 + 127) /
      // 255 = 177; alpha 0 gives 255 and alpha 255 keeps the value.
      for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((in[c] * a + white + 127) / 255);
    }
  }
  return bitmap;
}

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap) {
  // Each row is its filter byte (none) and the row's pixels.
  std::vector<std::uint8_t> raw;
  raw.reserve(std::size_t(bitmap.Height()) * (bitmap.Stride() + 1));
  for (int y = 0; y < bitmap.Height(); ++y) {
    raw.push_back(0);
    const std::uint8_t* row = bitmap.Data() + std::size_t(y) * bitmap.Stride();
    // PNG rows carry no padding, so this relies on Stride() being three bytes a pixel, in red,
    // green, blue order.
    raw.insert(raw.end(), row, row + bitmap.Stride());
  }
  // A zlib stream of stored blocks of at most 65535 bytes.
  std::vector<std::uint8_t> zlib{0x78, 0x01};
  std::size_t at = 0;
  // Runs at least once, so that even empty data gets its final block. 70000 bytes become a block
  // of 65535 with flag 0 and one of 4465 with flag 1.
  do {
    const std::size_t size = std::min<std::size_t>(65535, raw.size() - at);
    zlib.push_back(at + size == raw.size() ? 1 : 0);
    zlib.push_back(std::uint8_t(size));
    zlib.push_back(std::uint8_t(size >> 8));
    zlib.push_back(std::uint8_t(~size));
    zlib.push_back(std::uint8_t(~size >> 8));
    zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(at),
                raw.begin() + std::ptrdiff_t(at + size));
    at += size;
  } while (at < raw.size());
  // The Adler-32 that closes a zlib stream, taken over the raw rows and not over the block
  // headers.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBe32(zlib, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBe32(header, static_cast<std::uint32_t>(bitmap.Width()));
  PutBe32(header, static_cast<std::uint32_t>(bitmap.Height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", {});
  return out;
}

PictureLoadResult DecodePictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format,
                                     const PictureHeader&, const PictureRequest& request) {
  std::optional<DecodedPixels> decoded;
  if (Decoder()) decoded = Decoder()(bytes, format);
  // ComposeOverWhite reads through a bare pointer, so the buffer must match the stated size
  // exactly: 2 x 2 pixels need 16 bytes.
  if (!decoded || decoded->width <= 0 || decoded->height <= 0 ||
      decoded->rgba.size() != std::size_t(decoded->width) * std::size_t(decoded->height) * 4) {
    return PictureLoadFailure(PictureLoadResult::LoadError,
                              std::string("not a valid ") + PictureFormatName(format) + " picture");
  }
  const PictureSize part = RequestedPart(request, decoded->width, decoded->height);
  // The bitmap may be only a part, so the full decoded size travels beside it.
  return DecodedPicture(
      ComposeOverWhite(decoded->rgba.data(), decoded->width, part.width, part.height),
      decoded->width, decoded->height);
}

PictureSaveResult EncodePictureBytes(const Bitmap& bitmap, PictureFormat format,
                                     std::vector<std::uint8_t>& out) {
  if (format == PictureFormat::Png) {
    out = EncodePng(bitmap);
    return {};
  }
  if (format == PictureFormat::Bmp) {
    out = EncodeBmp(bitmap);
    return {};
  }
  return {PictureSaveResult::EncodeFailure,
          std::string("the page saves pictures as PNG or BMP, not ") + PictureFormatName(format)};
}

}  // namespace tessellon
