// The login and the two databases it opens, on one connection to the database
// file; transactions are the file's transactions.
#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/OrvaneCapture/PasswordHash.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/DebugChannel.h"
#include "Platform/System/FileSystem.h"

namespace orvane::db {
namespace {

// A line on the trace channel; a missing channel never fails the caller.
void traceLine(const std::string& text) {
  try {
    // The line end is added here, so callers pass the bare text. Only rt::Error is swallowed; any
    // other exception still reaches the caller.
    sys::debugOut(text + "\r\n");
  } catch (const rt::Error&) {
  }
}

using V = std::vector<rt::Variant>;
using rt::Variant;

// Transactions and their late-bound names, shared by both databases.
template <class Self>
void addTransactionMembers(rt::DispatchMap<Self>& m) {
  // The ids start at 50 to stay clear of each database's own members, which count from 1 in the
  // same map.
  m.method("BeginTrans", 50, [](Self& o, V&) {
    o.BeginTrans();
    return Variant();
  });
  m.method("CommitTrans", 51, [](Self& o, V&) {
    o.CommitTrans();
    return Variant();
  });
  m.method("RollbackTrans", 52, [](Self& o, V&) {
    o.RollbackTrans();
    return Variant();
  });
  m.property("InTrans", 53, [](Self& o, V&) { return Variant(o.InTrans()); });
}

// Implements transactions once for both databases. The state belongs to the connection, not to
// this object, so a transaction begun through one database object is open for every other one that
// shares the connection.
class Transactions : public virtual TransactionScope {
 public:
  explicit Transactions(DbPtr db) : db_(std::move(db)) {}
  void BeginTrans() override {
    // Transactions do not nest: a second BeginTrans raises and leaves the open one as it was.
    if (db_->inTransaction()) rt::raise(ORV_E_NOT_ALLOWED, "OrvDB", "A transaction is already open");
    db_->begin();
  }
  void CommitTrans() override {
    if (!db_->inTransaction()) rt::raise(ORV_E_NOT_ALLOWED, "OrvDB", "No transaction is open");
    db_->commit();
  }
  void RollbackTrans() override {
    // Rolling back without an open transaction is an error too, so cleanup code should ask InTrans
    // first.
    if (!db_->inTransaction()) rt::raise(ORV_E_NOT_ALLOWED, "OrvDB", "No transaction is open");
    db_->rollback();
  }
  bool InTrans() override { return db_->inTransaction(); }

