// Picture files through QtGui's image readers and writers; GIF writing
// through giflib (Qt has no GIF writer).
#include "picture_io/picture_file.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageLogContext>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "container/byte_order.h"
#include "container/safe_write.h"

namespace tessellon {
namespace {

// The largest pixel of any decoder's output format (RGBA64: 8 bytes), so the
// allocation limit never refuses a picture that passes the pixel limit, and
// refuses everything far beyond it when the size is not known up front.
constexpr std::uint64_t kMaxBytesPerDecodedPixel = 8;
constexpr int kAllocationLimitMb =
    static_cast<int>(kMaxPicturePixels * kMaxBytesPerDecodedPixel / (1024 * 1024)) + 1;

const char* QtFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return "bmp";
    case PictureFormat::Jpeg:
      return "jpeg";
    case PictureFormat::Gif:
      return "gif";
    case PictureFormat::Png:
      return "png";
  }
  return "";
}

std::string ToStd(const QString& text) { return text.toStdString(); }

// The decoders report damage they can step over (libjpeg's "premature end of
// data segment", "extraneous bytes before marker", libpng's warnings) as Qt
// log messages and still return a picture. While a picture is read, the
// messages of the reading thread are taken instead of printed: a JPEG
// decoder warning makes the load fail (a damaged JPEG is a load error, as
// strict as the IJG library with warnings as errors), and the first message
// is added to the reason of any failure.
//
// Qt's message handler is process-wide, so it is borrowed with a count under
// a lock: the first of any number of reads running at once (on any threads)
// puts the collector in place, the last one gives the previous handler back
// (unless someone else has replaced the collector meanwhile). The collector
// keeps messages only for a thread whose read is under way (a thread_local
// pointer) and passes every other message on to the previous handler.
class DecoderMessages {
 public:
  DecoderMessages() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (users_++ == 0) previous_.store(qInstallMessageHandler(&DecoderMessages::Handle));
    }
    active_ = this;
  }
  ~DecoderMessages() {
    active_ = nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--users_ == 0) {
      const QtMessageHandler current = qInstallMessageHandler(previous_.load());
      if (current != &DecoderMessages::Handle) qInstallMessageHandler(current);  // not ours to undo
    }
  }
  DecoderMessages(const DecoderMessages&) = delete;
  DecoderMessages& operator=(const DecoderMessages&) = delete;

  bool JpegWarned() const { return jpegWarned_; }
  const std::string& First() const { return first_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DecoderMessages* self = active_;
    if (self == nullptr) {  // not during a read on this thread: passed on as usual
      if (const QtMessageHandler previous = previous_.load()) {
        previous(type, context, text);
      } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
      }
      return;
    }
    if (self->first_.empty()) self->first_ = ToStd(text);
    if (context.category != nullptr && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
      self->jpegWarned_ = true;
    }
  }

  static thread_local DecoderMessages* active_;
  static std::mutex mutex_;
  static int users_;
  static std::atomic<QtMessageHandler> previous_;
  bool jpegWarned_ = false;
  std::string first_;
};

thread_local DecoderMessages* DecoderMessages::active_ = nullptr;
std::mutex DecoderMessages::mutex_;
int DecoderMessages::users_ = 0;
std::atomic<QtMessageHandler> DecoderMessages::previous_{nullptr};

PictureLoadResult Failure(PictureLoadResult::Kind kind, std::string reason) {
  PictureLoadResult result;
  result.kind = kind;
  result.reason = std::move(reason);
  return result;
}

// Composes every pixel over white and stores it with 8 bits per channel.
Bitmap ToBitmap(QImage image) {
  Bitmap bitmap(image.width(), image.height());
  if (image.hasAlphaChannel()) {
    image.convertTo(QImage::Format_ARGB32);  // not premultiplied
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      std::uint8_t* out = bitmap.Data() + static_cast<std::size_t>(y) * bitmap.Stride();
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = line[x];
        const unsigned alpha = static_cast<unsigned>(qAlpha(pixel));
        const unsigned white = 255 * (255 - alpha);
        out[3 * x] = static_cast<std::uint8_t>((static_cast<unsigned>(qRed(pixel)) * alpha + white + 127) / 255);
        out[3 * x + 1] = static_cast<std::uint8_t>((static_cast<unsigned>(qGreen(pixel)) * alpha + white + 127) / 255);
        out[3 * x + 2] = static_cast<std::uint8_t>((static_cast<unsigned>(qBlue(pixel)) * alpha + white + 127) / 255);
      }
    }
  } else {
    image.convertTo(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
      std::memcpy(bitmap.Data() + static_cast<std::size_t>(y) * bitmap.Stride(), image.constScanLine(y),
                  bitmap.Stride());
    }
  }
  return bitmap;
}

std::uint32_t Le32(const QByteArray& bytes, int at) {
  return ReadLe32(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at);
}
std::uint16_t Le16(const QByteArray& bytes, int at) {
  return ReadLe16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at);
}

