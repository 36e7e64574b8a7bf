// The files of a document being released: its page images and its electronic
// documents (non-image files), and their export into a folder in an image format.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Object.h"

namespace orvane {

class ReleaseImageFile : public virtual rt::Object {
 public:
  // The extension of a non-image file, without its point; empty for a page image.
  virtual std::string get_Extension() = 0;
};

class ReleaseImageFiles : public virtual rt::Object {
 public:
  virtual int32_t Count() = 0;
  // Item `index` (from 1); absent: ORV_E_ITEM_NOT_FOUND.
  virtual rt::Ref<ReleaseImageFile> Item(int32_t index) = 0;
  // Writes a copy of every file into the copies folder: `destination` joined with
  // the document id as eight upper-case hexadecimal digits (created when missing).
  // Item i becomes i in upper-case hexadecimal without leading zeros, a point and
  // its extension: the format's for a page image (".tif" for the single-page TIFF
  // formats 6-11, ".pcx" 12, ".bmp" 13, ".jpg" 14, ".cal" 15), its own for a
  // non-image file. Another format (the multi-page TIFF formats 0-5 among them)
  // raises 5 and writes nothing. File errors raise the file layer's numbers.
  virtual void Export(const std::string& destination, int32_t format) = 0;
  // The folder the last export wrote its copies into; empty before any export.
  virtual std::string get_CopiesFolder() = 0;
};

}  // namespace orvane
