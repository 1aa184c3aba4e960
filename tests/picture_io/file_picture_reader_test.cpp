// SPDX-License-Identifier: GPL-3.0-or-later
// The file-backed picture reader: memory reserved before a file is read,
// pictures counted while their readers hold them, and the head's plan.
#include "picture_io/file_picture_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "picture_io/picture_file.h"
#include "support/noise_picture.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Random pixels of 200 colours: a GIF of them is as large as its pixels.
Bitmap FewColours(int width, int height) {
  std::mt19937 random(5);
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, (random() % 200) * 0x010305);
  }
  return bitmap;
}

Bytes Encoded(const Bitmap& bitmap, PictureFormat format) {
  Bytes bytes;
  EXPECT_TRUE(SavePictureBytes(bitmap, format, bytes).Ok());
  return bytes;
}

// A PNG of `picture` with a chunk of `padding` zero bytes between its header
// and its pixel data, so that the pixels lie far past any head. The padding is
// left as a hole in the file: it costs no disk.
void WritePaddedPng(const std::string& path, const Bitmap& picture, std::uint32_t padding) {
  const Bytes png = Encoded(picture, PictureFormat::Png);
  constexpr std::size_t kAfterHeader = 8 + 25;  // signature, IHDR
  const std::uint8_t kind[4] = {'p', 'a', 'D', 'd'};
  uLong crc = crc32(0, kind, 4);
  const Bytes zeros(1 << 20, 0);
  for (std::uint32_t left = padding; left > 0;) {
    const std::uint32_t step = std::min<std::uint32_t>(left, zeros.size());
    crc = crc32(crc, zeros.data(), step);
    left -= step;
  }
  auto be32 = [](std::uint32_t v) {
    return Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                 std::uint8_t(v)};
  };
  Bytes chunkHead = be32(padding);
  chunkHead.insert(chunkHead.end(), kind, kind + 4);
  const Bytes chunkEnd = be32(static_cast<std::uint32_t>(crc));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  off_t at = 0;
  auto put = [&](const std::uint8_t* data, std::size_t size) {
    ASSERT_EQ(::pwrite(fd, data, size, at), static_cast<ssize_t>(size));
    at += static_cast<off_t>(size);
  };
  put(png.data(), kAfterHeader);
  put(chunkHead.data(), chunkHead.size());
  at += padding;
  put(chunkEnd.data(), chunkEnd.size());
  put(png.data() + kAfterHeader, png.size() - kAfterHeader);
  ::close(fd);
}

long PeakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool AddressSanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The files' bytes are reserved before they are read: four large files read
// at once by four threads, with room for one, are in memory one at a time.
TEST(FilePictureReader, LargeFilesReadAtOnceTakeTheMemoryOfOne) {
  if (AddressSanitized()) {
    GTEST_SKIP() << "freed memory stays in the sanitizer's quarantine, so the peak shows no bound";
  }
  TempDir dir;
  constexpr std::uint32_t kPadding = 48u << 20;
  constexpr int kFiles = 4;
  for (int i = 0; i < kFiles; ++i) {
    WritePaddedPng(dir.File(std::to_string(i) + ".png"), Noise(130, 120, i), kPadding);
  }
  const FilePictureReader reader(64u << 20);
  const long before = PeakKilobytes();
  std::vector<PictureRead> reads(kFiles);
  std::vector<std::thread> threads;
  for (int i = 0; i < kFiles; ++i) {
    threads.emplace_back([&, i] {
      reads[i] = reader.Read(dir.File(std::to_string(i) + ".png"), Placement::Fit);
      reads[i].held.reset();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const long grownMb = (PeakKilobytes() - before) >> 10;
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_EQ(reads[i].kind, PictureRead::Ok) << reads[i].reason;
    EXPECT_TRUE(reads[i].bitmap == Noise(130, 120, i)) << "file " << i;
  }
  // One file is 48 MB; all four at once would be 192.
  EXPECT_LT(grownMb, 2 * 48) << "peak grew by " << grownMb << " MB";
}

// A decoded picture is counted until its read is let go, so that workers
// placing large pictures do not each hold one beside the budget.
TEST(FilePictureReader, APictureStaysCountedUntilItsReadIsLetGo) {
  TempDir dir;
  const Bitmap big = Noise(1500, 1500, 7);  // 6.75 MB at 3 bytes a pixel
  testing::WriteBytes(dir.File("big.png"), Encoded(big, PictureFormat::Png));
  const FilePictureReader reader(10u << 20);
  std::optional<PictureRead> first = reader.Read(dir.File("big.png"), Placement::Fit);
  ASSERT_EQ(first->kind, PictureRead::Ok) << first->reason;

  std::atomic<bool> secondDone{false};
  std::thread second([&] {
    const PictureRead read = reader.Read(dir.File("big.png"), Placement::Fit);
    EXPECT_EQ(read.kind, PictureRead::Ok);
    secondDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(secondDone.load()) << "decoded beside a picture still held";
  first.reset();
  second.join();
  EXPECT_TRUE(secondDone.load());
}

// What the head of a file plans covers what the whole file turns out to
// need, for every format whose header lies in the head.
TEST(PlannedDecodeBytesFromHead, CoversWhatTheWholeFileNeeds) {
  const Bitmap picture = Noise(900, 700, 3);
  auto progressiveJpeg = [&] {
    const QImage image(picture.Data(), picture.Width(), picture.Height(),
                       static_cast<qsizetype>(picture.Stride()), QImage::Format_RGB888);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return Bytes(data.begin(), data.end());
  };
  const struct {
    const char* name;
    PictureFormat format;
    Bytes file;
  } cases[] = {
      {"png", PictureFormat::Png, Encoded(picture, PictureFormat::Png)},
      {"bmp", PictureFormat::Bmp, Encoded(picture, PictureFormat::Bmp)},
      {"gif", PictureFormat::Gif, Encoded(FewColours(900, 700), PictureFormat::Gif)},
      {"baseline jpeg", PictureFormat::Jpeg, Encoded(picture, PictureFormat::Jpeg)},
      {"progressive jpeg", PictureFormat::Jpeg, progressiveJpeg()},
  };
  const PictureRequest requests[] = {
      {}, {PictureRequest::Cover, 120, 112}, {PictureRequest::TopLeft, 120, 112}};
  for (const auto& c : cases) {
    const PictureHeader whole = PeekPictureHeader(c.file, c.format);
    ASSERT_EQ(whole.kind, PictureHeader::Ok) << c.name << ": " << whole.reason;
    ASSERT_GT(c.file.size(), 4096u) << c.name;
    const std::span<const std::uint8_t> head(c.file.data(), 4096);
    for (const PictureRequest& request : requests) {
      EXPECT_GE(PlannedDecodeBytesFromHead(head, c.file.size(), c.format, request),
                PlannedDecodeBytes(whole, request))
          << c.name << ", request " << request.kind;
      EXPECT_EQ(PlannedDecodeBytesFromHead(c.file, c.file.size(), c.format, request),
                PlannedDecodeBytes(whole, request))
          << c.name << " whole, request " << request.kind;
    }
    // A head too short to tell the size plans for the largest picture.
    EXPECT_EQ(PlannedDecodeBytesFromHead(head.first(6), c.file.size(), c.format, {}),
              kMaxDecodeBytes)
        << c.name;
  }
}

}  // namespace
}  // namespace tessellon
