// The in-memory release interface: setup and release data that live only in
// this process, for tests, samples and the tools until a capture database stands
// behind them. Created by the creators below or by program identifier
// (kProgIdReleaseData; kProgIdReleaseSetupData gives the database-backed setup,
// DbReleaseSetupData.h, which is this one until it is opened).
//
// The facts a capture database would supply (index fields, batch fields, capture
// values, image types, class names; a document's id and values) are filled in
// through the Memory* interfaces, which also answer late-bound calls by the same
// names (and the read-only facts can be set by name: "DocClassName" = ...).
//
// Commit keeps a snapshot of the standard properties, custom properties and links;
// CommittedCopy gives a new setup object holding that snapshot, as reopening the
// setup would. Open returns ORV_OPEN_NO_DATABASE and changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"

namespace orvane {

class MemoryReleaseSetup : public virtual rt::Object {
 public:
  virtual void AddIndexField(const std::string& name) = 0;
  virtual void AddBatchField(const std::string& name) = 0;
  virtual void AddCaptureValueName(const std::string& name) = 0;
  virtual void AddImageType(const std::string& description, int32_t type) = 0;
  virtual void put_DocClassName(const std::string& value) = 0;
  virtual void put_BatchDefName(const std::string& value) = 0;
  virtual void put_BatchDefDescription(const std::string& value) = 0;
  virtual void put_IsNew(int32_t value) = 0;
  // A new setup object with the same facts and the committed state (the state at
  // creation before the first Commit); its error log starts empty.
  virtual rt::Ref<ReleaseSetupData> CommittedCopy() = 0;
};

class MemoryReleaseData : public virtual rt::Object {
 public:
  // A value named `name`; a name already held takes the new value in its place.
  virtual void AddValue(const std::string& name, const std::string& value) = 0;
  virtual void put_UniqueDocumentId(int32_t value) = 0;
  virtual void put_ImageFilePath(const std::string& value) = 0;
  // Adds a file of the document by its path: a page image, or a non-image file
  // (an electronic document) whose extension is that of the path. Its bytes are
  // read when the files are exported, and copied as they are: the pages are
  // expected to be in the format the export asks for.
  virtual void AddImageFile(const std::string& path, bool isPageImage = true) = 0;
};

// A new, empty setup: no fields, IsNew -1 (never saved).
rt::Ref<ReleaseSetupData> newMemoryReleaseSetupData();
rt::Ref<ReleaseData> newMemoryReleaseData();

}  // namespace orvane
