// The database-backed release setup data: an in-memory setup that Open fills
// from the database and Commit writes back.
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"

#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// The database row an argument stands for, or nothing when it is not an object
// of a capture database.
const db::Row* rowArg(const Variant& v) {
  // The argument may be a reference to another variant, so it is followed first. The cast must be
  // dynamic because Row derives virtually from Object; it also gives null for objects of other
  // kinds.
  const Variant& d = v.deref();
  if (!d.isObject() || !d.asObject()) return nullptr;
  return dynamic_cast<const db::Row*>(d.asObject().get());
}

// invoke tests these two ids before it hands an id to the inner setup, so 1 and 2 always mean Open
// and Commit here.
constexpr int32_t kOpenId = 1;
constexpr int32_t kCommitId = 2;

// Wraps an in-memory setup and forwards nearly everything to it. Open builds a new inner setup
// from the database and swaps it in; Commit writes the current one back to the batch class and
// document class that the last successful Open recorded.
class DbSetupData : public ReleaseSetupData, public MemoryReleaseSetup {
 public:
  std::string typeName() const override { return "ReleaseSetupData"; }

  int32_t Open(const Variant& adminDatabase, const Variant& batchDef, const Variant& docDef,
               const Variant& releaseSetup) override {
    // Nothing of this object changes until the last lines of Open, so a refused or failed Open
    // leaves the former setup, and the place Commit writes to, as they were.
    const db::Row* batch = rowArg(batchDef);
    const db::Row* doc = rowArg(docDef);
    const Variant& admin = adminDatabase.deref();
    // The admin database is checked for its kind only; the connection used below is the one of the
    // batch class object. A null object fails the cast and is refused here too.
    if (!admin.isObject() || !dynamic_cast<AdminDatabase*>(admin.asObject().get())) return ORV_OPEN_NO_DATABASE;
    if (!batch || !doc) return ORV_OPEN_NO_DATABASE;
    const db::DbPtr& dbp = batch->database();
    CaptureDb& db = *dbp;
    int64_t batchId = batch->rowId(), docId = doc->rowId();
    // Both ids are looked up in the batch class's database, and the document class must be
    // assigned to the batch class there before any setup is considered.
    if (db.query("SELECT 1 FROM batch_class_docs WHERE batch_class_id=? AND doc_class_id=?", {batchId, docId}).empty()) {
      return ORV_OPEN_NOT_FOUND;
    }
    auto found = db.query("SELECT id FROM release_setups WHERE batch_class_id=? AND doc_class_id=?", {batchId, docId});
    std::optional<int64_t> setupId;
    if (!found.empty()) setupId = dbInt(found[0][0]);
    // A setup argument that is no database row is accepted and the stored setup is used. With row
    // 7 stored, a given row 7 passes and row 9 is refused; with none stored, -1 stands in, which
    // an ordinary row id does not equal.
    if (const db::Row* given = rowArg(releaseSetup); given && given->rowId() != setupId.value_or(-1)) {
      return ORV_OPEN_NOT_FOUND;
    }

    // The new setup is filled aside, so an exception from a query below leaves the current one in
    // use.
    auto fresh = newMemoryReleaseSetupData();
    auto fill = rt::queryInterface<MemoryReleaseSetup>(fresh);
    auto classRow = db.query("SELECT name, description FROM batch_classes WHERE id=?", {batchId});
    fill->put_BatchDefName(dbText(classRow.at(0)[0]));
    fill->put_BatchDefDescription(dbText(classRow.at(0)[1]));
    fill->put_DocClassName(dbText(db::column(db, "SELECT name FROM doc_classes WHERE id=?", docId)));
    // Ordering by id gives the fields in the order of their rows; without it SQLite promises no
    // order.
    for (const auto& r : db.query("SELECT name FROM index_fields WHERE doc_class_id=? ORDER BY id", {docId})) {
      fill->AddIndexField(dbText(r[0]));
    }
    for (const auto& r : db.query("SELECT name FROM batch_fields WHERE batch_class_id=? ORDER BY id", {batchId})) {
      fill->AddBatchField(dbText(r[0]));
    }
    for (const auto& r : db.query("SELECT name FROM capture_values ORDER BY id")) fill->AddCaptureValueName(dbText(r[0]));
    for (const auto& r : db.query("SELECT description, type FROM image_types ORDER BY id")) {
      fill->AddImageType(dbText(r[0]), static_cast<int32_t>(dbInt(r[1])));
    }
    // A setup row can exist without having been committed, so its presence alone does not settle
    // whether the setup is new.
    bool saved = false;
    if (setupId) {
      auto s = db.query(
          "SELECT saved, name, user_name, password, connect_string, table_name, image_file_path, text_file_path, "
          "storage_type, image_type, skip_first_page FROM release_setups WHERE id=?",
          {*setupId});
      // The indexes below follow the SELECT list, with the saved flag at 0; a column added in the
      // middle shifts each one after it.
      const auto& r = s.at(0);
      saved = dbInt(r[0]) != 0;
      fresh->put_Name(dbText(r[1]));
      fresh->put_UserName(dbText(r[2]));
      fresh->put_Password(dbText(r[3]));
      fresh->put_ConnectString(dbText(r[4]));
      fresh->put_TableName(dbText(r[5]));
      fresh->put_ImageFilePath(dbText(r[6]));
      fresh->put_TextFilePath(dbText(r[7]));
      fresh->put_StorageType(static_cast<int32_t>(dbInt(r[8])));
      fresh->put_ImageType(static_cast<int32_t>(dbInt(r[9])));
      fresh->put_SkipFirstPage(static_cast<int32_t>(dbInt(r[10])));
      // store writes these rows in the order of the collection, so reading them by id restores
      // that order.
      for (const auto& p : db.query("SELECT name, value FROM setup_properties WHERE setup_id=? ORDER BY id", {*setupId})) {
        fresh->CustomProperties()->Add(dbText(p[0]), dbText(p[1]));
      }
      for (const auto& l : db.query("SELECT source, source_type, destination FROM setup_links WHERE setup_id=? ORDER BY id",
                                    {*setupId})) {
        fresh->Links()->Add(dbText(l[0]), static_cast<int32_t>(dbInt(l[1])), dbText(l[2]));
      }
    }
    // -1 is the true value of automation booleans. No row gives -1, a row with saved 0 also gives
    // -1 although its values were loaded, and a row with saved 1 gives 0.
    fill->put_IsNew(saved ? 0 : -1);
    // The error log belongs to this object, not to the setup it holds.
    for (const LoggedError& e : inner_->LoggedErrors()) {
      fresh->LogError(e.errorNumber, e.severity, e.category, e.message, e.source, e.line);
    }
    // From here on the forwarding members answer from the new setup. A collection fetched before
    // Open belongs to the former one and must be fetched again.
    inner_ = fresh;
    opened_ = Opened{dbp, batchId, docId};
    return 0;
  }

