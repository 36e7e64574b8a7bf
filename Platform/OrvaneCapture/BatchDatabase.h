// The capture product's batch database as the tools see it: a login that opens
// the admin database (batch classes, release scripts, publishing) and the batch
// database (batches, their locks, documents and pages), both on one connection
// to the database file (CaptureDb.h).
//
// Every class answers late-bound calls by the member names below. Fixed numbers
// that callers pass to select what a list holds ("2, 2") are accepted and
// ignored by late binding; the early-bound members leave them out.
//
// What the fixed arguments of the tools mean here:
// - lists: BatchDefs, DocDefs, FormDefs, ReleaseSetups, ReleaseScripts, Queues
//   (2, 2), Documents (2, 1 or 2, 2), BatchDefList (0) and the third argument of
//   CreateBatch (1) select nothing: every call lists everything it can.
// - Batches (flags, process, state mask, 0): the batches in the queue of that
//   process whose state has a bit of the mask (46 and 14 both take 2, 4 and 8).
// - UnlockBatch (batch, state, disposition): disposition 1 leaves the batch in its
//   queue with the state given; disposition 2 hands it on to the next queue of its
//   batch class (it stays where it is when that queue is the last) with the state
//   given, which the tools pass as 8 (suspended). Another disposition raises 5.
// - DeleteBatch (batch, code): 8 deletes a batch on a user's request, 64 after its
//   release; both remove the batch, its documents, pages, values and image files.
//   Another code raises 5.
// - LockBatch of a batch that no longer exists raises ORV_E_BATCH_GONE.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"

namespace orvane {

inline constexpr const char* kProgIdDbLogin = "OrvDB.DbLogin";

// Batch states (bits) and the process numbers of queues.
inline constexpr int32_t kBatchReady = 2;
inline constexpr int32_t kBatchInProgress = 4;
inline constexpr int32_t kBatchSuspended = 8;
inline constexpr int32_t kProcessScan = 1;
inline constexpr int32_t kProcessRelease = 7;
// UnlockBatch dispositions: keep the batch in its queue, or hand it on to the
// next queue of its batch class.
inline constexpr int32_t kDispositionStay = 1;
inline constexpr int32_t kDispositionNextQueue = 2;
// DeleteBatch codes: on a user's request, after the batch's release.
inline constexpr int32_t kDeleteByUser = 8;
inline constexpr int32_t kDeleteReleased = 64;

// The batch asked for no longer exists (deleted by another user or process).
inline constexpr int32_t ORV_E_BATCH_GONE = static_cast<int32_t>(0x8004035Cu);

class BatchDef;
class DocDef;

class ReleaseScript : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual int32_t get_ModeFlag() = 0;
  virtual std::string get_ReleaseVersion() = 0;
  virtual std::string get_SetupVersion() = 0;
  virtual bool get_SupportsNonImage() = 0;
  virtual bool get_RemainLoaded() = 0;
  // The program identifier of the script's class (empty when none is registered).
  virtual std::string get_ProgId() = 0;
};

class FormDef : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual int32_t get_Id() = 0;
  virtual rt::Ref<DocDef> get_DocDef() = 0;
};

class ReleaseSetup : public virtual rt::Object {
 public:
  virtual int32_t get_Id() = 0;
  virtual rt::Ref<BatchDef> get_BatchDef() = 0;
  virtual rt::Ref<DocDef> get_DocDef() = 0;
  // Nothing when the setup has no script.
  virtual rt::Ref<ReleaseScript> get_ReleaseScript() = 0;
  virtual void put_ReleaseScript(const rt::Ref<ReleaseScript>& script) = 0;
  // The setup's display name (the Name its release setup data commits).
  virtual std::string get_SetupText() = 0;
};

class DocDef : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  // Items keyed by name.
  virtual rt::Ref<rt::Collection> FormDefs() = 0;
  virtual rt::Ref<rt::Collection> ReleaseSetups() = 0;
};

class QueueDef : public virtual rt::Object {
 public:
  virtual int32_t get_ProcessId() = 0;
};

class BatchDef : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual std::string get_Description() = 0;
  virtual rt::Ref<rt::Collection> DocDefs() = 0;
  virtual rt::Ref<rt::Collection> ReleaseSetups() = 0;
  // Nothing when the document class has no release setup in this batch class.
  virtual rt::Ref<ReleaseSetup> ReleaseSetupOf(const rt::Ref<DocDef>& docDef) = 0;
  virtual rt::Ref<ReleaseSetup> AddReleaseSetup(const rt::Ref<DocDef>& docDef, const rt::Ref<ReleaseScript>& script) = 0;
  virtual void RemoveReleaseSetup(const rt::Ref<ReleaseSetup>& setup) = 0;
  virtual rt::Ref<rt::Collection> Queues() = 0;
  virtual bool get_AllowNonImage() = 0;
  virtual void put_AllowNonImage(bool value) = 0;
  virtual bool get_KeepReleaseScriptOpen() = 0;
  virtual void put_KeepReleaseScriptOpen(bool value) = 0;
  virtual int32_t get_ReleaseMode() = 0;
  virtual void put_ReleaseMode(int32_t value) = 0;
  // Grows each time the batch class is published; a batch's own BatchDef carries
  // the stamp of the batch's creation instead (see LockedBatch::get_BatchDef).
  virtual double get_Stamp() = 0;
};

