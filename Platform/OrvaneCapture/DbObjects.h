// Inside the batch database: every object stands for one row of the database
// file and reads it when asked, so two connections see each other's changes.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/CaptureDb.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane::db {

using DbPtr = std::shared_ptr<CaptureDb>;

// The row behind an object of the batch database.
class Row : public virtual rt::Object {
 public:
  Row(DbPtr db, int64_t id) : db_(std::move(db)), id_(id) {}
  const DbPtr& database() const { return db_; }
  int64_t rowId() const { return id_; }

 protected:
  DbPtr db_;
  int64_t id_;
};

// The row of an object from this database; raises 13 for any other object, and
// 91 for nothing.
const Row& rowOf(rt::Object* object);

rt::Ref<BatchDef> batchDef(const DbPtr& db, int64_t id);
// The batch class as a batch sees it: its Stamp is the batch's own, taken when
// the batch was made, so a batch made after the last Publish has a greater stamp
// than its class and one made before has a smaller one.
rt::Ref<BatchDef> batchDefOfBatch(const DbPtr& db, int64_t id, int64_t batchId);
// A stamp greater than every stamp given so far.
double nextStamp(CaptureDb& db);
rt::Ref<DocDef> docDef(const DbPtr& db, int64_t id);
rt::Ref<FormDef> formDef(const DbPtr& db, int64_t id);
rt::Ref<ReleaseScript> releaseScript(const DbPtr& db, int64_t id);
rt::Ref<ReleaseSetup> releaseSetup(const DbPtr& db, int64_t id);
rt::Ref<LockedBatch> lockedBatch(const DbPtr& db, int64_t id);
rt::Ref<BatchInfo> batchInfo(const DbPtr& db, int64_t id);

// Argument i of a late-bound call as an object of this database's kind T
// (nothing when missing; 13 when of another kind).
template <class T>
rt::Ref<T> objectParam(const std::vector<rt::Variant>& a, size_t i) {
  return rt::Ref<T>(rt::objectAs<T>(rt::arg(a, i)));
}

// Where the database keeps the images of its batches: "images" beside the file.
std::string imagesFolder(const CaptureDb& db);
// The path at which the database expects the image of a page.
std::string pageImageFile(const CaptureDb& db, int64_t batchId, int64_t pageId, const std::string& extension);

// Every batch class, keyed by name.
rt::Ref<rt::Collection> batchDefs(const DbPtr& db);

// One text or number column of a row; ORV_E_DATABASE when the row is gone.
DbValue column(CaptureDb& db, const char* sql, int64_t id);

}  // namespace orvane::db
