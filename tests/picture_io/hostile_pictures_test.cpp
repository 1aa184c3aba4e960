// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files made to hurt: special files, decode bombs, truncated
// compressed bitmaps, names that are not UTF-8; and decoding only what a
// caller keeps.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture_io/picture_file.h"
#include "support/declared_size_png.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// Appends the low `bytes` bytes of `value`, lowest first, and silently drops anything above them:
// 65000 (0xFDE8) in two bytes goes out as 0xE8, 0xFD. `bytes` must not exceed 4, since shifting a
// 32-bit value by 32 is undefined.
void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The same with the highest byte first, the order PNG uses for its lengths, sizes and checksums.
void PutBe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A photograph-like picture, so that JPEG data is neither empty nor noise.
QImage Photo(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The PNG reader test works out pixel (129, 119) from these same three formulas, so a change
      // here has to be made there too. Each channel wraps at 256 by itself, which gives gradients
      // with a few sharp edges.
      image.setPixel(x, y, qRgb((x * 3 + y) % 256, (y * 5 / 3) % 256, ((x ^ y) * 7) % 256));
    }
  }
  return image;
}

// QBuffer writes straight into `data`, so `data` has to outlive it, and the result is copied out
// only once the writer is done. A progressive file spreads the picture over several scans, which
// WithScans depends on.
Bytes Jpeg(const QImage& image, bool progressive = false) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(85);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return Bytes(data.begin(), data.end());
}

// A GIF of one 1 x 1 frame at (left, top) on a logical screen of the given size.
Bytes Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t left = 0,
          std::uint32_t top = 0) {
  // Nothing checks that the frame lies inside the screen, and the header test uses this to place
  // one far outside. All four numbers are stored in two bytes, so 65535 is the largest that
  // survives.
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe(gif, screenWidth, 2);
  PutLe(gif, screenHeight, 2);
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C});
  PutLe(gif, left, 2);
  PutLe(gif, top, 2);
  gif.insert(gif.end(), {1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return gif;
}

// The signature and IHDR of a PNG; what follows does not matter for a
// picture refused by its header.
Bytes PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                std::uint8_t colourType) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  PutBe(png, width, 4);
  PutBe(png, height, 4);
  // The IHDR data must add up to the 13 bytes announced above: 4 + 4 for the size, depth, colour
  // type and three zeros. The last four zeros stand in the place of the checksum, which is not
  // computed.
  png.insert(png.end(), {depth, colourType, 0, 0, 0, 0, 0, 0, 0});
  return png;
}

// `jpeg` with its start-of-frame size replaced.
Bytes WithJpegSize(Bytes jpeg, std::uint32_t width, std::uint32_t height) {
  // Walks the segments from just after the two-byte start marker. The loop condition keeps every
  // index up to at + 8 inside the data.
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xC0 || marker == 0xC2) {
      // The frame header stores height before width, each in two bytes, high byte first: 8192
      // becomes 0x20, 0x00. The compressed data is left alone, so it still describes the old,
      // smaller picture.
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8),
                jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8),
                jpeg[at + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
    // The stored length counts its own two bytes but not the two of the marker, hence the extra 2:
    // a segment of length 16 moves `at` on by 18.
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  ADD_FAILURE() << "no start of frame";
  return jpeg;
}

// `jpeg` (progressive) with its second scan repeated until it has `scans` scans.
Bytes WithScans(const Bytes& jpeg, int scans) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    // Inside compressed data a 0xFF byte is followed by a stuffed zero or a restart marker, so
    // this pair cannot turn up there by chance and each hit is taken as the start of a scan.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) starts.push_back(i);
  }
  EXPECT_GE(starts.size(), 3u);
  // The copied piece runs from the second scan marker up to the third, so it includes any tables
  // stored between the two. This is why at least three scans are needed.
  const Bytes scan(jpeg.begin() + static_cast<long>(starts[1]),
                   jpeg.begin() + static_cast<long>(starts[2]));
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(starts[2]));
  // Counting starts at the number of scans already present: a file with 10 scans and a target of
  // 100 gets 90 copies. A target no higher than the existing number adds nothing and gives the
  // input back.
  for (int i = static_cast<int>(starts.size()); i < scans; ++i)
    out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), jpeg.begin() + static_cast<long>(starts[2]), jpeg.end());
  return out;
}

