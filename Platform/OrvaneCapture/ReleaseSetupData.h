// The release setup of one document class while it is edited: its standard
// properties, custom properties and links, and the index fields, batch fields,
// capture values and image types the document class offers.
//
// CustomProperties and Links return the same live collection on every read, so
// what a caller adds becomes part of the setup. Nothing reaches the capture
// database before Commit.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/OrvaneCapture/ReleaseCustomProperties.h"
#include "Platform/OrvaneCapture/ReleaseErrorLog.h"
#include "Platform/OrvaneCapture/ReleaseFields.h"
#include "Platform/OrvaneCapture/ReleaseLinks.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Variant.h"

namespace orvane {

inline constexpr const char* kProgIdReleaseSetupData = "OrvaneRelease.ReleaseSetupData";

class ReleaseSetupData : public ReleaseErrorLog {
 public:
  // Loads the release setup of a batch class and document class for editing.
  // Returns 0 on success, otherwise a status (ORV_OPEN_NO_DATABASE when no
  // capture database stands behind the object).
  virtual int32_t Open(const rt::Variant& adminDatabase, const rt::Variant& batchDef, const rt::Variant& docDef,
                       const rt::Variant& releaseSetup) = 0;
  // Stores everything written into the object in the capture database.
  virtual void Commit() = 0;

  // Facts of the document class and batch class (read only).
  virtual std::string get_DocClassName() = 0;
  virtual std::string get_BatchDefName() = 0;
  virtual std::string get_BatchDefDescription() = 0;
  // Not 0 while the release setup has never been saved.
  virtual int32_t get_IsNew() = 0;
  virtual rt::Ref<ReleaseIndexFields> IndexFields() = 0;
  virtual rt::Ref<ReleaseBatchFields> BatchFields() = 0;
  // The capture-value names, as texts; both names give the same list (a new
  // collection each time, in the setup's order).
  virtual rt::Ref<rt::Collection> CaptureValueNames() = 0;
  virtual rt::Ref<rt::Collection> BatchVariableNames() = 0;
  virtual rt::Ref<ReleaseImageTypes> ImageTypes() = 0;

  // Standard properties.
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_UserName() = 0;
  virtual void put_UserName(const std::string& value) = 0;
  virtual std::string get_Password() = 0;
  virtual void put_Password(const std::string& value) = 0;
  virtual std::string get_ConnectString() = 0;
  virtual void put_ConnectString(const std::string& value) = 0;
  virtual std::string get_TableName() = 0;
  virtual void put_TableName(const std::string& value) = 0;
  virtual std::string get_ImageFilePath() = 0;
  virtual void put_ImageFilePath(const std::string& value) = 0;
  virtual std::string get_TextFilePath() = 0;
  virtual void put_TextFilePath(const std::string& value) = 0;
  virtual int32_t get_StorageType() = 0;
  virtual void put_StorageType(int32_t value) = 0;
  virtual int32_t get_ImageType() = 0;
  virtual void put_ImageType(int32_t value) = 0;
  // Not 0 means on.
  virtual int32_t get_SkipFirstPage() = 0;
  virtual void put_SkipFirstPage(int32_t value) = 0;

  virtual rt::Ref<ReleaseCustomProperties> CustomProperties() = 0;
  virtual rt::Ref<ReleaseLinks> Links() = 0;
};

}  // namespace orvane