  // The database comes first: when store throws, the inner setup is not committed either. Without
  // a successful Open, only the in-memory commit takes place.
  void Commit() override {
    if (opened_) store(*opened_);
    inner_->Commit();
  }

  // The forwarding members go through inner_ at each call and keep no copy, which is what lets
  // Open replace the whole setup at once.
  std::string get_DocClassName() override { return inner_->get_DocClassName(); }
  std::string get_BatchDefName() override { return inner_->get_BatchDefName(); }
  std::string get_BatchDefDescription() override { return inner_->get_BatchDefDescription(); }
  int32_t get_IsNew() override { return inner_->get_IsNew(); }
  rt::Ref<ReleaseIndexFields> IndexFields() override { return inner_->IndexFields(); }
  rt::Ref<ReleaseBatchFields> BatchFields() override { return inner_->BatchFields(); }
  rt::Ref<rt::Collection> CaptureValueNames() override { return inner_->CaptureValueNames(); }
  rt::Ref<rt::Collection> BatchVariableNames() override { return inner_->BatchVariableNames(); }
  rt::Ref<ReleaseImageTypes> ImageTypes() override { return inner_->ImageTypes(); }
  std::string get_Name() override { return inner_->get_Name(); }
  void put_Name(const std::string& v) override { inner_->put_Name(v); }
  std::string get_UserName() override { return inner_->get_UserName(); }
  void put_UserName(const std::string& v) override { inner_->put_UserName(v); }
  std::string get_Password() override { return inner_->get_Password(); }
  void put_Password(const std::string& v) override { inner_->put_Password(v); }
  std::string get_ConnectString() override { return inner_->get_ConnectString(); }
  void put_ConnectString(const std::string& v) override { inner_->put_ConnectString(v); }
  std::string get_TableName() override { return inner_->get_TableName(); }
  void put_TableName(const std::string& v) override { inner_->put_TableName(v); }
  std::string get_ImageFilePath() override { return inner_->get_ImageFilePath(); }
  void put_ImageFilePath(const std::string& v) override { inner_->put_ImageFilePath(v); }
  std::string get_TextFilePath() override { return inner_->get_TextFilePath(); }
  void put_TextFilePath(const std::string& v) override { inner_->put_TextFilePath(v); }
  int32_t get_StorageType() override { return inner_->get_StorageType(); }
  void put_StorageType(int32_t v) override { inner_->put_StorageType(v); }
  int32_t get_ImageType() override { return inner_->get_ImageType(); }
  void put_ImageType(int32_t v) override { inner_->put_ImageType(v); }
  int32_t get_SkipFirstPage() override { return inner_->get_SkipFirstPage(); }
  void put_SkipFirstPage(int32_t v) override { inner_->put_SkipFirstPage(v); }
  rt::Ref<ReleaseCustomProperties> CustomProperties() override { return inner_->CustomProperties(); }
  rt::Ref<ReleaseLinks> Links() override { return inner_->Links(); }
  // The entry goes into the current inner setup; Open carries the entries over when it replaces
  // that setup.
  void LogError(int32_t errorNumber, int32_t severity, int32_t category, const std::string& message,
                const std::string& source, int32_t line) override {
    inner_->LogError(errorNumber, severity, category, message, source, line);
  }
  std::vector<LoggedError> LoggedErrors() override { return inner_->LoggedErrors(); }

