// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files: readers chosen by extension, exact writers, bad input.
#include "picture_io/picture_file.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "picture/picture_intake.h"
#include "support/declared_size_png.h"
#include "support/noise_picture.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// A picture of exactly `count` colours (count >= 1).
Bitmap WithColours(int count, int width = 120, int height = 112) {
  // The seed is the count itself, so a given count yields the same picture on each run and a
  // failure can be repeated.
  std::mt19937 random(static_cast<std::uint32_t>(count));
  std::vector<TColor> colours;
  std::set<TColor> seen;
  while (static_cast<int>(colours.size()) < count) {
    const TColor c = random() & 0xFFFFFF;
    // The generator can give a colour twice; insert then reports false and the repeat is dropped,
    // so the loop ends with exactly `count` different colours.
    if (seen.insert(c).second) colours.push_back(c);
  }
  Bitmap bitmap(width, height);
  // The first `count` pixels take the colours in order, so none can be missing by chance; the rest
  // are drawn at random. With 257 colours at width 120 the last one lands on column 16 of row 2.
  // This needs a picture of at least `count` pixels.
  for (int i = 0; i < width * height; ++i) {
    bitmap.SetPixel(
        i % width, i / width,
        colours[static_cast<std::size_t>(
            i < count ? i : static_cast<int>(random() % static_cast<unsigned>(count)))]);
  }
  return bitmap;
}

// A quality of -1 leaves the choice to Qt's writer. The EXPECT does not stop the test: after a
// failed write the caller still gets whatever reached the buffer.
Bytes QtEncode(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << format;
  return Bytes(data.begin(), data.end());
}

// Up to 19 steps of noise on red give the encoder more to store than a smooth ramp would. Red
// wraps at 256: x = 250 with noise 10 becomes 4. The fixed seed keeps the pixels the same from run
// to run, which matters to the tests that cut or damage the encoded bytes at set fractions.
QImage PhotoImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(
          x, y, qRgb((x + static_cast<int>(random() % 20)) % 256, (y * 2) % 256, (x + y) % 256));
    }
  }
  return image;
}

Bytes Save(const Bitmap& bitmap, PictureFormat format) {
  Bytes bytes;
  // A failed save is recorded but the bytes are returned all the same, which is why tests that
  // index into them assert the size first.
  EXPECT_TRUE(SavePictureBytes(bitmap, format, bytes).Ok());
  return bytes;
}

TEST(PictureFormatFromPath, ByExtensionInAnyCase) {
  EXPECT_EQ(PictureFormatFromPath("a.bmp"), PictureFormat::Bmp);
  EXPECT_EQ(PictureFormatFromPath("photo.JPG"), PictureFormat::Jpeg);
  EXPECT_EQ(PictureFormatFromPath("/x/y.Jpeg"), PictureFormat::Jpeg);
  EXPECT_EQ(PictureFormatFromPath("a.b.GIF"), PictureFormat::Gif);
  // A name that is nothing but an extension counts as well, unlike in std::filesystem, where
  // ".png" has a stem and no extension.
  EXPECT_EQ(PictureFormatFromPath(".png"), PictureFormat::Png);
  EXPECT_EQ(PictureFormatFromPath("x.pngx"), std::nullopt);
  EXPECT_EQ(PictureFormatFromPath("png"), std::nullopt);
  // The dot here belongs to a folder; only the last part of the path may decide the format.
  EXPECT_EQ(PictureFormatFromPath("dir.png/file"), std::nullopt);
  EXPECT_EQ(PictureFormatFromPath("x.tif"), std::nullopt);
}

