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
  // The number the last export of its collection gave its copy (a page image's
  // first page) in the copies folder; 0 before any export. A multi-page page
  // image takes one number per page, so the number of item i is i only while
  // every page image before it holds one page.
  virtual int32_t get_CopyNumber() = 0;
};

class ReleaseImageFiles : public virtual rt::Object {
 public:
  virtual int32_t Count() = 0;
  // Item `index` (from 1); absent: ORV_E_ITEM_NOT_FOUND.
  virtual rt::Ref<ReleaseImageFile> Item(int32_t index) = 0;
  // Exports every file into `destination` in the image format `format` (a
  // QOR_IMAGE_FORMAT number): the copies folder, the names and the conversion of
  // each format are those of exportDocumentFiles (ImageExport.h), through which
  // every implementation exports.
  virtual void Export(const std::string& destination, int32_t format) = 0;
  // The folder the last export wrote its copies into; empty before any export.
  virtual std::string get_CopiesFolder() = 0;
};

}  // namespace orvane