// Qt's BMP reader fills the rows that a truncated file lacks and reports
// success; an uncompressed BMP shorter than its header's pixel array is
// refused here. (Compressed BMPs are left to the reader.)
bool BmpIsTruncated(QIODevice& device) {
  const QByteArray head = device.peek(30);
  if (head.size() < 30 || head[0] != 'B' || head[1] != 'M') return false;  // the reader decides
  const std::uint64_t pixelsAt = Le32(head, 10);
  const std::uint32_t infoSize = Le32(head, 14);
  std::int64_t width = 0, height = 0;
  std::uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {
    width = Le16(head, 18);
    height = Le16(head, 20);
    bits = Le16(head, 24);
  } else {
    const QByteArray info = device.peek(34);
    if (info.size() < 34) return true;
    width = static_cast<std::int32_t>(Le32(info, 18));
    height = static_cast<std::int32_t>(Le32(info, 22));
    bits = Le16(info, 28);
    compression = Le32(info, 30);
  }
  if (compression != 0 && compression != 3 && compression != 6) return false;
  if (width <= 0 || bits == 0 || bits > 64) return false;  // the reader refuses these
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  return static_cast<std::uint64_t>(device.size()) < pixelsAt + stride * rows;
}

// Qt's GIF reader, too, shows a truncated file as far as it goes. The blocks
// are walked up to the end of the first image's pixel data (the picture
// that is read); a file that ends before it is truncated.
bool GifIsTruncated(QIODevice& device) {
  const QByteArray data = device.peek(device.size());
  const auto size = static_cast<std::size_t>(data.size());
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(data[static_cast<qsizetype>(at)]); };
  if (size < 13 || !data.startsWith("GIF")) return false;  // the reader decides
  std::size_t at = 13;
  if (byte(10) & 0x80) at += 3u << ((byte(10) & 7) + 1);  // global colour table
  // Skips data sub-blocks; false when the data ends first.
  auto skipSubBlocks = [&]() {
    while (at < size) {
      const std::uint8_t length = byte(at);
      at += 1 + std::size_t{length};
      if (length == 0) return at <= size;
    }
    return false;
  };
  while (at < size) {
    const std::uint8_t introducer = byte(at);
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      at += 2;
      if (!skipSubBlocks()) return true;
    } else if (introducer == 0x2C) {  // image: descriptor, local table, code size, data
      if (at + 10 > size) return true;
      const std::uint8_t flags = byte(at + 9);
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      at += 1;  // LZW minimum code size
      return !skipSubBlocks();
    } else {
      return false;  // the trailer, or something the reader judges
    }
  }
  return true;
}

PictureLoadResult Load(QIODevice& device, PictureFormat format) {
  DecoderMessages messages;
  auto withDetail = [&](std::string reason) {
    if (!messages.First().empty()) reason += " (" + messages.First() + ")";
    return reason;
  };
  if (format == PictureFormat::Bmp && BmpIsTruncated(device)) {
    return Failure(PictureLoadResult::LoadError, "the BMP file is truncated");
  }
  if (format == PictureFormat::Gif && GifIsTruncated(device)) {
    return Failure(PictureLoadResult::LoadError, "the GIF file is truncated");
  }
  QImageReader reader(&device, QtFormatName(format));
  // Only the decoder the extension names: a mislabelled file is an error.
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(kAllocationLimitMb);
  if (!reader.canRead()) {
    return Failure(PictureLoadResult::LoadError,
                   withDetail(std::string("not a valid ") + QtFormatName(format) + " picture"));
  }
  const QSize size = reader.size();
  if (size.isValid() &&
      static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) >
          kMaxPicturePixels) {
    return Failure(PictureLoadResult::TooLarge,
                   "the picture is " + std::to_string(size.width()) + " x " +
                       std::to_string(size.height()) + " pixels, more than the " +
                       std::to_string(kMaxPicturePixels / (1024 * 1024)) + " megapixels allowed");
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    return Failure(PictureLoadResult::LoadError,
                   withDetail("cannot decode the picture: " + ToStd(reader.errorString())));
  }
  if (messages.JpegWarned()) {
    return Failure(PictureLoadResult::LoadError, "the JPEG file is damaged: " + messages.First());
  }
  if (static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) >
      kMaxPicturePixels) {
    return Failure(PictureLoadResult::TooLarge, "the picture is too large");
  }
  PictureLoadResult result;
  result.kind = PictureLoadResult::Ok;
  result.bitmap = ToBitmap(std::move(image));
  return result;
}

QImage ToQImage(const Bitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::memcpy(image.scanLine(y), bitmap.Data() + static_cast<std::size_t>(y) * bitmap.Stride(),
                bitmap.Stride());
  }
  return image;
}

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