TEST(HostilePictures, SpecialFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  // Nobody ever writes to this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it. The folder cannot be read as a file, and /dev/zero never comes to an
  // end.
  ASSERT_EQ(mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder.jpg").c_str(), 0700), 0);
  // The link itself has a harmless name, so the loader has to judge what it points to. Together
  // with link.gif below, this rules out both accepting every link and refusing every link.
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.gif").c_str()), 0);
  for (const char* name : {"pipe.png", "folder.jpg", "zero.gif"}) {
    const PictureLoadResult read = LoadPictureFile(dir.File(name));
    EXPECT_EQ(read.kind, PictureLoadResult::NotRegularFile) << name << ": " << read.reason;
    EXPECT_NE(read.reason.find("not a regular file"), std::string::npos) << read.reason;
  }
  // A link to a regular file is that file.
  const Bytes gif = Gif(1, 1);
  WriteBytes(dir.File("real.gif"), gif);
  ASSERT_EQ(symlink(dir.File("real.gif").c_str(), dir.File("link.gif").c_str()), 0);
  EXPECT_EQ(LoadPictureFile(dir.File("link.gif")).kind, PictureLoadResult::Ok);
}

TEST(HostilePictures, BombsAreRefusedFromTheirHeaderBeforeDecoding) {
  const Bytes smallJpeg = Jpeg(Photo(64, 64));
  // Has to be written as progressive, because WithScans needs a second and a third scan to work
  // with.
  const Bytes progressive = Jpeg(Photo(64, 64), true);
  struct Case {
    const char* what;
    Bytes bytes;
    PictureFormat format;
    PictureLoadResult::Kind kind;
    const char* reason;
  };
  // The far-out frame needs a canvas of 65000 + 1 = 65001 on each side, although its screen is
  // only 10 x 10. The 6000 x 6000 PNG has four channels of 16 bits, so it takes 36 million x 8 =
  // 288 million bytes; with 8-bit channels it would take half of that, and that version is
  // accepted further down.
  const Case cases[] = {
      {"GIF logical screen of 8192 x 8192", Gif(8192, 8192), PictureFormat::Gif,
       PictureLoadResult::TooLarge, "8192 x 8192"},
      {"GIF frame placed far out on a small screen", Gif(10, 10, 65000, 65000), PictureFormat::Gif,
       PictureLoadResult::TooLarge, "65001 x 65001"},
      {"PNG of 8192 x 8192", PngHeader(8192, 8192, 8, 2), PictureFormat::Png,
       PictureLoadResult::TooLarge, "8192 x 8192"},
      {"PNG of 64-bit pixels under the pixel limit but over the memory one",
       PngHeader(6000, 6000, 16, 6), PictureFormat::Png, PictureLoadResult::TooLarge, "MB"},
      {"JPEG declaring 8192 x 8192", WithJpegSize(smallJpeg, 8192, 8192), PictureFormat::Jpeg,
       PictureLoadResult::TooLarge, "8192 x 8192"},
      {"progressive JPEG of 101 scans", WithScans(progressive, 101), PictureFormat::Jpeg,
       PictureLoadResult::LoadError, "scans"},
  };
  for (const Case& c : cases) {
    const PictureLoadResult read = LoadPictureBytes(c.bytes, c.format);
    EXPECT_EQ(read.kind, c.kind) << c.what << ": " << read.reason;
    // Only a fragment of the reason is compared, so its wording may change as long as the size,
    // unit or word that explains the refusal stays in it.
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.what << ": " << read.reason;
  }
  // The limits sit where real pictures never reach: the same shapes at a
  // usual size read, and 100 scans are not refused for their number.
  EXPECT_EQ(LoadPictureBytes(Gif(2000, 1500), PictureFormat::Gif).kind, PictureLoadResult::Ok);
  // These two are only peeked at, not loaded: the PNG has no pixel data at all, and the JPEG holds
  // data for just 64 x 64 pixels.
  EXPECT_EQ(PeekPictureHeader(PngHeader(6000, 6000, 8, 6), PictureFormat::Png).kind,
            PictureHeader::Ok);
  EXPECT_EQ(PeekPictureHeader(WithJpegSize(smallJpeg, 6000, 6000), PictureFormat::Jpeg).kind,
            PictureHeader::Ok);
  // Together with the refused file of 101 scans, this fixes the limit exactly: 100 is the last
  // number that passes.
  const PictureHeader hundred = PeekPictureHeader(WithScans(progressive, 100), PictureFormat::Jpeg);
  EXPECT_EQ(hundred.kind, PictureHeader::Ok) << hundred.reason;
  EXPECT_EQ(hundred.jpegScans, 100);
  EXPECT_EQ(LoadPictureBytes(progressive, PictureFormat::Jpeg).kind, PictureLoadResult::Ok);
}

// A 4 x 2 bitmap, 8 or 4 bits a pixel, compressed, with a two-colour palette.
Bytes RleBmp(bool fourBits, const Bytes& stream) {
  Bytes bmp = {'B', 'M'};
  // File header, info header and two palette entries of four bytes: the compressed stream starts
  // at byte 62. It also comes last, so cutting bytes off the end removes nothing but stream until
  // 62 bytes are left.
  const std::uint32_t pixelsAt = 14 + 40 + 8;
  PutLe(bmp, pixelsAt + static_cast<std::uint32_t>(stream.size()), 4);
  PutLe(bmp, 0, 4);
  PutLe(bmp, pixelsAt, 4);
  PutLe(bmp, 40, 4);
  PutLe(bmp, 4, 4);  // width
  PutLe(bmp, 2, 4);  // height, bottom-up
  PutLe(bmp, 1, 2);
  PutLe(bmp, fourBits ? 4 : 8, 2);
  PutLe(bmp, fourBits ? 2 : 1, 4);  // RLE4 or RLE8
  PutLe(bmp, static_cast<std::uint32_t>(stream.size()), 4);
  PutLe(bmp, 2835, 4);
  PutLe(bmp, 2835, 4);
  PutLe(bmp, 2, 4);
  PutLe(bmp, 2, 4);
  // Palette entries are stored as blue, green, red and a spare byte, so index 0 is red and index 1
  // is blue.
  bmp.insert(bmp.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue
  bmp.insert(bmp.end(), stream.begin(), stream.end());
  return bmp;
}

TEST(HostilePictures, TruncatedCompressedBitmapsAreRefused) {
  struct Case {
    bool fourBits;
    Bytes stream;  // bottom row red, top row: two blue (by a run or literally), two red
  };
  // The four cases cover both depths, each with the blue pixels once as a run and once as literal
  // pixels. In the first, 4, 0 is a run of four pixels of index 0, the bottom row, and 2, 1 is a
  // run of two of index 1. Each stream closes with the end-of-bitmap pair 0, 1.
  const Case cases[] = {
      {false, {4, 0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 1}},
      {false, {4, 0, 0, 0, 0, 4, 1, 1, 0, 0, 0, 0, 0, 1}},
      {true, {4, 0x00, 0, 0, 2, 0x11, 2, 0x00, 0, 0, 0, 1}},
      {true, {4, 0x00, 0, 0, 0, 4, 0x11, 0x00, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const Bytes whole = RleBmp(c.fourBits, c.stream);
    const PictureLoadResult read = LoadPictureBytes(whole, PictureFormat::Bmp);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    // Rows are stored bottom-up, so the row that comes second in the stream has to appear as y =
    // 0. The whole file must load first, or the refusals below would prove nothing.
    EXPECT_EQ(read.bitmap.Pixel(0, 0), MakeColor(0, 0, 255));
    EXPECT_EQ(read.bitmap.Pixel(3, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(read.bitmap.Pixel(1, 1), MakeColor(255, 0, 0));
    // Tries every shorter length, from no stream at all to one missing byte. With the first stream
    // of 12 bytes that is 62 to 73 out of 74, so even losing half of the end-of-bitmap pair has to
    // be refused.
    for (std::size_t cut = whole.size() - c.stream.size(); cut < whole.size(); ++cut) {
      const Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(cut));
      EXPECT_EQ(LoadPictureBytes(truncated, PictureFormat::Bmp).kind, PictureLoadResult::LoadError)
          << (c.fourBits ? "RLE4" : "RLE8") << " cut to " << cut;
    }
  }
}

TEST(HostilePictures, NamesThatAreNotUtf8AreUsedAsTheirBytes) {
  TempDir dir;
  const std::string name = "\xCF\xF0\xE8\xEC\xE5\xF0.png";  // Windows-1251
  const Bitmap picture(3, 2, MakeColor(10, 200, 30));
  ASSERT_TRUE(SavePictureFile(picture, dir.File(name), PictureFormat::Png).Ok());
  std::vector<std::string> names;
  DIR* folder = opendir(dir.Path().c_str());
  // The folder is read through the system calls to get the raw bytes of the name, with no text
  // conversion on the way. Skipping names that start with a dot drops the entries "." and "..".
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(folder);
  // Comparing the whole list also catches a second file, such as one saved under a converted name.
  EXPECT_EQ(names, std::vector<std::string>{name});
  const PictureLoadResult read = LoadPictureFile(dir.File(name));
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  EXPECT_EQ(read.bitmap, picture);
}

// A DCT-scaled read averages blocks in the encoded values, which the
// linear-light placement cannot undo: Cover reads a JPEG at full size.
TEST(DecodeOnlyWhatIsKept, CoverReadsJpegWhole) {
  const Bytes jpeg = Jpeg(Photo(500, 700));
  const PictureLoadResult full = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
  ASSERT_EQ(full.kind, PictureLoadResult::Ok);
  for (const PictureRequest request : {PictureRequest{PictureRequest::Cover, 120, 112},
                                       PictureRequest{PictureRequest::Cover, 8, 8},
                                       PictureRequest{PictureRequest::Cover, 1000, 1000}}) {
    const PictureLoadResult read = LoadPictureBytes(jpeg, PictureFormat::Jpeg, request);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    EXPECT_EQ(read.bitmap, full.bitmap);
    EXPECT_EQ(read.sourceWidth, 500);
    EXPECT_EQ(read.sourceHeight, 700);
  }
}

TEST(DecodeOnlyWhatIsKept, TopLeftIsExactAndDamageBelowIsStillFound) {
  const PictureRequest corner{PictureRequest::TopLeft, 120, 112};
  for (bool progressive : {false, true}) {
    const Bytes jpeg = Jpeg(Photo(500, 700), progressive);
    const PictureLoadResult full = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
    const PictureLoadResult top = LoadPictureBytes(jpeg, PictureFormat::Jpeg, corner);
    ASSERT_EQ(top.kind, PictureLoadResult::Ok) << top.reason;
    EXPECT_EQ(top.sourceWidth, 500);
    EXPECT_EQ(top.sourceHeight, 700);
    // A JPEG can only be cut at block borders, so the result may be somewhat wider than asked for.
    // Both pictures are therefore trimmed to 120 x 112 before they are compared exactly.
    ASSERT_GE(top.bitmap.Width(), 120);
    ASSERT_LT(top.bitmap.Width(), 500) << "the cut is as narrow as the blocks allow";
    Bitmap kept = top.bitmap, expected = full.bitmap;
    kept.Resize(120, 112);
    expected.Resize(120, 112);
    EXPECT_EQ(kept, expected) << (progressive ? "progressive" : "baseline");

    // Damage in the rows that are not kept is found as a whole decode finds
    // it. (Flipped bits in a late refinement scan of a progressive file decode
    // to other values without a complaint, cut or whole.)
    Bytes damaged = jpeg;
    // Changes 200 bytes starting at nine tenths of the file; XOR with a value other than zero
    // alters every one of them. In a baseline file, whose rows are stored from top to bottom, this
    // is far below the 112 rows that are kept. The file must be longer than 2000 bytes for the
    // range to fit.
    for (std::size_t i = jpeg.size() * 9 / 10; i < jpeg.size() * 9 / 10 + 200; ++i)
      damaged[i] ^= 0x5A;
    const Bytes truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 9 / 10));
    EXPECT_EQ(LoadPictureBytes(truncated, PictureFormat::Jpeg, corner).kind,
              PictureLoadResult::LoadError);
    // The corner decode is held to whatever the whole decode reports, so keeping less must not
    // change the verdict. Only for baseline is that verdict itself fixed as an error.
    const PictureLoadResult::Kind damagedKind =
        LoadPictureBytes(damaged, PictureFormat::Jpeg, corner).kind;
    EXPECT_EQ(damagedKind, LoadPictureBytes(damaged, PictureFormat::Jpeg).kind);
    if (!progressive) {
      EXPECT_EQ(damagedKind, PictureLoadResult::LoadError);
    }
  }
  // Other formats decode whole and keep the corner.
  Bitmap picture(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) picture.SetPixel(x, y, MakeColor(x % 256, y, 7));
  }
  // Both formats are lossless, so the corner must match the source pixel for pixel. Unlike JPEG,
  // the result is compared without trimming and has to be exactly 120 x 112.
  for (PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp}) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(SavePictureBytes(picture, format, bytes).Ok());
    const PictureLoadResult top = LoadPictureBytes(bytes, format, corner);
    Bitmap expected = picture;
    expected.Resize(120, 112);
    EXPECT_EQ(top.bitmap, expected);
    EXPECT_EQ(top.sourceWidth, 300);
  }
}

