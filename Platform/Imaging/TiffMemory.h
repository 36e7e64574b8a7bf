// libtiff on bytes in memory: the reader gets files through the file layer, and
// the samples are made without touching the disk.
#pragma once

#include <tiffio.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/Imaging/Resolution.h"

namespace img {

// The bytes of a TIFF file and the position libtiff works at; writes grow them.
// `damage` keeps the first damage libtiff reported while reading them (see
// decodeTiffRows).
struct TiffBuffer {
  std::string bytes;
  toff_t pos = 0;
  std::string damage{};
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// A tag of the current directory, or `fallback` when the file and the tag's
// default give none.
template <class T>
T tiffField(TIFF* tif, ttag_t tag, T fallback) {
  T value = fallback;
  return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

// The resolution of the current directory in dots per inch; 0 where the file
// gives none (or only an aspect ratio). A missing vertical one is the horizontal.
using TiffResolution = Resolution;
TiffResolution tiffResolution(TIFF* tif);

// Whether the current directory's data can hold what its header declares, so that
// a forged size is refused before libtiff or a reader takes a buffer of that size:
// its samples (rows of width x bits x samples, `height` rows) against the bytes its
// strips or tiles hold in a file of `fileSize` bytes, at the best its coding can
// compress (a blank fax row costs about one bit). False where it names no data.
// Width and height must be within kMaxPixels (checkSize).
bool tiffDataCanHold(TIFF* tif, int64_t width, int64_t height, uint64_t fileSize);

// Decodes the current directory's rows top to bottom, each strip to its end, and
// hands each row (TIFFScanlineSize bytes) to `take` when one is given. Returns the
// damage found on the way, empty when every row decoded whole: a row that cannot be
// read, or what libtiff reports and then reads past (a fax code word that is no
// code; a strip whose data ends before its rows, which libtiff only warns about and
// fills in white). The directory must be in strips, not tiles.
std::string decodeTiffRows(TIFF* tif, const std::function<void(uint32_t y, const char* row)>& take);

// Moves to the next directory (page) of the file. A next directory that cannot be
// read is damage, not the end of the pages: its offset beyond the file's end (a file
// cut short, or written before its last page reached the disk) or a chain that
// loops back.
enum class TiffNext { Page, End, Damaged };
TiffNext nextTiffDirectory(TIFF* tif);
inline constexpr const char* kTiffDirectoryDamage = "its directory lies beyond the file's end or cannot be read";

// The words by which a reader refuses page `number` (from 1) of a file for `damage`.
std::string tiffPageDamage(int number, const std::string& damage);

// Opens `buffer` with libtiff ("r" or "w" mode), null when libtiff refuses it.
// The buffer must outlive the handle. libtiff's messages go to the buffer's
// `damage`, not to stderr: the callers report failures themselves.
TiffHandle openTiff(TiffBuffer* buffer, const char* mode);

}  // namespace img