 protected:
  // Shared ownership: the connection stays open while a database object uses it, even after the
  // login object has dropped its own reference.
  DbPtr db_;
};

// The administrator's view: every batch class, every release script, and Publish. It keeps no data
// of its own beside the shared connection.
class DbAdminDatabase : public AdminDatabase, public Transactions {
 public:
  using Transactions::Transactions;
  std::string typeName() const override { return "AdminDatabase"; }
  rt::Ref<rt::Collection> BatchDefs() override {
    return batchDefs(db_);
  }
  rt::Ref<rt::Collection> ReleaseScripts() override {
    auto list = rt::make<rt::Collection>();
    for (const auto& row : db_->query("SELECT id, name FROM release_scripts ORDER BY id")) {
      list->Add(Variant(releaseScript(db_, dbInt(row[0]))), dbText(row[1]));
    }
    return list;
  }
  // Publishing makes the batch class's current definition the one new batches
  // use; its stamp tells callers that it changed.
  void Publish(const rt::Ref<BatchDef>& def) override {
    int64_t id = rowOf(def.get()).rowId();
    // The new stamp is higher than any in use, so a published class always differs from its former
    // state. No row changed means that the class has been deleted.
    if (db_->run("UPDATE batch_classes SET stamp=? WHERE id=?", {nextStamp(*db_), id}) == 0) {
      rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: the object no longer exists");
    }
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbAdminDatabase;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("BatchDefs", 1, [](Self& o, V&) { return Variant(o.BatchDefs()); });
      m.method("ReleaseScripts", 2, [](Self& o, V&) { return Variant(o.ReleaseScripts()); });
      m.method("Publish", 3, [](Self& o, V& a) {
        o.Publish(objectParam<BatchDef>(a, 0));
        return Variant();
      });
      addTransactionMembers(m);
      return m;
    }();
    return map;
  }
};

// Hands out batches for processing. A batch is obtained locked from CreateBatch or LockBatch,
// worked on through the returned object, and finished with UnlockBatch or DeleteBatch, both of
// which refuse a batch that this connection does not hold.
class DbBatchDatabase : public BatchDatabase, public Transactions {
 public:
  using Transactions::Transactions;
  std::string typeName() const override { return "BatchDatabase"; }
  rt::Ref<rt::Collection> BatchDefList() override {
    return batchDefs(db_);
  }
  rt::Ref<LockedBatch> CreateBatch(const rt::Ref<BatchDef>& def, const std::string& name) override {
    int64_t classId = rowOf(def.get()).rowId();
    auto first = db_->query("SELECT process_id FROM queues WHERE batch_class_id=? ORDER BY id LIMIT 1", {classId});
    // A new batch starts in the process of its class's first queue, the one with the lowest id. A
    // class without queues falls back to the scan process.
    int64_t process = first.empty() ? int64_t{kProcessScan} : dbInt(first[0][0]);
    // The row is inserted with the owner already set, so there is no moment at which another
    // connection could lock the new batch first.
    db_->run("INSERT INTO batches(name, batch_class_id, state, process_id, locked_by, stamp) VALUES(?,?,?,?,?,?)",
             {name, classId, int64_t{kBatchInProgress}, process, db_->owner(), nextStamp(*db_)});
    return lockedBatch(db_, db_->lastId());
  }
  rt::Ref<rt::Collection> Batches(int32_t processId, int32_t stateMask) override {
    auto list = rt::make<rt::Collection>();
    // The mask selects by bits: 6 finds batches in state 2 or 4 but not 1, and 0 finds none.
    // Locked batches are listed as well.
    for (const auto& row : db_->query("SELECT id FROM batches WHERE process_id=? AND (state & ?) != 0 ORDER BY id",
                                      {int64_t{processId}, int64_t{stateMask}})) {
      list->Add(Variant(batchInfo(db_, dbInt(row[0]))));
    }
    return list;
  }
  rt::Ref<BatchInfo> FindBatch(const std::string& name) override {
    // Nothing here forces names to be unique; among batches of the same name the lowest id wins.
    // No match gives an empty reference.
    auto rows = db_->query("SELECT id FROM batches WHERE name=? ORDER BY id LIMIT 1", {name});
    if (rows.empty()) return {};
    return batchInfo(db_, dbInt(rows[0][0]));
  }
  // One statement takes the lock only when nobody holds it, so two connections
  // (or processes) can never both succeed.
  // A lock whose holder was a process of this machine that no longer runs (it
  // crashed) is taken over, again in one conditional statement, with a trace line.
  rt::Ref<LockedBatch> LockBatch(const rt::Ref<BatchInfo>& info, int32_t processId) override {
    int64_t id = rowOf(info.get()).rowId();
    // Lock and process are set together. A count of 0 means that the batch is locked or gone, and
    // the query below finds out which.
    if (db_->run("UPDATE batches SET locked_by=?, process_id=? WHERE id=? AND locked_by IS NULL",
                 {db_->owner(), int64_t{processId}, id}) > 0) {
      return lockedBatch(db_, id);
    }
    auto rows = db_->query("SELECT locked_by FROM batches WHERE id=?", {id});
    if (rows.empty()) rt::raise(ORV_E_BATCH_GONE, "OrvDB.BatchDatabase", "The batch no longer exists");
    const std::string holder = dbText(rows[0][0]);
    // An empty holder means that the lock was released between the two statements. That too is
    // reported as not obtained, with an empty reference, and the caller may try again.
    if (holder.empty() || !CaptureDb::holderIsGone(holder)) return {};
    // The condition names the holder just read. If another connection has taken the batch over
    // meanwhile, the token differs, no row changes, and this call gives up.
    if (db_->run("UPDATE batches SET locked_by=?, process_id=? WHERE id=? AND locked_by=?",
                 {db_->owner(), int64_t{processId}, id, holder}) == 0) {
      return {};
    }
    traceLine("Capture database: took over the lock of batch " + std::to_string(id) +
              " left by a process that no longer runs");
    return lockedBatch(db_, id);
  }
  void UnlockBatch(const rt::Ref<LockedBatch>& batch, int32_t state, int32_t disposition) override {
    if (disposition != kDispositionStay && disposition != kDispositionNextQueue) {
      rt::raise(rt::err::InvalidCall, "OrvDB.BatchDatabase", "Unknown disposition: " + std::to_string(disposition));
    }
    int64_t id = rowOf(batch.get()).rowId();
    // The batch keeps its current process unless a following queue is found below.
    int64_t process = dbInt(column(*db_, "SELECT process_id FROM batches WHERE id=?", id));
    if (disposition == kDispositionNextQueue) {
      // The batch's place is the lowest queue id with its process, and the next higher id follows.
      // With queues 10, 11 and 12 for processes 1, 2 and 3, a batch in process 2 goes from 11 to
      // 12 and gets process 3. If no queue has its process, -1 makes the first queue the next one.
      auto next = db_->query(
          "SELECT q.process_id FROM queues q JOIN batches b ON b.batch_class_id=q.batch_class_id WHERE b.id=? AND "
          "q.id > COALESCE((SELECT MIN(q2.id) FROM queues q2 WHERE q2.batch_class_id=b.batch_class_id AND "
          "q2.process_id=b.process_id), -1) ORDER BY q.id LIMIT 1",
          {id});
      // After the last queue there is no next one, and the batch stays in its process.
      if (!next.empty()) process = dbInt(next[0][0]);
    }
    // State, process and release of the lock change in one statement that also tests the owner, so
    // nobody can see the batch unlocked but still in its old state.
    if (db_->run("UPDATE batches SET locked_by=NULL, state=?, process_id=? WHERE id=? AND locked_by=?",
                 {int64_t{state}, process, id, db_->owner()}) == 0) {
      rt::raise(ORV_E_NOT_ALLOWED, "OrvDB.BatchDatabase", "The batch is not locked by this connection");
    }
  }
  void DeleteBatch(const rt::Ref<LockedBatch>& batch, int32_t code) override {
    // The code is only validated; both accepted values delete in the same way.
    if (code != kDeleteByUser && code != kDeleteReleased) {
      rt::raise(rt::err::InvalidCall, "OrvDB.BatchDatabase", "Unknown delete code: " + std::to_string(code));
    }
    int64_t id = rowOf(batch.get()).rowId();
    if (db_->query("SELECT 1 FROM batches WHERE id=? AND locked_by=?", {id, db_->owner()}).empty()) {
      rt::raise(ORV_E_NOT_ALLOWED, "OrvDB.BatchDatabase", "The batch is not locked by this connection");
    }
    // The ids and extensions are read before the rows are deleted, because removeImages needs them
    // to build the file names.
    auto pages = db_->query("SELECT id, extension FROM pages WHERE batch_id=?", {id});
    // A savepoint works inside a transaction that the caller has opened as well as without one,
    // where a plain BEGIN would fail in the first case. Either all the rows go or none.
    db_->run("SAVEPOINT delete_batch");
    try {
      // The values are found through the documents table, so they have to go before the documents
      // do.
      db_->run("DELETE FROM document_values WHERE document_id IN (SELECT id FROM documents WHERE batch_id=?)", {id});
      db_->run("DELETE FROM batch_values WHERE batch_id=?", {id});
      db_->run("DELETE FROM pages WHERE batch_id=?", {id});
      db_->run("DELETE FROM documents WHERE batch_id=?", {id});
      db_->run("DELETE FROM batches WHERE id=?", {id});
      db_->run("RELEASE delete_batch");
    } catch (...) {
      // ROLLBACK TO undoes the deletions but leaves the savepoint in place, so it still needs the
      // RELEASE that follows.
      db_->run("ROLLBACK TO delete_batch");
      db_->run("RELEASE delete_batch");
      throw;
    }
    // Files go last: if deleting the rows fails, the exception leaves before this point and the
    // images are still there.
    removeImages(id, pages);
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // The image files of a deleted batch and its folder, as far as they go: the rows
  // are gone already, and a file that cannot be removed only wastes space.
  void removeImages(int64_t batchId, const std::vector<std::vector<DbValue>>& pages) {
    for (const auto& page : pages) {
      // Each page has its own try, so one file that cannot be removed does not keep the rest from
      // being tried.
      try {
        std::string file = pageImageFile(*db_, batchId, dbInt(page[0]), dbText(page[1]));
        if (sys::fileExists(file)) sys::deleteFile(file);
      } catch (const rt::Error&) {
      }
    }
    try {
      // The folder follows its files, since it can be empty only after they are gone.
      std::string folder = imagesFolder(*db_) + "/" + std::to_string(batchId);
      if (sys::folderExists(folder)) sys::removeFolder(folder);
    } catch (const rt::Error&) {
    }
  }
  using Self = DbBatchDatabase;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("BatchDefList", 1, [](Self& o, V&) { return Variant(o.BatchDefList()); });
      m.method("CreateBatch", 2, [](Self& o, V& a) {
        return Variant(o.CreateBatch(objectParam<BatchDef>(a, 0), rt::textArg(a, 1)));
      });
      // Batches (flags, process, state mask, 0).
      m.method("Batches", 3, [](Self& o, V& a) { return Variant(o.Batches(rt::longArg(a, 1), rt::longArg(a, 2))); });
      // The ids need not follow the order of registration; they only have to be unique, and 7 is
      // the next one free after DeleteBatch.
      m.method("FindBatch", 7, [](Self& o, V& a) { return Variant(o.FindBatch(rt::textArg(a, 0))); });
      m.method("LockBatch", 4, [](Self& o, V& a) {
        return Variant(o.LockBatch(objectParam<BatchInfo>(a, 0), rt::longArg(a, 1)));
      });
      m.method("UnlockBatch", 5, [](Self& o, V& a) {
        o.UnlockBatch(objectParam<LockedBatch>(a, 0), rt::longArg(a, 1), rt::longArg(a, 2));
        return Variant();
      });
      m.method("DeleteBatch", 6, [](Self& o, V& a) {
        o.DeleteBatch(objectParam<LockedBatch>(a, 0), rt::longArg(a, 1));
        return Variant();
      });
      addTransactionMembers(m);
      return m;
    }();
    return map;
  }
};

