// libtiff on bytes in memory: the reader gets files through the file layer, and
// the samples are made without touching the disk.
#pragma once

#include <tiffio.h>

#include <memory>
#include <string>

namespace folvex {

// The bytes of a TIFF file and the position libtiff works at; writes grow them.
struct TiffBuffer {
  std::string bytes;
  toff_t pos = 0;
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens `buffer` with libtiff ("r" or "w" mode), null when libtiff refuses it.
// The buffer must outlive the handle. libtiff's messages to stderr are silenced:
// the callers report failures themselves.
TiffHandle openTiff(TiffBuffer* buffer, const char* mode);

}  // namespace folvex