TEST(PictureFiles, LosslessFormatsReadBackExactlyInTheirStoredLayout) {
  const struct {
    PictureFormat format;
    // At 3 bytes a pixel, 121 pixels take 363 bytes and the row is padded to 364. Mishandled
    // padding would shift the rows and fail the exact comparison below.
    int width, height;  // odd sizes: BMP rows are padded to 4 bytes
    // PNG offset 24 is 8 signature bytes, 8 for the chunk's length and type, and 8 for width and
    // height; the colour type follows at 25. BMP offset 28 is the 14-byte file header plus 14
    // bytes into the info header. It is the low byte of a 16-bit field, enough for the value 24.
    std::size_t at;     // a header byte that tells the stored layout
    std::uint8_t value;
    const char* what;
  } cases[] = {
      {PictureFormat::Png, 130, 117, 24, 8, "PNG bit depth 8"},
      {PictureFormat::Png, 130, 117, 25, 2, "PNG colour type RGB"},
      {PictureFormat::Bmp, 121, 113, 0, 'B', "BMP signature"},
      {PictureFormat::Bmp, 121, 113, 28, 24, "BMP bits per pixel"},
  };
  unsigned seed = 1;
  for (const auto& c : cases) {
    const Bitmap bitmap = Noise(c.width, c.height, seed++);
    const Bytes bytes = Save(bitmap, c.format);
    ASSERT_GT(bytes.size(), c.at) << c.what;
    EXPECT_EQ(bytes[c.at], c.value) << c.what;
    const PictureLoadResult read = LoadPictureBytes(bytes, c.format);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << c.what << ": " << read.reason;
    EXPECT_EQ(read.bitmap, bitmap) << c.what;
  }
}

TEST(PictureFiles, JpegIsQuality100) {
  const Bitmap bitmap = WithColours(40);
  const Bytes jpeg = Save(bitmap, PictureFormat::Jpeg);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Quality 100 scales every quantisation value to 1.
  bool sawTable = false;
  // The scan looks for the marker that opens a quantisation table segment. It can run over the raw
  // bytes because in JPEG's coded data a 0xFF is followed by a stuffed zero, so the pair 0xFF 0xDB
  // does not turn up there.
  for (std::size_t i = 0; i + 4 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDB) continue;
    // The length is big-endian and counts its own two bytes but not the marker, so the segment
    // ends at i + 2 + length.
    const std::size_t length = static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
    // One segment may hold several tables of 65 bytes: one byte with precision and table number,
    // then 64 values. A length of 67 gives one pass of this loop, a length of 132 gives two.
    for (std::size_t at = i + 4; at < i + 2 + length; at += 65) {
      ASSERT_EQ(jpeg[at] >> 4, 0) << "8-bit table";
      for (std::size_t k = 1; k <= 64; ++k) ASSERT_EQ(jpeg[at + k], 1);
      sawTable = true;
    }
  }
  // Without this check a file in which no table was found would pass, since the loop above would
  // have asserted nothing.
  EXPECT_TRUE(sawTable);
  // Even at quality 100 JPEG is not exact, so only the size is compared after reading back.
  const PictureLoadResult read = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  ASSERT_EQ(read.bitmap.Width(), 120);
  ASSERT_EQ(read.bitmap.Height(), 112);
}

