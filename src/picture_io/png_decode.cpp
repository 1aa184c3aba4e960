// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/png_decode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tessellon {
namespace {

// Ancillary chunks the picture does not need and that cost more than their
// bytes to read: compressed or uncompressed text, profiles, palettes of
// suggestions, Exif.
constexpr png_byte kSkippedChunks[] = "iCCP\0iTXt\0sPLT\0tEXt\0zTXt\0eXIf";
constexpr int kSkippedChunkCount = 6;
// The most any chunk that is still read may allocate.
constexpr png_alloc_size_t kChunkMemoryLimit = 1 << 20;

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::string error;
  // Rows libpng decodes (each pass's rows for an interlaced picture), and
  // how many there are: after the last one, the picture is complete.
  std::uint64_t rowsDecoded = 0;
  std::uint64_t rowsExpected = 0;
};

bool Complete(const Source& source) {
  return source.rowsExpected != 0 && source.rowsDecoded >= source.rowsExpected;
}

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // After the last row libpng would inflate whatever compressed data
  // follows, to the end: it is not handed over.
  if (Complete(*source)) png_longjmp(png, 1);
  if (source->bytes.size() - source->at < length) png_error(png, "the file ends too early");
  std::memcpy(out, source->bytes.data() + source->at, length);
  source->at += length;
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  if (source->error.empty()) source->error = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // as the other readers: not a failure

// Runs on every decoded row before it is handed over; it only counts.
void CountRow(png_structp png, png_row_infop, png_bytep) {
  ++static_cast<Source*>(png_get_io_ptr(png))->rowsDecoded;
}

struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;  // 3, or 4 with alpha
  int passes = 1;
};

// Reads the chunks before the picture data and sets the output to 8-bit RGB
// or RGBA. Only trivially destructible locals: libpng leaves by longjmp.
bool ReadLayout(png_structp png, png_infop info, Layout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
  png_set_chunk_malloc_max(png, kChunkMemoryLimit);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  png_set_expand(png);  // palette and low-depth grey to 8 bits, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_read_user_transform_fn(png, CountRow);
  layout.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout.width = png_get_image_width(png, info);
  layout.height = png_get_image_height(png, info);
  layout.channels = png_get_channels(png, info);
  return (layout.channels == 3 || layout.channels == 4) && png_get_bit_depth(png, info) == 8;
}

// Every row of every pass; `rows[y]` is where row y goes (a scratch row for
// rows that are not kept, when there is one pass).
bool ReadRows(png_structp png, const Layout& layout, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return Complete(*static_cast<Source*>(png_get_io_ptr(png)));
  for (int pass = 0; pass < layout.passes; ++pass) {
    for (png_uint_32 y = 0; y < layout.height; ++y) png_read_row(png, rows[y], nullptr);
  }
  return true;  // the end of the file is never read: nothing after the picture is inflated
}

// One row of RGB or RGBA into the bitmap, transparency over white.
void PutRow(const png_byte* in, int channels, int width, std::uint8_t* out) {
  if (channels == 3) {
    std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
    return;
  }
  for (int x = 0; x < width; ++x) {
    const unsigned a = in[4 * x + 3];
    const unsigned white = 255 * (255 - a);
    for (int c = 0; c < 3; ++c) {
      out[3 * x + c] = static_cast<std::uint8_t>((in[4 * x + c] * a + white + 127) / 255);
    }
  }
}

}  // namespace

PngDecodeResult DecodePng(std::span<const std::uint8_t> bytes, const PictureRequest& request) {
  PngDecodeResult result;
  Source source{bytes, 0, {}, 0, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  if (png == nullptr) {
    result.reason = "cannot start the PNG decoder";
    return result;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    result.reason = "cannot start the PNG decoder";
    return result;
  }
  png_set_read_fn(png, &source, ReadBytes);

  Layout layout;
  bool ok = ReadLayout(png, info, layout);
  if (ok) {
    source.rowsExpected = layout.height;
    if (layout.passes > 1) {
      source.rowsExpected = 0;
      for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(layout.width, pass) != 0) {
          source.rowsExpected += PNG_PASS_ROWS(layout.height, pass);
        }
      }
    }
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    int keepWidth = width, keepHeight = height;
    if (request.kind == PictureRequest::TopLeft) {
      keepWidth = std::min(width, std::max(request.width, 1));
      keepHeight = std::min(height, std::max(request.height, 1));
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * layout.channels;
    // An interlaced picture is built up over seven passes, so all of it is
    // held; otherwise one row at a time, rows not kept into scratch.
    const bool whole = layout.passes > 1;
    std::vector<png_byte> pixels(rowBytes * (whole ? static_cast<std::size_t>(height) : 1));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height), pixels.data());
    if (whole) {
      for (int y = 0; y < height; ++y) rows[y] = pixels.data() + rowBytes * y;
    }
    result.bitmap = Bitmap(keepWidth, keepHeight);
    if (whole) {
      ok = ReadRows(png, layout, rows.data());
      for (int y = 0; ok && y < keepHeight; ++y) {
        PutRow(rows[y], layout.channels, keepWidth,
               result.bitmap.Data() + result.bitmap.Stride() * y);
      }
    } else {
      // Row by row, so that each row is put into the bitmap as it comes.
      Layout one = layout;
      one.height = 1;
      for (int y = 0; ok && y < height; ++y) {
        ok = ReadRows(png, one, rows.data());
        if (ok && y < keepHeight) {
          PutRow(pixels.data(), layout.channels, keepWidth,
                 result.bitmap.Data() + result.bitmap.Stride() * y);
        }
      }
    }
    result.width = width;
    result.height = height;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    result.bitmap = Bitmap();
    result.reason =
        source.error.empty() ? "not a PNG picture this reader can decode" : source.error;
    return result;
  }
  result.kind = PngDecodeResult::Decoded;
  return result;
}

}  // namespace tessellon
