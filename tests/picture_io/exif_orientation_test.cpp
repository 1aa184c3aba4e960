// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG files with an EXIF orientation come in upright, in every read and in
// the size their header reports; malformed EXIF counts as none.
#include "picture_io/exif_orientation.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <array>
#include <string>
#include <vector>

#include "picture_io/file_picture_reader.h"
#include "picture_io/picture_file.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stored 144 x 128: at least 120 x 112 either way up, and not square, so
// that exchanged sides show.
constexpr int kStoredWidth = 144;
constexpr int kStoredHeight = 128;

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
constexpr std::array<TColor, 4> kCornerColour = {MakeColor(255, 0, 0), MakeColor(0, 255, 0),
                                                 MakeColor(0, 0, 255), MakeColor(255, 255, 255)};

// A JPEG whose four quarters are of the four corner colours.
Bytes QuarteredJpeg() {
  QImage image(kStoredWidth, kStoredHeight, QImage::Format_RGB32);
  for (int y = 0; y < kStoredHeight; ++y) {
    for (int x = 0; x < kStoredWidth; ++x) {
      const int corner = (y < kStoredHeight / 2 ? 0 : 2) + (x < kStoredWidth / 2 ? 0 : 1);
      const TColor c = kCornerColour[corner];
      image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(image));
  return Bytes(data.begin(), data.end());
}

void Put(Bytes& out, std::uint32_t value, int bytes, bool little) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (little ? i : bytes - 1 - i);
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// An APP1 "Exif" payload whose IFD0 holds a Make tag (pointing past the IFD)
// and then the Orientation tag, as cameras write them.
Bytes ExifPayload(int orientation, bool little) {
  Bytes p = {'E', 'x', 'i', 'f', 0, 0};
  if (little) {
    p.insert(p.end(), {'I', 'I'});
  } else {
    p.insert(p.end(), {'M', 'M'});
  }
  Put(p, 42, 2, little);
  Put(p, 8, 4, little);  // IFD0 right after the TIFF header
  Put(p, 2, 2, little);  // two entries
  Put(p, 0x010F, 2, little);
  Put(p, 2, 2, little);  // ASCII
  Put(p, 6, 4, little);
  Put(p, 8 + 2 + 2 * 12 + 4, 4, little);  // after the next-IFD offset
  Put(p, 0x0112, 2, little);
  Put(p, 3, 2, little);  // SHORT
  Put(p, 1, 4, little);
  Put(p, static_cast<std::uint32_t>(orientation), 2, little);
  Put(p, 0, 2, little);
  Put(p, 0, 4, little);  // no next IFD
  p.insert(p.end(), {'V', 'a', 'n', 't', 'r', 0});
  return p;
}

// The JPEG with an APP1 segment of `payload` right after its start marker.
Bytes WithApp1(Bytes jpeg, const Bytes& payload) {
  Bytes segment = {0xFF, 0xE1};
  Put(segment, static_cast<std::uint32_t>(payload.size() + 2), 2, false);
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// Which corner colour a pixel is nearest to.
int CornerOf(TColor pixel) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 4; ++i) {
    const int dr = RedOf(pixel) - RedOf(kCornerColour[i]);
    const int dg = GreenOf(pixel) - GreenOf(kCornerColour[i]);
    const int db = BlueOf(pixel) - BlueOf(kCornerColour[i]);
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

std::array<int, 4> CornersOf(const Bitmap& b) {
  const int right = b.Width() - 1, bottom = b.Height() - 1;
  return {CornerOf(b.Pixel(0, 0)), CornerOf(b.Pixel(right, 0)), CornerOf(b.Pixel(0, bottom)),
          CornerOf(b.Pixel(right, bottom))};
}

struct OrientationCase {
  int orientation;
  // The stored corner that lands in the upright top-left, top-right,
  // bottom-left and bottom-right corner.
  std::array<int, 4> upright;
};

// From the EXIF definitions: where the stored 0th row and 0th column go.
constexpr OrientationCase kOrientations[] = {
    {1, {TopLeft, TopRight, BottomLeft, BottomRight}},
    {2, {TopRight, TopLeft, BottomRight, BottomLeft}},
    {3, {BottomRight, BottomLeft, TopRight, TopLeft}},
    {4, {BottomLeft, BottomRight, TopLeft, TopRight}},
    {5, {TopLeft, BottomLeft, TopRight, BottomRight}},
    {6, {BottomLeft, TopLeft, BottomRight, TopRight}},
    {7, {BottomRight, TopRight, BottomLeft, TopLeft}},
    {8, {TopRight, BottomRight, TopLeft, BottomLeft}},
};

TEST(ExifOrientation, EveryOrientationLoadsUprightInEveryRead) {
  const Bytes plain = QuarteredJpeg();
  const testing::TempDir dir;
  const FilePictureReader reader;
  for (const OrientationCase& c : kOrientations) {
    for (const bool little : {true, false}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (little ? " II" : " MM"));
      const Bytes jpeg = WithApp1(plain, ExifPayload(c.orientation, little));
      const bool swapped = c.orientation >= 5;
      const int width = swapped ? kStoredHeight : kStoredWidth;
      const int height = swapped ? kStoredWidth : kStoredHeight;

      const PictureHeader header = PeekPictureHeader(jpeg, PictureFormat::Jpeg);
      EXPECT_EQ(header.orientation, c.orientation);
      EXPECT_EQ(header.width, width);
      EXPECT_EQ(header.height, height);

      const PictureLoadResult whole = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
      ASSERT_TRUE(whole.Ok_()) << whole.reason;
      ASSERT_EQ(whole.bitmap.Width(), width);
      ASSERT_EQ(whole.bitmap.Height(), height);
      EXPECT_EQ(CornersOf(whole.bitmap), c.upright);

      // Crop through the desktop's reader: the top-left of the upright picture.
      const std::string path = dir.File("photo" + std::to_string(c.orientation) + ".jpg");
      testing::WriteBytes(path, jpeg);
      const PictureRead crop = reader.Read(path, Placement::Crop);
      ASSERT_EQ(crop.kind, PictureRead::Ok) << crop.reason;
      EXPECT_EQ(crop.sourceWidth, width);
      EXPECT_EQ(crop.sourceHeight, height);
      ASSERT_GE(crop.bitmap.Width(), kPictureWidth);
      ASSERT_EQ(crop.bitmap.Height(), kPictureHeight);
      EXPECT_EQ(CornerOf(crop.bitmap.Pixel(0, 0)), c.upright[TopLeft]);
      EXPECT_EQ(CornerOf(crop.bitmap.Pixel(kPictureWidth - 1, 0)), c.upright[TopRight]);
      EXPECT_EQ(CornerOf(crop.bitmap.Pixel(kPictureWidth - 1, kPictureHeight - 1)),
                c.upright[BottomRight]);
      for (int y = 0; y < kPictureHeight; y += 37) {
        for (int x = 0; x < kPictureWidth; x += 41) {
          ASSERT_EQ(crop.bitmap.Pixel(x, y), whole.bitmap.Pixel(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(ExifOrientation, TurnedPicturesPlanTheWholeDecodeForACorner) {
  const Bytes plain = QuarteredJpeg();
  const PictureRequest corner{PictureRequest::TopLeft, kPictureWidth, kPictureHeight};
  const PictureHeader upright =
      PeekPictureHeader(WithApp1(plain, ExifPayload(1, true)), PictureFormat::Jpeg);
  const PictureHeader turned =
      PeekPictureHeader(WithApp1(plain, ExifPayload(6, true)), PictureFormat::Jpeg);
  EXPECT_EQ(PlannedDecodeBytes(turned, corner), PlannedDecodeBytes(turned, {}));
  EXPECT_LT(PlannedDecodeBytes(upright, corner), PlannedDecodeBytes(upright, {}));
}

// Overwrites `bytes` of the valid orientation-6 payload at `at` (counted from
// the start of the TIFF header), in little-endian order.
Bytes Mangled(std::size_t at, std::uint32_t value, int bytes) {
  Bytes p = ExifPayload(6, true);
  for (int i = 0; i < bytes; ++i) p[6 + at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return p;
}

TEST(ExifOrientation, MalformedExifLoadsAsStored) {
  const Bytes valid = ExifPayload(6, true);
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"not Exif", Bytes{'E', 'x', 'i', 'x', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}},
      {"signature only", Bytes{'E', 'x', 'i', 'f', 0, 0}},
      {"TIFF header cut", Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8}},
      {"IFD cut after its count", Bytes(valid.begin(), valid.begin() + 6 + 10)},
      {"IFD cut inside the orientation entry", Bytes(valid.begin(), valid.begin() + 6 + 30)},
      {"unknown byte order", Mangled(0, 'I' | 'X' << 8, 2)},
      {"not 42", Mangled(2, 43, 2)},
      {"IFD offset past the end", Mangled(4, 0xFFFFFFF0u, 4)},
      {"IFD offset at the last byte", Mangled(4, static_cast<std::uint32_t>(valid.size() - 7), 4)},
      {"IFD offset inside the TIFF header", Mangled(4, 2, 4)},
      {"huge entry count", Mangled(8, 0xFFFF, 2)},
      {"orientation as LONG", Mangled(8 + 2 + 12 + 2, 4, 2)},
      {"huge value count", Mangled(8 + 2 + 12 + 4, 0xFFFFFFFFu, 4)},
      {"value 0", Mangled(8 + 2 + 12 + 8, 0, 2)},
      {"value 9", Mangled(8 + 2 + 12 + 8, 9, 2)},
      {"value 0x0106", Mangled(8 + 2 + 12 + 8, 0x0106, 2)},
  };
  const Bytes plain = QuarteredJpeg();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExifOrientation(c.payload), kUprightOrientation);
    const Bytes jpeg = WithApp1(plain, c.payload);
    const PictureHeader header = PeekPictureHeader(jpeg, PictureFormat::Jpeg);
    EXPECT_EQ(header.kind, PictureHeader::Ok);
    EXPECT_EQ(header.width, kStoredWidth);
    EXPECT_EQ(header.height, kStoredHeight);
    const PictureLoadResult loaded = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
    ASSERT_TRUE(loaded.Ok_()) << loaded.reason;
    EXPECT_EQ(CornersOf(loaded.bitmap),
              (std::array<int, 4>{TopLeft, TopRight, BottomLeft, BottomRight}));
  }
  // The first EXIF segment decides, as viewers read it.
  const Bytes twice = WithApp1(WithApp1(plain, ExifPayload(3, false)), ExifPayload(6, true));
  EXPECT_EQ(PeekPictureHeader(twice, PictureFormat::Jpeg).orientation, 6);
}

}  // namespace
}  // namespace tessellon