TEST(PictureFiles, GifRoundTripIsExact) {
  // The counts lie at, just below and just above powers of two, where the size of the colour table
  // changes, and include both ends, 1 and 256.
  for (int count : {1, 2, 3, 63, 64, 129, 256}) {
    // The size varies with the count, so rows of different lengths are covered: 129 colours give
    // 123 x 116. The smallest possible size is 120 x 112.
    const Bitmap bitmap = WithColours(count, 120 + count % 7, 112 + count % 5);
    const Bytes gif = Save(bitmap, PictureFormat::Gif);
    // The 6-byte signature and version and the 7-byte screen descriptor come before the colour
    // table, so byte 10 can be read once the file is longer than 13.
    ASSERT_GT(gif.size(), 13u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
    // The low three bits of the descriptor's packed byte hold the number of table bits less one: a
    // stored 7 means 8 bits, or 256 entries.
    const int tableBits = (gif[10] & 7) + 1;
    // The search starts at 2 because the field cannot express a smaller table. One colour
    // therefore expects 2 entries, 3 colours expect 4, and 129 expect 256.
    int expectedSize = 2;  // the smallest power of two that holds the colours
    while (expectedSize < count) expectedSize *= 2;
    EXPECT_EQ(1 << tableBits, expectedSize) << count;
    const PictureLoadResult read = LoadPictureBytes(gif, PictureFormat::Gif);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    EXPECT_EQ(read.bitmap, bitmap) << count << " colours";
  }
}

TEST(PictureFiles, GifRefusesMoreThan256Colours) {
  TempDir dir;
  const std::string path = dir.File("x.gif");
  const PictureSaveResult saved = SavePictureFile(WithColours(257), path, PictureFormat::Gif);
  EXPECT_EQ(saved.kind, PictureSaveResult::EncodeFailure);
  // The reason has to name the limit, so that a user can tell why the save was refused.
  EXPECT_NE(saved.reason.find("256"), std::string::npos) << saved.reason;
  // A refused picture must not leave an empty or partial file at the target path.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PictureFiles, SaveAndLoadThroughFiles) {
  TempDir dir;
  const Bitmap bitmap = WithColours(63);
  for (const char* name : {"a.bmp", "b.GIF", "c.png", "d.jpg"}) {
    const std::string path = dir.File(name);
    // Dereferencing the optional is valid because the four names in the list have known
    // extensions; a new name without one would make this undefined.
    ASSERT_TRUE(SavePictureFile(bitmap, path, *PictureFormatFromPath(path)).Ok()) << name;
    const PictureLoadResult read = LoadPictureFile(path);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << name << ": " << read.reason;
    // JPEG loses detail, so for that file the test asks only that it loads.
    if (std::string(name) != "d.jpg") {
      EXPECT_EQ(read.bitmap, bitmap) << name;
    }
  }
  // An existing file is replaced.
  const std::string path = dir.File("c.png");
  ASSERT_TRUE(SavePictureFile(Bitmap(130, 120, MakeColor(1, 2, 3)), path, PictureFormat::Png).Ok());
  EXPECT_EQ(LoadPictureFile(path).bitmap, Bitmap(130, 120, MakeColor(1, 2, 3)));
  // The missing folders are not created, and the result differs from the EncodeFailure given for a
  // picture the format cannot hold.
  EXPECT_EQ(SavePictureFile(bitmap, dir.File("no/such/folder/x.png"), PictureFormat::Png).kind,
            PictureSaveResult::CreateFailure);
}

TEST(PictureFiles, UpperCaseJpgIsReadAsJpeg) {
  TempDir dir;
  const std::string path = dir.File("photo.JPG");
  // The bytes come from Qt's own writer at quality 90 rather than from SavePictureBytes, so the
  // reader meets a file that the program did not write.
  WriteBytes(path, QtEncode(PhotoImage(160, 120), "jpeg", 90));
  const PictureLoadResult read = LoadPictureFile(path);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  EXPECT_EQ(read.bitmap.Width(), 160);
  EXPECT_EQ(read.bitmap.Height(), 120);
}

TEST(PictureFiles, TransparentPixelsAreComposedOverWhite) {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 0));
  image.setPixel(1, 0, qRgba(255, 0, 0, 128));
  image.setPixel(2, 0, qRgba(10, 20, 30, 255));
  image.setPixel(3, 0, qRgba(0, 0, 0, 64));
  const PictureLoadResult read = LoadPictureBytes(QtEncode(image, "png"), PictureFormat::Png);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  // The hidden colour 10, 20, 30 must leave no trace where alpha is 0.
  EXPECT_EQ(read.bitmap.Pixel(0, 0), MakeColor(255, 255, 255));
  // Each channel becomes (c * a + 255 * (255 - a)) / 255. With alpha 128, green and blue of 0 give
  // 127 and red stays 255; black with alpha 64 gives 191.
  EXPECT_EQ(read.bitmap.Pixel(1, 0), MakeColor(255, 127, 127));
  EXPECT_EQ(read.bitmap.Pixel(2, 0), MakeColor(10, 20, 30));
  EXPECT_EQ(read.bitmap.Pixel(3, 0), MakeColor(191, 191, 191));
}

