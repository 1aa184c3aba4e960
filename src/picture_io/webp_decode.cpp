// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/webp_decode.h"

#include <webp/decode.h>

#include <algorithm>

namespace tessellon {

// Decodes the whole WebP into a buffer that libwebp allocates, then copies the wanted pixels into
// an opaque Bitmap. Header data is read first, so damaged files and animations are turned away
// before any pixels are decoded. The result starts as Damaged and becomes Decoded only at the very
// end, so each early return needs to set just the reason.
WebpDecodeResult DecodeWebp(std::span<const std::uint8_t> bytes, const PictureRequest& request) {
  WebpDecodeResult result;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    result.reason = "the WebP decoder could not start";
    return result;
  }
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) {
    result.reason = "the WebP file is damaged";
    return result;
  }
  if (config.input.has_animation) {
    result.reason = "the WebP file is an animation";
    return result;
  }
  config.output.colorspace = MODE_RGBA;
  if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK) {
    WebPFreeDecBuffer(&config.output);
    result.reason = "the WebP file is damaged";
    return result;
  }
  const WebPRGBABuffer& rgba = config.output.u.RGBA;
  result.width = config.output.width;
  result.height = config.output.height;
  int width = result.width, height = result.height;
  if (request.kind == PictureRequest::TopLeft) {
    // The lower bound of 1 keeps the bitmap from being empty: a requested width of 0 on a picture
    // 300 wide gives one column.
    width = std::min(width, std::max(request.width, 1));
    height = std::min(height, std::max(request.height, 1));
  }
  result.bitmap = Bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.rgba + static_cast<std::ptrdiff_t>(y) * rgba.stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + 4 * x;
      // Over white, as a transparent PNG pixel is.
      const unsigned alpha = p[3];
      const auto over = [alpha](unsigned channel) {
        // Adding 127 rounds to the nearest value: channel 10 at alpha 100 gives 40652 / 255 = 159,
        // where plain truncation would give 158.
        return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
      };
      result.bitmap.SetPixel(x, y, MakeColor(over(p[0]), over(p[1]), over(p[2])));
    }
  }
  WebPFreeDecBuffer(&config.output);
  result.kind = WebpDecodeResult::Decoded;
  return result;
}

}  // namespace tessellon
