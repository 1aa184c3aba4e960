// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/jpeg_decode.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessellon {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// Level -1 is a warning: corrupt data the library would step over, a
// premature end. Anything else is a trace message.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0) Fail(info);
}

// Everything the decode touches lives here, outside the frame that
// longjmp returns to, so that no C++ object is left half-updated.
struct Decode {
  jpeg_decompress_struct info{};
  ErrorJump error{};
  Bitmap bitmap;
  std::vector<JSAMPLE> row;
  std::vector<std::uint8_t> stored;  // one stored row, for a turned or mirrored picture
  int orientation = kUprightOrientation;
};

// Adobe's CMYK as Photoshop writes it (inverted): each channel times K.
void CmykToRgb(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    const unsigned k = in[3];
    out[0] = static_cast<std::uint8_t>(k * in[0] / 255);
    out[1] = static_cast<std::uint8_t>(k * in[1] / 255);
    out[2] = static_cast<std::uint8_t>(k * in[2] / 255);
  }
}

void ReadRow(Decode& d, std::uint8_t* out, bool cmyk) {
  JSAMPROW line = cmyk || out == nullptr ? d.row.data() : out;
  if (jpeg_read_scanlines(&d.info, &line, 1) != 1) {
    std::snprintf(d.error.message, sizeof d.error.message, "the JPEG data ends early");
    std::longjmp(d.error.jump, 1);
  }
  if (cmyk && out != nullptr) CmykToRgb(d.row.data(), out, d.info.output_width);
}

// Where the pixels of stored row `y` go in the upright bitmap of an
// `orientation` picture stored `width` x `height`: the byte offset of its
// first pixel and the step from one pixel to the next.
struct RowPlace {
  std::ptrdiff_t first;
  std::ptrdiff_t step;
};

RowPlace PlaceOfRow(int orientation, std::ptrdiff_t y, std::ptrdiff_t width,
                    std::ptrdiff_t height) {
  constexpr std::ptrdiff_t kPixel = 3;
  // The upright bitmap's row length in bytes.
  const std::ptrdiff_t line = (SwapsSides(orientation) ? height : width) * kPixel;
  const std::ptrdiff_t lastColumn = (width - 1) * kPixel, lastRow = (width - 1) * line;
  switch (orientation) {
    case 2:
      return {y * line + lastColumn, -kPixel};
    case 3:
      return {(height - 1 - y) * line + lastColumn, -kPixel};
    case 4:
      return {(height - 1 - y) * line, kPixel};
    case 5:  // stored rows become columns, left to right, read downwards
      return {y * kPixel, line};
    case 6:
      return {(height - 1 - y) * kPixel, line};
    case 7:
      return {lastRow + (height - 1 - y) * kPixel, -line};
    case 8:
      return {lastRow + y * kPixel, -line};
    default:
      return {y * line, kPixel};
  }
}

void PlaceRow(const std::uint8_t* in, std::uint8_t* upright, RowPlace place, JDIMENSION width) {
  std::ptrdiff_t at = place.first;
  for (JDIMENSION x = 0; x < width; ++x, in += 3, at += place.step) {
    upright[at] = in[0];
    upright[at + 1] = in[1];
    upright[at + 2] = in[2];
  }
}

}  // namespace

JpegDecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureRequest& request,
                            int orientation) {
  JpegDecodeResult result;
  auto d = std::make_unique<Decode>();
  if (orientation >= 1 && orientation <= 8) d->orientation = orientation;
  jpeg_decompress_struct& info = d->info;
  info.err = jpeg_std_error(&d->error.manager);
  d->error.manager.error_exit = Fail;
  d->error.manager.emit_message = OnMessage;
  if (setjmp(d->error.jump)) {
    jpeg_destroy_decompress(&d->info);
    result.reason = d->error.message;
    return result;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (std::uint64_t{info.image_width} * info.image_height > kMaxPicturePixels) {
    std::snprintf(d->error.message, sizeof d->error.message, "the picture is %u x %u pixels",
                  info.image_width, info.image_height);
    std::longjmp(d->error.jump, 1);
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const bool upright = d->orientation == kUprightOrientation;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // A Cover request is read at full size too: the placement averages in
  // linear light, while a DCT-scaled read averages each block in the encoded
  // values, which darkens fine light detail (thin stripes, text) by several
  // dB at any size, however far above the box the scaled read stays.
  jpeg_start_decompress(&info);

  JDIMENSION rows = info.output_height;
  if (request.kind == PictureRequest::TopLeft && upright) {
    // One block more than asked: smoothed colour upsampling reads a column
    // beyond, so the last kept column is then exactly as in a whole decode.
    // The library widens the cut further to whole blocks; rows are exact.
    constexpr JDIMENSION kBeyond = 32;
    JDIMENSION left = 0;
    JDIMENSION width =
        std::min(info.output_width, static_cast<JDIMENSION>(std::max(request.width, 1)) + kBeyond);
    if (width < info.output_width) jpeg_crop_scanline(&info, &left, &width);
    rows = std::min(info.output_height, static_cast<JDIMENSION>(std::max(request.height, 1)));
  }
  d->row.resize(std::size_t{info.output_width} * static_cast<std::size_t>(info.output_components));
  if (upright) {
    d->bitmap = Bitmap(static_cast<int>(info.output_width), static_cast<int>(rows));
    for (JDIMENSION y = 0; y < rows; ++y)
      ReadRow(*d, d->bitmap.Data() + y * d->bitmap.Stride(), cmyk);
  } else {
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    d->bitmap = SwapsSides(d->orientation) ? Bitmap(height, width) : Bitmap(width, height);
    d->stored.resize(std::size_t{info.output_width} * 3);
    for (JDIMENSION y = 0; y < rows; ++y) {
      ReadRow(*d, d->stored.data(), cmyk);
      PlaceRow(d->stored.data(), d->bitmap.Data(), PlaceOfRow(d->orientation, y, width, height),
               info.output_width);
    }
  }
  if (rows < info.output_height) {
    // The rows below are entropy-decoded without being made into pixels, so
    // damage there is still found. The last row is read rather than skipped:
    // skipping to the very end would stop reading the file.
    const JDIMENSION below = info.output_height - rows;
    if (below > 1) jpeg_skip_scanlines(&info, below - 1);
    ReadRow(*d, nullptr, cmyk);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!upright && request.kind == PictureRequest::TopLeft) {
    // Cut to the corner asked for: a copy that small fits the decoder's
    // allowance in the memory the read planned.
    const int width = std::min(d->bitmap.Width(), std::max(request.width, 1));
    const int height = std::min(d->bitmap.Height(), std::max(request.height, 1));
    d->bitmap.Resize(width, height);
  }
  result.kind = JpegDecodeResult::Decoded;
  result.bitmap = std::move(d->bitmap);
  return result;
}

}  // namespace tessellon