  // The fill-in members belong to another interface of the inner setup, so they go through fill().
  // They change memory only, and a later successful Open discards what they set.
  void AddIndexField(const std::string& n) override { fill()->AddIndexField(n); }
  void AddBatchField(const std::string& n) override { fill()->AddBatchField(n); }
  void AddCaptureValueName(const std::string& n) override { fill()->AddCaptureValueName(n); }
  void AddImageType(const std::string& d, int32_t t) override { fill()->AddImageType(d, t); }
  void put_DocClassName(const std::string& v) override { fill()->put_DocClassName(v); }
  void put_BatchDefName(const std::string& v) override { fill()->put_BatchDefName(v); }
  void put_BatchDefDescription(const std::string& v) override { fill()->put_BatchDefDescription(v); }
  void put_IsNew(int32_t v) override { fill()->put_IsNew(v); }
  rt::Ref<ReleaseSetupData> CommittedCopy() override { return fill()->CommittedCopy(); }

  // Every member but Open and Commit is the inner setup's, under its identifiers.
  int32_t idOfName(const std::string& n) override {
    // The literals below must be in the form that memberKey produces, or the call would go to the
    // inner setup and bypass the database.
    std::string key = rt::memberKey(n);
    if (key == "open") return kOpenId;
    if (key == "commit") return kCommitId;
    return inner_->idOfName(n);
  }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override {
    if (id == kOpenId) return Variant(Open(rt::arg(a, 0), rt::arg(a, 1), rt::arg(a, 2), rt::arg(a, 3)));
    if (id == kCommitId) {
      // Commit has no result, so the late-bound call returns an empty variant; Open's status is
      // returned as a value instead.
      Commit();
      return Variant();
    }
    return inner_->invoke(id, k, a);
  }

