// Inside the in-memory release interface: the files of a released document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/OrvaneCapture/ReleaseImageFiles.h"

namespace orvane::memory {

struct DocumentFile {
  std::string path;
  bool isPageImage = true;
};

// The document's files; the release data keeps one and hands it out, and tells
// it the document id that names the copies folder.
class DocumentFiles : public ReleaseImageFiles {
 public:
  virtual void add(DocumentFile file) = 0;
  virtual void setDocumentId(int32_t id) = 0;
};

rt::Ref<DocumentFiles> newImageFiles();

}  // namespace orvane::memory