// `png` with a chunk put in before its IEND chunk; a wrong CRC when asked.
Bytes WithChunk(Bytes png, const char* type, const Bytes& payload, bool badCrc = false) {
  Bytes chunk;
  AppendPngChunk(chunk, type, payload);
  if (badCrc) chunk.back() ^= 1;
  png.insert(png.end() - 12, chunk.begin(), chunk.end());
  return png;
}

Bytes PhotoPng(int width, int height) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "png").write(Photo(width, height)));
  return Bytes(data.begin(), data.end());
}

TEST(HostilePictures, ThePngReaderReadsNothingAfterTheLastRowAndNoText) {
  const Bytes plain = PhotoPng(130, 120);
  const PictureLoadResult expected = LoadPictureBytes(plain, PictureFormat::Png);
  ASSERT_EQ(expected.kind, PictureLoadResult::Ok) << expected.reason;
  EXPECT_EQ(expected.bitmap.Pixel(129, 119),
            MakeColor((129 * 3 + 119) % 256, (119 * 5 / 3) % 256, ((129 ^ 119) * 7) % 256));

  // Text that inflates to 4 MB, before and after the picture data.
  const QByteArray text = qCompress(QByteArray(4 << 20, 'A'), 9).mid(4);  // the zlib stream
  // The explicit length of 9 is needed because the literal holds zero bytes: built from the
  // pointer alone, the string would stop after the 7 letters.
  const std::string keyword("Comment\0\0", 9);  // the keyword, its end and the method
  Bytes compressed(keyword.size() + static_cast<std::size_t>(text.size()));
  std::copy(keyword.begin(), keyword.end(), compressed.begin());
  std::copy(text.begin(), text.end(), compressed.begin() + static_cast<long>(keyword.size()));
  Bytes withText = WithChunk(plain, "zTXt", compressed);
  // A chunk after the picture with a broken checksum: read, it would be an error.
  const Bytes damagedAfter = WithChunk(withText, "IDAT", Bytes(100, 0x55), true);
  // Equal pixels, and not just success, show that neither the text nor the extra IDAT chunk has
  // leaked into the picture.
  for (const Bytes& bytes : {withText, damagedAfter}) {
    const PictureLoadResult read = LoadPictureBytes(bytes, PictureFormat::Png);
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    EXPECT_EQ(read.bitmap, expected.bitmap);
  }
  // Damage inside the picture's own rows is still found.
  Bytes cut(plain.begin(), plain.begin() + static_cast<long>(plain.size() * 2 / 3));
  EXPECT_EQ(LoadPictureBytes(cut, PictureFormat::Png).kind, PictureLoadResult::LoadError);
}