// Holds the path and, after a successful Login, the connection. Both databases are opened from
// that one connection, so they see each other's changes and share a transaction.
class DbLoginImpl : public DbLogin {
 public:
  explicit DbLoginImpl(std::string path) : path_(std::move(path)) {}
  std::string typeName() const override { return "DbLogin"; }
  // A failed login leaves the object logged out, even after an earlier success;
  // a login opens an existing database only, never makes a new one.
  void Login(const std::string& userName, const std::string& password) override {
    // Only this object's reference is dropped. Databases opened after an earlier login keep their
    // old connection.
    db_.reset();
    auto db = std::make_shared<CaptureDb>(path_, CaptureDb::Missing::Refuse);
    // The user name is passed as a parameter and never becomes part of the SQL text.
    auto rows = db->query("SELECT salt, hash FROM users WHERE name=?", {userName});
    // The same answer for an unknown user and a wrong password; neither is logged.
    if (rows.empty() || !sameHash(passwordHash(dbText(rows[0][0]), password), dbText(rows[0][1]))) {
      rt::raise(ORV_E_LOGIN_FAILED, "OrvDB.DbLogin", "Login failed");
    }
    // The connection is kept only now, so an exception anywhere above leaves the object logged
    // out.
    db_ = std::move(db);
  }
  rt::Ref<AdminDatabase> OpenAdminDatabase() override { return rt::make<DbAdminDatabase>(connection()); }
  rt::Ref<BatchDatabase> OpenBatchDatabase() override { return rt::make<DbBatchDatabase>(connection()); }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // The gate for opening either database: without a successful Login it raises, so no database
  // object is ever made with an empty connection.
  const DbPtr& connection() {
    if (!db_) rt::raise(ORV_E_NOT_ALLOWED, "OrvDB.DbLogin", "Not logged in");
    return db_;
  }
  using Self = DbLoginImpl;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("Login", 1, [](Self& o, V& a) {
        o.Login(rt::textArg(a, 0), rt::textArg(a, 1));
        return Variant();
      });
      m.method("OpenAdminDatabase", 2, [](Self& o, V&) { return Variant(o.OpenAdminDatabase()); });
      m.method("OpenBatchDatabase", 3, [](Self& o, V&) { return Variant(o.OpenBatchDatabase()); });
      return m;
    }();
    return map;
  }

  std::string path_;
  // Empty means not logged in.
  DbPtr db_;
};

}  // namespace
}  // namespace orvane::db

namespace orvane {
// Creating the login does not open the file; a wrong path is noticed only in Login.
rt::Ref<DbLogin> newDbLogin(const std::string& path) { return rt::make<db::DbLoginImpl>(path); }
// Uses the default database path, which is asked for again on each call.
rt::Ref<DbLogin> newDbLogin() { return newDbLogin(captureDbPath()); }
}  // namespace orvane
