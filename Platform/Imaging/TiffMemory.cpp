#include "Platform/Imaging/TiffMemory.h"

#include <algorithm>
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

TiffHandle openTiff(TiffBuffer* buffer, const char* mode) {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  return TiffHandle(TIFFClientOpen("memory", mode, buffer, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc));
}

}  // namespace img