// A picture with nothing visible comes in white, in every placement, and
// is stored like any other: no division by a zero alpha, no empty result.
TEST(PictureFiles, FullyTransparentPictureComesInWhiteInEveryPlacement) {
  QImage image(300, 50, QImage::Format_ARGB32);
  image.fill(qRgba(0, 0, 0, 0));
  const std::vector<std::uint8_t> png = QtEncode(image, "png");
  const TColor white = MakeColor(255, 255, 255);
  for (const Placement placement : {Placement::Crop, Placement::Fit, Placement::Fill}) {
    SCOPED_TRACE(static_cast<int>(placement));
    const PictureLoadResult read = LoadPictureBytes(png, PictureFormat::Png, RequestFor(placement));
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    // The file's size is passed beside the bitmap because a read made for a request may return
    // fewer pixels than the file has.
    const PictureIntake intake =
        TakeInPicture(read.bitmap, {placement}, read.sourceWidth, read.sourceHeight);
    if (placement == Placement::Crop) {
      EXPECT_FALSE(intake.Ok());  // 50 rows are fewer than the frame's 112
      continue;
    }
    ASSERT_TRUE(intake.Ok());
    // Fit: the 120 x 20 band in the middle is white, the rest the black
    // background; Fill: all white.
    const int top = placement == Placement::Fit ? 46 : 0;
    // Fit scales 300 x 50 by 120 / 300 = 0.4 to 120 x 20. Of the 112 rows 92 are left over, 46
    // above and 46 below, so the band covers rows 46 to 65 and `bottom` is exclusive.
    const int bottom = placement == Placement::Fit ? 66 : 112;
    for (int y = 0; y < 112; ++y) {
      // The bars are compared with (1, 0, 0), one step of red away from pure black.
      const TColor expected = y >= top && y < bottom ? white : MakeColor(1, 0, 0);
      EXPECT_EQ(intake.picture.Pixel(60, y), expected) << "row " << y;
    }
  }
}

// Output callback for giflib, which hands back through UserData the pointer given to EGifOpen. The
// return value is the number of bytes taken; anything other than `length` counts as a write error.
int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

TEST(PictureFiles, GifTransparentIndexIsWhite) {
  Bytes gif;
  int error = 0;
  GifFileType* file = EGifOpen(&gif, AppendBytes, &error);
  ASSERT_NE(file, nullptr);
  // Index 1 is black in the table and is marked transparent below, so white at that pixel can only
  // come from the transparency.
  GifColorType colours[2] = {{200, 10, 10}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  // Transparency needs the GIF89a version, and the version is written together with the screen
  // descriptor, so this call has to come first.
  EGifSetGifVersion(file, true);
  ASSERT_EQ(EGifPutScreenDesc(file, 2, 1, 8, 0, map), GIF_OK);
  GraphicsControlBlock control{};
  control.TransparentColor = 1;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // A graphics control block applies to the image that follows it, so it must be written before
  // the image descriptor.
  ASSERT_EQ(EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(file, 0, 0, 2, 1, false, nullptr), GIF_OK);
  GifPixelType line[2] = {0, 1};
  ASSERT_EQ(EGifPutLine(file, line, 2), GIF_OK);
  // Closing writes the trailer, so `gif` is a complete file only after this call. giflib works on
  // its own copy of the colour map, which leaves `map` to be freed here.
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  const PictureLoadResult read = LoadPictureBytes(gif, PictureFormat::Gif);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  EXPECT_EQ(read.bitmap.Pixel(0, 0), MakeColor(200, 10, 10));
  EXPECT_EQ(read.bitmap.Pixel(1, 0), MakeColor(255, 255, 255));
}

TEST(PictureFiles, DamagedFilesAreLoadErrors) {
  const Bitmap bitmap = WithColours(200, 200, 150);
  for (PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp, PictureFormat::Gif}) {
    const Bytes whole = Save(bitmap, format);
    // At 0.95 the header and most of the pixels are still there, so the reader has to notice the
    // missing tail instead of returning a partly filled picture.
    for (double part : {0.1, 0.5, 0.95}) {
      const Bytes cut(whole.begin(),
                      whole.begin() + static_cast<long>(static_cast<double>(whole.size()) * part));
      EXPECT_EQ(LoadPictureBytes(cut, format).kind, PictureLoadResult::LoadError)
          << static_cast<int>(format) << " cut to " << part;
    }
  }
  const Bytes jpeg = QtEncode(PhotoImage(640, 480), "jpeg", 90);
  const Bytes truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
  // libjpeg treats a premature end as a mere warning and fills in the rest of the picture, so a
  // LoadError here means that the warning was taken as damage.
  const PictureLoadResult cut = LoadPictureBytes(truncated, PictureFormat::Jpeg);
  EXPECT_EQ(cut.kind, PictureLoadResult::LoadError);
  EXPECT_NE(cut.reason, "");
  Bytes damaged = jpeg;
  std::mt19937 random(8);
  // The 300 overwritten bytes start a third of the way in, past the headers and inside the coded
  // data, while the file keeps its length. The fixed seed makes the damage the same on each run.
  for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 300; ++i)
    damaged[i] = static_cast<std::uint8_t>(random());
  EXPECT_EQ(LoadPictureBytes(damaged, PictureFormat::Jpeg).kind, PictureLoadResult::LoadError);
  Bytes headerDamaged = jpeg;
  // The first two bytes stay, so the file still begins like a JPEG and the failure has to come
  // from the segments behind them.
  for (std::size_t i = 2; i < 40; ++i) headerDamaged[i] = 0xEE;
  EXPECT_EQ(LoadPictureBytes(headerDamaged, PictureFormat::Jpeg).kind,
            PictureLoadResult::LoadError);
  for (PictureFormat format :
       {PictureFormat::Png, PictureFormat::Bmp, PictureFormat::Gif, PictureFormat::Jpeg}) {
    EXPECT_EQ(LoadPictureBytes({}, format).kind, PictureLoadResult::LoadError);
  }
}

