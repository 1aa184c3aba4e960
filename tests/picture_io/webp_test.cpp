// SPDX-License-Identifier: GPL-3.0-or-later
// WebP pictures, as box art saved from a browser often is: read like the
// other formats, judged by the same header checks.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

#include "batch/import_pictures.h"
#include "picture_io/picture_file.h"
#include "picture_io/picture_header.h"

namespace tessellon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// RGBA pixels: a gradient with a transparent left column.
std::vector<std::uint8_t> Pattern(int width, int height) {
  // Widening the first factor makes the whole product a size_t, so it is not computed in int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The value wraps from column 128 on, so the tests sample column 60, where it is 120. Column
      // 0 holds red 0 beneath its zero alpha.
      p[0] = static_cast<std::uint8_t>(x * 2);
      p[1] = static_cast<std::uint8_t>(y * 2);
      p[2] = 90;
      p[3] = x == 0 ? 0 : 255;
    }
  }
  return rgba;
}

Bytes Encoded(int width, int height, bool lossless) {
  const std::vector<std::uint8_t> rgba = Pattern(width, height);
  std::uint8_t* out = nullptr;
  // The stride is width * 4 because rows follow each other without gaps. libwebp allocates the
  // output and returns 0 on failure; the buffer must go back through WebPFree once it is copied.
  const std::size_t size = lossless
                               ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
                               : WebPEncodeRGBA(rgba.data(), width, height, width * 4, 90, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

TEST(WebpPictures, LosslessAndLossyReadAtTheirSizeWithTransparencyOverWhite) {
  for (const bool lossless : {true, false}) {
    const Bytes file = Encoded(130, 117, lossless);
    EXPECT_EQ(PictureFormatFromContent(file), PictureFormat::Webp);
    const PictureHeader header = PeekPictureHeader(file, PictureFormat::Webp);
    ASSERT_EQ(header.kind, PictureHeader::Ok) << header.reason;
    EXPECT_EQ(header.width, 130);
    EXPECT_EQ(header.height, 117);
    const PictureLoadResult loaded = LoadPictureBytes(file, PictureFormat::Webp);
    ASSERT_EQ(loaded.kind, PictureLoadResult::Ok) << loaded.reason;
    ASSERT_EQ(loaded.bitmap.Width(), 130);
    ASSERT_EQ(loaded.bitmap.Height(), 117);
    // Lossless must match exactly; the lossy file at quality 90 may be off by up to 24 steps.
    const int tolerance = lossless ? 0 : 24;
    // The stored red here is 0, so 255 can only come from the white underneath.
    EXPECT_NEAR(RedOf(loaded.bitmap.Pixel(0, 5)), 255, tolerance) << "transparent over white";
    EXPECT_NEAR(RedOf(loaded.bitmap.Pixel(60, 40)), 120, tolerance);
    EXPECT_NEAR(GreenOf(loaded.bitmap.Pixel(60, 40)), 80, tolerance);
    EXPECT_NEAR(BlueOf(loaded.bitmap.Pixel(60, 40)), 90, tolerance);
  }
  // Crop asks for the corner only.
  const PictureLoadResult corner = LoadPictureBytes(Encoded(300, 200, true), PictureFormat::Webp,
                                                    {PictureRequest::TopLeft, 120, 112});
  ASSERT_EQ(corner.kind, PictureLoadResult::Ok);
  EXPECT_EQ(corner.bitmap.Width(), 120);
  // The bitmap holds just the requested corner, while the source size still reports the whole
  // picture.
  EXPECT_EQ(corner.sourceWidth, 300);
}

TEST(WebpPictures, HeadersThatLieOrAnimateAreRefusedBeforeDecoding) {
  // A lossless header declaring 16384 x 16384: 268 megapixels.
  Bytes huge = Encoded(8, 8, true);
  // The edit below relies on this layout: the first chunk's tag stands at offset 12, after the
  // RIFF header.
  ASSERT_EQ(std::memcmp(huge.data() + 12, "VP8L", 4), 0);
  const std::uint32_t bits = 0x3FFF | (0x3FFFu << 14);
  // Offset 21 is the tag, the chunk size and one signature byte further on. Width and height are
  // stored there less one in 14 bits each, so 0x3FFF, or 16383, declares 16384.
  std::memcpy(huge.data() + 21, &bits, 4);
  EXPECT_EQ(PeekPictureHeader(huge, PictureFormat::Webp).kind, PictureHeader::TooLarge);
  EXPECT_EQ(LoadPictureBytes(huge, PictureFormat::Webp).kind, PictureLoadResult::TooLarge);

  // An extended header with the animation flag.
  Bytes animated = {'R', 'I', 'F', 'F', 22, 0,    0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
                    'X', 10,  0,   0,   0,  0x02, 0, 0, 0,   119, 0,   0,   111, 0,   0};
  // The declared size is 120 x 112, stored as 119 and 111, so the size gives no ground for refusal
  // and the flag 0x02 has to.
  const PictureHeader header = PeekPictureHeader(animated, PictureFormat::Webp);
  EXPECT_EQ(header.kind, PictureHeader::Damaged);
  EXPECT_EQ(header.reason, "the WebP file is an animation");

  // Cut short, and cut in its data.
  const Bytes whole = Encoded(130, 117, false);
  // Twenty bytes hold the RIFF header and one chunk header, but no picture data.
  const Bytes head(whole.begin(), whole.begin() + 20);
  EXPECT_EQ(LoadPictureBytes(head, PictureFormat::Webp).kind, PictureLoadResult::LoadError);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
  EXPECT_EQ(LoadPictureBytes(cut, PictureFormat::Webp).kind, PictureLoadResult::LoadError);
}

TEST(WebpPictures, NamedAndImportedLikeTheOtherFormats) {
  EXPECT_EQ(PictureFormatFromPath("box/Sonic (USA).WEBP"), PictureFormat::Webp);
  EXPECT_TRUE(IsPictureFileName("Sonic.webp", LetterCase::Exact));
  // Under LetterCase::Exact only the lower-case extension counts.
  EXPECT_FALSE(IsPictureFileName("Sonic.WEBP", LetterCase::Exact));
  EXPECT_TRUE(IsPictureFileName("Sonic.WEBP", LetterCase::Any));
  // A PNG under a WebP name is refused, as any file whose content is another type.
  const PictureLoadResult png = LoadPictureBytes(
      Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
      PictureFormat::Webp);
  // Sixteen bytes, the PNG signature and the start of its first chunk, are enough for the reason
  // to name the real type.
  EXPECT_EQ(png.kind, PictureLoadResult::LoadError);
  EXPECT_EQ(png.reason, "the file holds a PNG picture, not WebP");
}

}  // namespace
}  // namespace tessellon