// A GIF of a 40 x 30 frame whose LZW codes make every string one longer than
// the last (K w K w K): its 1200 pixels are complete after 48 codes, and the
// `extraCodes` codes after them repeat the longest string there is.
Bytes GifWithCodesAfterThePicture(int extraCodes) {
  // Code 256 clears the table and 0 is the first pixel. From then on every code is the one the
  // decoder is just about to define, so the strings are 1, 2, 3... pixels long. 1 + 2 + ... + 49 =
  // 1225 is the first such sum to reach 1200: code 0 and the 48 after it.
  std::vector<std::pair<unsigned, unsigned>> codes = {{256, 9}, {0, 9}};
  unsigned size = 9;
  for (unsigned next = 258; next < 4096; ++next) {
    codes.push_back({next, size});
    // The width grows right after the last code that fits: 511 is still written in 9 bits, 512 in
    // 10. It stays at 12, the most GIF allows. Out of step with the decoder, every later code
    // would be misread.
    if (next + 1 == (1u << size) && size < 12) ++size;
  }
  // Code 4095 stands for a string of 3839 pixels, so 20000 repeats in 12 bits each make about 77
  // million pixels out of 30000 bytes.
  for (int i = 0; i < extraCodes; ++i) codes.push_back({4095, 12});
  codes.push_back({257, 12});
  Bytes data;
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (const auto& [code, width] : codes) {
    // Codes are packed from the lowest bit up. Fewer than 8 bits are left over from the code
    // before, so at most 7 + 12 = 19 are held and 32 are plenty.
    bits |= code << held;
    held += width;
    for (; held >= 8; held -= 8, bits >>= 8) data.push_back(static_cast<std::uint8_t>(bits));
  }
  // The last bits go out as one byte filled up with zeros; without it the end code could be cut
  // short.
  if (held > 0) data.push_back(static_cast<std::uint8_t>(bits));
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 40, 0, 30, 0, 0xF7, 0, 0};
  for (int i = 0; i < 256; ++i) gif.insert(gif.end(), {static_cast<std::uint8_t>(i), 0, 0});
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 40, 0, 30, 0, 0, 8});
  // GIF data comes in sub-blocks of at most 255 bytes, each led by its length. The zero byte added
  // after the loop is the empty block that ends them.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t length = std::min<std::size_t>(255, data.size() - at);
    gif.push_back(static_cast<std::uint8_t>(length));
    gif.insert(gif.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + length));
  }
  gif.insert(gif.end(), {0x00, 0x3B});
  return gif;
}