std::string GifReason(const char* what, int error) {
  const char* text = GifErrorString(error);
  return std::string(what) + ": " + (text ? text : "giflib error " + std::to_string(error));
}

// One image, a global colour map of the bitmap's distinct colours (padded to
// a power of two with black), no transparency: read back, it gives exactly
// the bitmap.
std::string EncodeGif(const Bitmap& bitmap, std::vector<std::uint8_t>& out) {
  if (bitmap.Width() > 65535 || bitmap.Height() > 65535) return "the picture is too large for GIF";
  std::unordered_map<TColor, std::uint8_t> indexOf;
  std::vector<TColor> colours;
  std::vector<GifByteType> indices(static_cast<std::size_t>(bitmap.Width()) *
                                   static_cast<std::size_t>(bitmap.Height()));
  std::size_t n = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor colour = bitmap.Pixel(x, y);
      auto found = indexOf.find(colour);
      if (found == indexOf.end()) {
        if (colours.size() == 256) {
          return "the picture has more than 256 colours, which GIF cannot hold";
        }
        found = indexOf.emplace(colour, static_cast<std::uint8_t>(colours.size())).first;
        colours.push_back(colour);
      }
      indices[n++] = found->second;
    }
  }
  int bits = 1;
  while ((std::size_t{1} << bits) < colours.size()) ++bits;
  std::vector<GifColorType> entries(std::size_t{1} << bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i) {
    entries[i] = GifColorType{RedOf(colours[i]), GreenOf(colours[i]), BlueOf(colours[i])};
  }
  ColorMapObject* map = GifMakeMapObject(1 << bits, entries.data());
  if (!map) return "out of memory for the GIF colour map";

  out.clear();
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return GifReason("cannot start the GIF", error);
  }
  std::string reason;
  if (EGifPutScreenDesc(gif, bitmap.Width(), bitmap.Height(), 8, 0, map) == GIF_ERROR) {
    reason = GifReason("cannot write the GIF screen", gif->Error);
  } else if (EGifPutImageDesc(gif, 0, 0, bitmap.Width(), bitmap.Height(), false, nullptr) ==
             GIF_ERROR) {
    reason = GifReason("cannot write the GIF image", gif->Error);
  } else {
    for (int y = 0; y < bitmap.Height() && reason.empty(); ++y) {
      if (EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * bitmap.Width(),
                      bitmap.Width()) == GIF_ERROR) {
        reason = GifReason("cannot write the GIF pixels", gif->Error);
      }
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR && reason.empty()) {
    reason = GifReason("cannot finish the GIF", error);
  }
  return reason;
}

}  // namespace

std::optional<PictureFormat> PictureFormatFromPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  if (extension == "bmp") return PictureFormat::Bmp;
  if (extension == "jpg" || extension == "jpeg") return PictureFormat::Jpeg;
  if (extension == "gif") return PictureFormat::Gif;
  if (extension == "png") return PictureFormat::Png;
  return std::nullopt;
}

PictureLoadResult LoadPictureFile(const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatFromPath(path);
  if (!format) {
    return Failure(PictureLoadResult::UnknownFormat,
                   "unknown picture type (expected .bmp, .jpg, .jpeg, .gif or .png)");
  }
  QFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) {
    return Failure(PictureLoadResult::LoadError, "cannot open the file: " + ToStd(file.errorString()));
  }
  return Load(file, *format);
}

PictureLoadResult LoadPictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format) {
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  return Load(buffer, format);
}

std::string SavePictureBytes(const Bitmap& bitmap, PictureFormat format,
                             std::vector<std::uint8_t>& out) {
  out.clear();
  if (bitmap.Empty()) return "the picture is empty";
  if (format == PictureFormat::Gif) return EncodeGif(bitmap, out);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, QtFormatName(format));
  if (format == PictureFormat::Jpeg) writer.setQuality(100);
  // Format_RGB888: BMP writes 24 bits per pixel, PNG colour type 2 at 8 bits.
  if (!writer.write(ToQImage(bitmap))) return "cannot encode the picture: " + ToStd(writer.errorString());
  out.assign(data.begin(), data.end());
  return {};
}

std::string SavePictureFile(const Bitmap& bitmap, const std::string& path, PictureFormat format) {
  std::vector<std::uint8_t> bytes;
  std::string reason = SavePictureBytes(bitmap, format, bytes);
  if (!reason.empty()) return reason;
  // An existing file is replaced; a failed write leaves it as it was.
  const SafeWriteResult written = WriteFileAtomically(
      path, [&bytes](const ByteSink& sink) { return sink(bytes); });
  switch (written.kind) {
    case SafeWriteResult::Written:
      return {};
    case SafeWriteResult::CreateFailure:
      return "cannot create the file: " + written.reason;
    case SafeWriteResult::WriteFailure:
      break;
  }
  return "cannot write the file: " + written.reason;
}

}  // namespace tessellon