class BatchInfo : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual int32_t get_State() = 0;
  virtual std::string get_BatchDefName() = 0;
  // Who holds the batch's lock, as far as the lock tells ("process 4242 on
  // computer PC1", "this program"); empty when nobody holds it.
  virtual std::string get_LockHolder() = 0;
};

class BatchPage : public virtual rt::Object {
 public:
  // The full path at which the database expects the page's image.
  virtual std::string get_ImageFile() = 0;
  // The text behind the file name's point ("pdf", ".pdf", "01.tif"); empty text or
  // text with a path separator or control character is refused (380).
  virtual void SetExtension(const std::string& extension) = 0;
};

class BatchDocument : public virtual rt::Object {
 public:
  virtual int32_t get_Number() = 0;
  virtual rt::Ref<FormDef> get_FormType() = 0;
  virtual void AttachPage(const rt::Ref<BatchPage>& page) = 0;
  // The document's value of an index field (kept under the field's name; a name
  // already held takes the new value). Needs the batch's lock.
  virtual void SetIndexValue(const std::string& field, const std::string& value) = 0;
};

class LockedBatch : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  // Its batch class; the Stamp of this object is the batch's own: greater than the
  // class's when the batch was made after the class was last published.
  virtual rt::Ref<BatchDef> get_BatchDef() = 0;
  virtual rt::Ref<rt::Collection> Documents() = 0;
  // The batch class's form type with that id, or nothing.
  virtual rt::Ref<FormDef> FindFormType(int32_t formTypeId) = 0;
  virtual rt::Ref<BatchDocument> AddDocument(const rt::Ref<FormDef>& formType) = 0;
  virtual rt::Ref<BatchPage> AddPage(int32_t pagesToCome) = 0;
  // The batch's value of a batch field, as SetIndexValue.
  virtual void SetBatchField(const std::string& field, const std::string& value) = 0;
};

// Transactions on the connection that both databases of a login share.
class TransactionScope : public virtual rt::Object {
 public:
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  // Undoes every change since BeginTrans.
  virtual void RollbackTrans() = 0;
  virtual bool InTrans() = 0;
};

class AdminDatabase : public virtual TransactionScope {
 public:
  virtual rt::Ref<rt::Collection> BatchDefs() = 0;
  virtual rt::Ref<rt::Collection> ReleaseScripts() = 0;
  virtual void Publish(const rt::Ref<BatchDef>& batchDef) = 0;
};

class BatchDatabase : public virtual TransactionScope {
 public:
  // The batch classes keyed by name, as entries for CreateBatch.
  virtual rt::Ref<rt::Collection> BatchDefList() = 0;
  // A new batch in the first queue of its batch class, locked by this connection.
  virtual rt::Ref<LockedBatch> CreateBatch(const rt::Ref<BatchDef>& batchDef, const std::string& name) = 0;
  // Summaries of the batches waiting in a process's queue whose state has a bit of `stateMask`.
  virtual rt::Ref<rt::Collection> Batches(int32_t processId, int32_t stateMask) = 0;
  // The summary of the batch of that name (exact), whatever its queue; nothing when none.
  virtual rt::Ref<BatchInfo> FindBatch(const std::string& name) = 0;
  // The locked batch, or nothing (no error) when another connection holds it;
  // ORV_E_BATCH_GONE when the batch no longer exists.
  virtual rt::Ref<LockedBatch> LockBatch(const rt::Ref<BatchInfo>& batch, int32_t processId) = 0;
  virtual void UnlockBatch(const rt::Ref<LockedBatch>& batch, int32_t state, int32_t disposition) = 0;
  virtual void DeleteBatch(const rt::Ref<LockedBatch>& batch, int32_t code) = 0;
};

class DbLogin : public virtual rt::Object {
 public:
  // Unknown user or wrong password: ORV_E_LOGIN_FAILED.
  virtual void Login(const std::string& userName, const std::string& password) = 0;
  virtual rt::Ref<AdminDatabase> OpenAdminDatabase() = 0;
  virtual rt::Ref<BatchDatabase> OpenBatchDatabase() = 0;
};

// A login on the database file at `path` (the ProgID's objects use captureDbPath()).
rt::Ref<DbLogin> newDbLogin(const std::string& path);
rt::Ref<DbLogin> newDbLogin();

}  // namespace orvane