TEST(HostilePictures, GifCodesAfterTheLastPixelAreCutOff) {
  const Bytes padded = GifWithCodesAfterThePicture(20000);  // 30 KB, 77 million pixels more
  const PictureHeader header = PeekPictureHeader(padded, PictureFormat::Gif);
  // Header 13, palette 256 x 3 = 768, frame header with the code size 11, then one sub-block of 1
  // + 255. The clear code and the 49 codes up to the last pixel take 50 x 9 = 450 bits, or 57
  // bytes, well within that block.
  ASSERT_EQ(header.kind, PictureHeader::Ok);
  // The codes up to the 1200th pixel lie in the first data sub-block.
  EXPECT_EQ(header.gifPictureEnd, 13u + 768u + 11u + 256u);
  // Zero means that there is nothing to cut.
  EXPECT_EQ(PeekPictureHeader(Gif(2, 2), PictureFormat::Gif).gifPictureEnd, 0u)
      << "a picture whose codes end with it is read as it is";
  const PictureLoadResult read = LoadPictureBytes(padded, PictureFormat::Gif);
  ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
  EXPECT_EQ(read.bitmap, Bitmap(40, 30, MakeColor(0, 0, 0))) << "every string is of colour 0";
}

TEST(HostilePictures, TheContentDecidesTheFormatAndTheHeaderCheckAlwaysRuns) {
  // A GIF on an 8200 x 8200 screen, refused by its header only when it is checked.
  const Bytes screen = Gif(8200, 8200);
  // Works on a copy, so `screen` stays intact for the other cases. Exactly six characters are
  // copied without looking for a terminator, which is what lets the signature of six zero bytes
  // through.
  const auto withSignature = [&screen](const char* signature) {
    Bytes bytes = screen;
    std::copy(signature, signature + 6, bytes.begin());
    return bytes;
  };
  struct Case {
    const char* label;
    Bytes bytes;
    PictureFormat named;
    PictureLoadResult::Kind kind;
    const char* reason;
  };
  // The expected kind shows which check speaks first: a bad signature or a format that does not
  // match the name gives LoadError, although the sizes in these headers are far too large as well.
  // Only the GIF with a proper signature and the right name gets as far as TooLarge.
  const Case cases[] = {
      {"proper signature", screen, PictureFormat::Gif, PictureLoadResult::TooLarge, "8200 x 8200"},
      {"lower-case signature", withSignature("gif89a"), PictureFormat::Gif,
       PictureLoadResult::LoadError, "not a valid gif"},
      {"no signature", withSignature("\0\0\0\0\0\0"), PictureFormat::Gif,
       PictureLoadResult::LoadError, "not a valid gif"},
      {"unknown version", withSignature("GIF89b"), PictureFormat::Gif, PictureLoadResult::LoadError,
       "not a valid gif"},
      {"a GIF named .png", screen, PictureFormat::Png, PictureLoadResult::LoadError,
       "holds a GIF picture, not PNG"},
      {"a PNG named .bmp", PngHeader(100000, 100000, 8, 2), PictureFormat::Bmp,
       PictureLoadResult::LoadError, "holds a PNG picture, not BMP"},
  };
  for (const Case& c : cases) {
    const PictureLoadResult read = LoadPictureBytes(c.bytes, c.named);
    EXPECT_EQ(read.kind, c.kind) << c.label << ": " << read.reason;
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.label << ": " << read.reason;
  }
}

}  // namespace
}  // namespace tessellon