TEST(PictureFiles, ReadersOnSeveralThreadsJudgeTheirOwnFiles) {
  // Damage is told apart per thread: a damaged JPEG read on one thread does
  // not fail a sound one read at the same time on another.
  const Bytes sound = QtEncode(PhotoImage(320, 240), "jpeg", 90);
  const Bytes damaged(sound.begin(), sound.begin() + static_cast<long>(sound.size() * 2 / 3));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    // `t` is copied because the loop goes on changing it; the other variables are shared by
    // reference and outlive the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        // Threads 0 and 2 start with the sound file, 1 and 3 with the damaged one, and each then
        // alternates, so both kinds are likely to be read at the same moment.
        const bool good = (t + i) % 2 == 0;
        const PictureLoadResult read =
            LoadPictureBytes(good ? sound : damaged, PictureFormat::Jpeg);
        // Both mistakes count: a sound file refused and a damaged one accepted.
        if ((read.kind == PictureLoadResult::Ok) != good) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the messages
// are collected in a variable outside the test.
std::vector<std::string> logged;
void LogForTest(QtMsgType, const QMessageLogContext&, const QString& text) {
  logged.push_back(text.toStdString());
}

TEST(PictureFiles, TheMessageHandlerIsGivenBack) {
  // Reads borrow Qt's message handler; afterwards the one in place before
  // is back and gets every message, also those of a read that logged.
  const Bytes sound = QtEncode(PhotoImage(64, 64), "jpeg", 90);
  const Bytes damaged(sound.begin(), sound.begin() + static_cast<long>(sound.size() / 2));
  logged.clear();
  const QtMessageHandler original = qInstallMessageHandler(&LogForTest);
  // The damaged file is read first, so the handler must also be handed back after a read that
  // fails.
  EXPECT_EQ(LoadPictureBytes(damaged, PictureFormat::Jpeg).kind, PictureLoadResult::LoadError);
  EXPECT_EQ(LoadPictureBytes(sound, PictureFormat::Jpeg).kind, PictureLoadResult::Ok);
  qWarning("after the reads");
  // Installing returns the handler being replaced, so this one call restores the original and
  // shows which handler the reads left in place.
  const QtMessageHandler after = qInstallMessageHandler(original);
  EXPECT_EQ(after, &LogForTest);
  EXPECT_EQ(logged, std::vector<std::string>{"after the reads"})
      << "the decoder's warning was taken";
}

TEST(PictureFiles, HugeDeclaredSizeIsRefusedBeforeDecoding) {
  // How fast the refusal is (no decoding first) is measured by picture_bench.
  const PictureLoadResult read = LoadPictureBytes(HugePng(30000, 30000), PictureFormat::Png);
  // The header declares 900 million pixels, which at 3 bytes each would need 2.7 GB.
  EXPECT_EQ(read.kind, PictureLoadResult::TooLarge) << read.reason;
  EXPECT_NE(read.reason.find("30000 x 30000"), std::string::npos) << read.reason;
  EXPECT_TRUE(read.bitmap.Empty());
  // Within the pixel limit the same damaged data is an ordinary load error.
  EXPECT_EQ(LoadPictureBytes(HugePng(300, 200), PictureFormat::Png).kind,
            PictureLoadResult::LoadError);
}

TEST(PictureFiles, ContentMustMatchTheExtension) {
  TempDir dir;
  WriteBytes(dir.File("x.png"), {'h', 'e', 'l', 'l', 'o', '\n'});
  const PictureLoadResult text = LoadPictureFile(dir.File("x.png"));
  EXPECT_EQ(text.kind, PictureLoadResult::LoadError);
  EXPECT_NE(text.reason, "");
  WriteBytes(dir.File("png.jpg"), Save(WithColours(5), PictureFormat::Png));
  // Here the content is a sound picture of another supported type. The reader must refuse it and
  // not switch format by itself.
  EXPECT_EQ(LoadPictureFile(dir.File("png.jpg")).kind, PictureLoadResult::LoadError);
  WriteBytes(dir.File("bmp.gif"), Save(WithColours(5), PictureFormat::Bmp));
  EXPECT_EQ(LoadPictureFile(dir.File("bmp.gif")).kind, PictureLoadResult::LoadError);
  EXPECT_EQ(LoadPictureFile(dir.File("missing.png")).kind, PictureLoadResult::LoadError);
  WriteBytes(dir.File("x.tiff"), Save(WithColours(5), PictureFormat::Png));
  // The bytes are a valid PNG, yet the unknown extension settles the result, and it has a kind of
  // its own, apart from LoadError.
  EXPECT_EQ(LoadPictureFile(dir.File("x.tiff")).kind, PictureLoadResult::UnknownFormat);
}

TEST(PictureFiles, SmallPicturesLoad) {
  // Refusing pictures below 120 x 112 is the callers' rule, not the reader's.
  const PictureLoadResult read = LoadPictureBytes(
      Save(Bitmap(1, 1, MakeColor(9, 9, 9)), PictureFormat::Png), PictureFormat::Png);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok);
  EXPECT_EQ(read.bitmap, Bitmap(1, 1, MakeColor(9, 9, 9)));
}

}  // namespace
}  // namespace tessellon