 private:
  // The shared pointer keeps the database object alive until Commit, even when the caller has let
  // go of the objects passed to Open.
  struct Opened {
    db::DbPtr db;
    int64_t batchId, docId;
  };

  // The interface is asked for at each call because Open replaces inner_; a stored reference would
  // still point to the former setup.
  rt::Ref<MemoryReleaseSetup> fill() { return rt::queryInterface<MemoryReleaseSetup>(inner_); }

  // Writes the setup in a savepoint: nested in a caller's transaction when one
  // is open, a transaction of its own otherwise.
  void store(const Opened& o) {
    CaptureDb& db = *o.db;
    db.run("SAVEPOINT release_setup_commit");
    try {
      // When the pair already has a row, the insert is skipped on the conflict and the row keeps
      // its id. The id is then selected, since a skipped insert yields no new row id to use.
      db.run("INSERT OR IGNORE INTO release_setups(batch_class_id, doc_class_id) VALUES(?,?)", {o.batchId, o.docId});
      int64_t setupId = dbInt(db.query("SELECT id FROM release_setups WHERE batch_class_id=? AND doc_class_id=?",
                                       {o.batchId, o.docId})
                                  .at(0)[0]);
      // The values are bound in the order of the question marks, with the row id last. Setting
      // saved to 1 is what makes the next Open report the setup as not new.
      db.run(
          "UPDATE release_setups SET saved=1, name=?, user_name=?, password=?, connect_string=?, table_name=?, "
          "image_file_path=?, text_file_path=?, storage_type=?, image_type=?, skip_first_page=? WHERE id=?",
          {get_Name(), get_UserName(), get_Password(), get_ConnectString(), get_TableName(), get_ImageFilePath(),
           get_TextFilePath(), int64_t{get_StorageType()}, int64_t{get_ImageType()}, int64_t{get_SkipFirstPage()},
           setupId});
      // The stored list is replaced, not merged: with A and B stored and B and C in the setup, the
      // table ends with B and C. Inserting in collection order also gives the order by id that
      // Open reads.
      db.run("DELETE FROM setup_properties WHERE setup_id=?", {setupId});
      for (const Variant& v : CustomProperties()->enumerate()) {
        auto p = rt::queryInterface<ReleaseCustomProperty>(v.asObject());
        db.run("INSERT INTO setup_properties(setup_id, name, value) VALUES(?,?,?)", {setupId, p->get_Name(), p->get_Value()});
      }
      // Links are replaced in the same way. The source type is stored as its number, on which the
      // release data later chooses how to read the source.
      db.run("DELETE FROM setup_links WHERE setup_id=?", {setupId});
      for (const Variant& v : Links()->enumerate()) {
        auto l = rt::queryInterface<ReleaseLink>(v.asObject());
        db.run("INSERT INTO setup_links(setup_id, source, source_type, destination) VALUES(?,?,?,?)",
               {setupId, l->get_Source(), int64_t{l->get_SourceType()}, l->get_Destination()});
      }
      db.run("RELEASE release_setup_commit");
    } catch (...) {
      // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must follow;
      // otherwise the transaction it started would stay open. The exception then goes on to the
      // caller of Commit.
      db.run("ROLLBACK TO release_setup_commit");
      db.run("RELEASE release_setup_commit");
      throw;
    }
  }

  // Starts as an empty in-memory setup and is never null, so the forwarding members work before
  // Open.
  rt::Ref<ReleaseSetupData> inner_ = newMemoryReleaseSetupData();
  // Empty until an Open succeeds; a later failed Open keeps the earlier value.
  std::optional<Opened> opened_;
};

}  // namespace

rt::Ref<ReleaseSetupData> newDbReleaseSetupData() { return rt::make<DbSetupData>(); }

}  // namespace orvane
