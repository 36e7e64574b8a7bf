#include "Platform/Imaging/TiffMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace img {
namespace {

TiffBuffer* of(thandle_t h) { return static_cast<TiffBuffer*>(h); }

tsize_t readProc(thandle_t h, tdata_t d, tsize_t n) {
  TiffBuffer* b = of(h);
  size_t k = b->pos >= b->bytes.size() ? 0 : std::min<size_t>(static_cast<size_t>(n), b->bytes.size() - b->pos);
  std::memcpy(d, b->bytes.data() + b->pos, k);
  b->pos += k;
  return static_cast<tsize_t>(k);
}
tsize_t writeProc(thandle_t h, tdata_t d, tsize_t n) {
  TiffBuffer* b = of(h);
  if (b->bytes.size() < b->pos + n) b->bytes.resize(b->pos + n);
  std::memcpy(b->bytes.data() + b->pos, d, static_cast<size_t>(n));
  b->pos += n;
  return n;
}
toff_t seekProc(thandle_t h, toff_t off, int whence) {
  TiffBuffer* b = of(h);
  b->pos = (whence == SEEK_CUR ? b->pos : whence == SEEK_END ? b->bytes.size() : 0) + off;
  return b->pos;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return of(h)->bytes.size(); }
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

void noteDamage(void* buffer, const char* format, va_list args) {
  std::string& damage = static_cast<TiffBuffer*>(buffer)->damage;
  if (!damage.empty()) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  damage = text;
}

// Every error libtiff reports is damage, those it reads past included. Of its
// warnings, a strip's data ending before its rows is (the fax decoders' "Premature
// EOF"); the rest (unknown tags and the like) are not.
int onError(TIFF*, void* buffer, const char*, const char* format, va_list args) {
  noteDamage(buffer, format, args);
  return 1;
}
int onWarning(TIFF*, void* buffer, const char*, const char* format, va_list args) {
  if (std::strstr(format, "Premature EOF")) noteDamage(buffer, format, args);
  return 1;
}

}  // namespace

TiffResolution tiffResolution(TIFF* tif) {
  TiffResolution r;
  float x = 0, y = 0;
  const uint16_t unit = tiffField<uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? 2.54 : 0.0;
  if (scale <= 0) return r;  // no unit: an aspect ratio only
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && x > 0) r.x = x * scale;
  r.y = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1 && y > 0 ? y * scale : r.x;
  return r;
}

namespace {

// How many decoded bytes one byte of a coding's data gives at best.
int64_t maxExpansion(uint16_t compression, int64_t rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return std::max<int64_t>(8 * rowBytes, 1);
    default: return int64_t{1} << 16;
  }
}

}  // namespace

bool tiffDataCanHold(TIFF* tif, int64_t width, int64_t height, uint64_t fileSize) {
  const bool tiled = TIFFIsTiled(tif);
  uint64_t* counts = nullptr;
  if (TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || !counts) return false;
  const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t data = 0;
  for (uint32_t i = 0; i < pieces && data <= fileSize; ++i) data += counts[i];
  data = std::min<uint64_t>(data, fileSize);
  const int64_t bits = tiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const int64_t samples = tiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const int64_t rowBytes = (width * bits * samples + 7) / 8;
  const uint16_t compression = tiffField<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  return data > 0 && rowBytes * height / maxExpansion(compression, rowBytes) <= static_cast<int64_t>(data);
}

std::string decodeTiffRows(TIFF* tif, const std::function<void(uint32_t y, const char* row)>& take) {
  auto* buffer = static_cast<TiffBuffer*>(TIFFClientdata(tif));
  buffer->damage.clear();  // what reading the directory reported is not the rows' damage
  uint32_t height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  const tmsize_t size = TIFFScanlineSize(tif);
  if (size <= 0) return "rows of no size";
  std::string row(static_cast<size_t>(size), '\0');
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0 && buffer->damage.empty()) {
      buffer->damage = "row " + std::to_string(y) + " cannot be read";
    }
    if (!buffer->damage.empty()) return buffer->damage;
    if (take) take(y, row.data());
  }
  return {};
}

TiffNext nextTiffDirectory(TIFF* tif) {
  if (TIFFLastDirectory(tif)) return TiffNext::End;
  return TIFFReadDirectory(tif) == 1 ? TiffNext::Page : TiffNext::Damaged;
}

std::string tiffPageDamage(int number, const std::string& damage) {
  return "TIFF page " + std::to_string(number) + " is damaged: " + damage;
}

TiffHandle openTiff(TiffBuffer* buffer, const char* mode) {
  // What libtiff says before a handle exists, or through its older calls, goes nowhere.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, buffer);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, buffer);
  TiffHandle tif(TIFFClientOpenExt("memory", mode, buffer, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc, options));
  TIFFOpenOptionsFree(options);
  return tif;
}

}  // namespace img
