// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's decoders and encoders under the picture-file façade: libpng,
// libjpeg and libwebp for those formats, QtGui's readers for BMP and GIF and
// its writers for BMP, JPEG and PNG, giflib for writing GIF (Qt has none).
#include "picture_io/picture_codecs.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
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
#include <unordered_map>
#include <vector>

#include "picture_io/bitmap_image.h"
#include "picture_io/jpeg_decode.h"
#include "picture_io/picture_file_shared.h"
#include "picture_io/png_decode.h"
#include "picture_io/webp_decode.h"

namespace tessellon {
namespace {

// Qt's readers allocate their image themselves; the limit refuses any image
// above the decode budget even where the header could not tell the size.
constexpr int kAllocationLimitMb = static_cast<int>(kMaxDecodeBytes >> 20) + 1;

std::string ToStd(const QString& text) { return text.toStdString(); }

// Qt's readers report what they complain about (libpng's warnings and
// errors) as Qt log messages. While a picture is read, the messages of the
// reading thread are taken instead of printed, and the first one is added to
// the reason of any failure.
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
  }

  static thread_local DecoderMessages* active_;
  static std::mutex mutex_;
  static int users_;
  static std::atomic<QtMessageHandler> previous_;
  std::string first_;
};

thread_local DecoderMessages* DecoderMessages::active_ = nullptr;
std::mutex DecoderMessages::mutex_;
int DecoderMessages::users_ = 0;
std::atomic<QtMessageHandler> DecoderMessages::previous_{nullptr};

// The top-left width x height pixels of `image`, composed over white, 8 bits
// per channel. Converted a strip at a time, so that no second full-size copy
// of a large picture is made.
Bitmap ToBitmap(const QImage& image, int width, int height) {
  Bitmap bitmap(width, height);
  const bool alpha = image.hasAlphaChannel();
  constexpr int kStripRows = 64;
  for (int top = 0; top < height; top += kStripRows) {
    const int rows = std::min(kStripRows, height - top);
    const QImage strip =
        image.copy(0, top, width, rows)
            .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    for (int y = 0; y < rows; ++y) {
      std::uint8_t* out = bitmap.Data() + static_cast<std::size_t>(top + y) * bitmap.Stride();
      if (!alpha) {
        std::memcpy(out, strip.constScanLine(y), bitmap.Stride());
        continue;
      }
      const auto* line = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const QRgb pixel = line[x];
        const unsigned a = static_cast<unsigned>(qAlpha(pixel));
        const unsigned white = 255 * (255 - a);
        out[3 * x] =
            static_cast<std::uint8_t>((static_cast<unsigned>(qRed(pixel)) * a + white + 127) / 255);
        out[3 * x + 1] = static_cast<std::uint8_t>(
            (static_cast<unsigned>(qGreen(pixel)) * a + white + 127) / 255);
        out[3 * x + 2] = static_cast<std::uint8_t>(
            (static_cast<unsigned>(qBlue(pixel)) * a + white + 127) / 255);
      }
    }
  }
  return bitmap;
}

PictureLoadResult LoadWithQt(std::span<const std::uint8_t> bytes, PictureFormat format,
                             const PictureRequest& request) {
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  QBuffer device;
  device.setData(data);
  device.open(QIODevice::ReadOnly);
  DecoderMessages messages;
  auto withDetail = [&](std::string reason) {
    if (!messages.First().empty()) reason += " (" + messages.First() + ")";
    return reason;
  };
  QImageReader reader(&device, PictureFormatName(format));
  // Only the decoder the extension names: a mislabelled file is an error.
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(kAllocationLimitMb);
  if (!reader.canRead()) {
    return PictureLoadFailure(
        PictureLoadResult::LoadError,
        withDetail(std::string("not a valid ") + PictureFormatName(format) + " picture"));
  }
  // The reader's own idea of the size, for a header the peek could not read.
  const QSize size = reader.size();
  if (size.isValid() &&
      std::uint64_t(size.width()) * std::uint64_t(size.height()) > kMaxPicturePixels) {
    return PictureLoadFailure(PictureLoadResult::TooLarge,
                              "the picture is " + std::to_string(size.width()) + " x " +
                                  std::to_string(size.height()) + " pixels");
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    return PictureLoadFailure(
        PictureLoadResult::LoadError,
        withDetail("cannot decode the picture: " + ToStd(reader.errorString())));
  }
  if (static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height()) >
      kMaxPicturePixels) {
    return PictureLoadFailure(PictureLoadResult::TooLarge, "the picture is too large");
  }
  const PictureSize part = RequestedPart(request, image.width(), image.height());
  return DecodedPicture(ToBitmap(image, part.width, part.height), image.width(), image.height());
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

PictureLoadResult DecodePictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format,
                                     const PictureHeader& header, const PictureRequest& request) {
  switch (format) {
    case PictureFormat::Png: {
      PngDecodeResult decoded = DecodePng(bytes, request);
      if (!decoded.Ok()) {
        return PictureLoadFailure(PictureLoadResult::LoadError,
                                  "the PNG file is damaged: " + decoded.reason);
      }
      return DecodedPicture(std::move(decoded.bitmap), decoded.width, decoded.height);
    }
    case PictureFormat::Webp: {
      WebpDecodeResult decoded = DecodeWebp(bytes, request);
      if (!decoded.Ok()) return PictureLoadFailure(PictureLoadResult::LoadError, decoded.reason);
      return DecodedPicture(std::move(decoded.bitmap), decoded.width, decoded.height);
    }
    case PictureFormat::Jpeg: {
      JpegDecodeResult decoded = DecodeJpeg(bytes, request, header.orientation);
      if (!decoded.Ok()) {
        return PictureLoadFailure(PictureLoadResult::LoadError,
                                  "the JPEG file is damaged: " + decoded.reason);
      }
      return DecodedPicture(std::move(decoded.bitmap), header.width, header.height);
    }
    case PictureFormat::Gif:
      if (header.gifPictureEnd != 0) {
        // The first picture's data, closed, and the trailer: what follows its
        // last pixel is never decoded.
        std::vector<std::uint8_t> picture(bytes.begin(),
                                          bytes.begin() + static_cast<long>(header.gifPictureEnd));
        picture.insert(picture.end(), {0x00, 0x3B});
        return LoadWithQt(picture, format, request);
      }
      break;
    case PictureFormat::Bmp:
      break;
  }
  return LoadWithQt(bytes, format, request);
}

PictureSaveResult EncodePictureBytes(const Bitmap& bitmap, PictureFormat format,
                                     std::vector<std::uint8_t>& out) {
  if (format == PictureFormat::Gif) {
    std::string reason = EncodeGif(bitmap, out);
    if (reason.empty()) return {};
    return {PictureSaveResult::EncodeFailure, std::move(reason)};
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, PictureFormatName(format));
  if (format == PictureFormat::Jpeg) writer.setQuality(100);
  // Format_RGB888: BMP writes 24 bits per pixel, PNG colour type 2 at 8 bits.
  if (!writer.write(ToQImage(bitmap))) {
    return {PictureSaveResult::EncodeFailure,
            "cannot encode the picture: " + ToStd(writer.errorString())};
  }
  out.assign(data.begin(), data.end());
  return {};
}

}  // namespace tessellon
