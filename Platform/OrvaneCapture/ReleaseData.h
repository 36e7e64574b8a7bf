// The data of one document being released: its id, image folder, files, the
// custom properties of its document class's release setup and its values (one
// per link of that setup, named by the link's destination).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseCustomProperties.h"
#include "Platform/OrvaneCapture/ReleaseErrorLog.h"
#include "Platform/OrvaneCapture/ReleaseFields.h"
#include "Platform/OrvaneCapture/ReleaseImageFiles.h"

namespace orvane {

inline constexpr const char* kProgIdReleaseData = "OrvaneRelease.ReleaseData";

class ReleaseData : public ReleaseErrorLog {
 public:
  virtual rt::Ref<ReleaseCustomProperties> CustomProperties() = 0;
  virtual rt::Ref<ReleaseValues> Values() = 0;
  virtual int32_t get_UniqueDocumentId() = 0;
  // The folder of the document's released images.
  virtual std::string get_ImageFilePath() = 0;
  virtual rt::Ref<ReleaseImageFiles> ImageFiles() = 0;
};

}  // namespace orvane