namespace tessellon {
namespace {

// Peak signal-to-noise ratio in dB over the three colour bytes; higher means more alike. The loops
// use the size of `one`, so `two` must be at least as large.
double PlacedPsnr(const Bitmap& one, const Bitmap& two) {
  double squared = 0;
  for (int y = 0; y < one.Height(); ++y) {
    for (int x = 0; x < one.Width(); ++x) {
      for (int shift = 0; shift < 24; shift += 8) {
        const double d = static_cast<double>((one.Pixel(x, y) >> shift) & 0xFF) -
                         static_cast<double>((two.Pixel(x, y) >> shift) & 0xFF);
        squared += d * d;
      }
    }
  }
  const double mse = squared / (one.Width() * one.Height() * 3.0);
  // Equal pictures would divide by zero, so they get 99 instead. A mean squared error of 1 gives
  // about 48.1 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The first column of the middle row where the picture's sharp edge (blue
// 200 on its left, 30 on its right) has been crossed.
int EdgeColumn(const Bitmap& placed) {
  for (int x = 0; x < placed.Width(); ++x) {
    // The limit 115 lies half way between 200 and 30, and row 56 is the middle of the 112.
    if (BlueOf(placed.Pixel(x, 56)) < 115) return x;
  }
  return -1;
}

// A JPEG and its own decode saved as PNG come out of Fit and Fill alike:
// within 0.3 dB of each other after the colour reduction, the edge on the
// same column, the same margins. The sizes are no multiple of 8, and all are
// more than twice the box, so that a DCT-scaled read could serve them; the
// largest is over eight times the box even at half size. Fine light stripes
// are what such a read darkens most.
TEST(PictureFiles, JpegIsPlacedLikeItsLosslessCopy) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{241, 227}, Case{501, 703}, Case{2001, 1795}}) {
    Bitmap source(c.width, c.height);
    // Integer arithmetic puts the edge at column 89 for width 241, 185 for 501 and 740 for 2001.
    const int edge = c.width * 37 / 100;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Soft bands, fine light stripes and a sharp vertical edge.
        const double u = x * 240.0 / c.width, w = y * 224.0 / c.height;
        // The sine and cosine product stays within -1 and 1, so `v` stays between 28 and 228 and
        // fits the byte. Since u and w are scaled to 240 x 224, the bands look alike at the three
        // sizes.
        const auto v = static_cast<std::uint8_t>(128 + 100 * std::sin(u / 5.0) * std::cos(w / 7.0));
        // Six pixels in each 7 x 5 tile are light.
        const bool stripe = x % 7 < 2 && y % 5 < 3;
        source.SetPixel(x, y,
                        stripe     ? MakeColor(250, 250, 240)
                        : x < edge ? MakeColor(v, 40, 200)
                                   : MakeColor(230, v, 30));
      }
    }
    const Bytes jpeg = Save(source, PictureFormat::Jpeg);
    const PictureLoadResult whole = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
    ASSERT_TRUE(whole.Ok_());
    // The PNG is made from the decoded JPEG, not from `source`, so both files stand for the same
    // pixels and compression loss cannot explain a difference.
    const Bytes png = Save(whole.bitmap, PictureFormat::Png);
    const TColor background = MakeColor(0, 0, 80);
    for (const Placement placement : {Placement::Fit, Placement::Fill}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                   (placement == Placement::Fit ? " Fit" : " Fill"));
      const PictureLoadResult fromJpeg =
          LoadPictureBytes(jpeg, PictureFormat::Jpeg, RequestFor(placement));
      const PictureLoadResult fromPng =
          LoadPictureBytes(png, PictureFormat::Png, RequestFor(placement));
      ASSERT_TRUE(fromJpeg.Ok_() && fromPng.Ok_());
      const Bitmap jpegPlaced = PlacePicture(fromJpeg.bitmap, placement, background).bitmap;
      const Bitmap pngPlaced = PlacePicture(fromPng.bitmap, placement, background).bitmap;
      EXPECT_EQ(EdgeColumn(jpegPlaced), EdgeColumn(pngPlaced));
      for (int y = 0; y < 112; ++y) {
        // What is compared is whether column 0 shows background, not its exact colour, since the
        // two reads may differ slightly.
        EXPECT_EQ(jpegPlaced.Pixel(0, y) == background, pngPlaced.Pixel(0, y) == background)
            << "the same margin at row " << y;
      }
      // The reduction changes its argument, so it works on copies and `pngPlaced` stays intact as
      // the common reference.
      Bitmap jpegReduced = jpegPlaced, pngReduced = pngPlaced;
      ASSERT_TRUE(ReduceColours(jpegReduced, ColourReduction::Best));
      ASSERT_TRUE(ReduceColours(pngReduced, ColourReduction::Best));
      // The check is one-sided: 35.0 dB for the PNG and 34.8 for the JPEG pass with a gap of 0.2,
      // and a JPEG that comes out better passes too.
      EXPECT_LT(PlacedPsnr(pngPlaced, pngReduced) - PlacedPsnr(pngPlaced, jpegReduced), 0.3);
    }
  }
}

}  // namespace
}  // namespace tessellon
