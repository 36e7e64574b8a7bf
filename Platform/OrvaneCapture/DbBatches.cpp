// The batch database's batches: summaries, locked batches, their documents and
// pages. A locked batch acts only while this connection still holds its lock.
#include <cstdio>

#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"


namespace orvane::db {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// A view of one batch row that needs no lock. It works from the connection and the row id: each
// getter runs its own SELECT when called, so two getters may see different moments of the batch,
// and reading a deleted batch raises through column().
class DbBatchInfo : public BatchInfo, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "BatchInfo"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM batches WHERE id=?", id_)); }
  int32_t get_State() override {
    return static_cast<int32_t>(dbInt(column(*db_, "SELECT state FROM batches WHERE id=?", id_)));
  }
  std::string get_BatchDefName() override {
    return dbText(column(*db_, "SELECT c.name FROM batches b JOIN batch_classes c ON c.id=b.batch_class_id WHERE b.id=?", id_));
  }
  std::string get_LockHolder() override {
    // The column holds the owner token of the connection that has the lock. An empty token means
    // an unlocked batch and is returned as it is; only a real token goes to describeHolder.
    const std::string token = dbText(column(*db_, "SELECT locked_by FROM batches WHERE id=?", id_));
    return token.empty() ? token : CaptureDb::describeHolder(token);
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbBatchInfo;
  static const rt::DispatchMap<Self>& members() {
    // Built once, on the first call, and then shared by all objects of the class. The numbers are
    // the ids that idOfName hands out and invoke takes back, so each must stay unique within the
    // map.
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.property("State", 2, [](Self& o, V&) { return Variant(o.get_State()); });
      m.property("BatchDefName", 3, [](Self& o, V&) { return Variant(o.get_BatchDefName()); });
      m.property("LockHolder", 4, [](Self& o, V&) { return Variant(o.get_LockHolder()); });
      return m;
    }();
    return map;
  }
};

// Raises unless this connection holds the lock of the batch.
void requireLock(CaptureDb& db, int64_t batchId) {
  // Batch and owner are tested together, so an unlocked batch, one locked by somebody else and a
  // deleted one all end in the same error.
  if (db.query("SELECT 1 FROM batches WHERE id=? AND locked_by=?", {batchId, db.owner()}).empty()) {
    rt::raise(ORV_E_NOT_ALLOWED, "OrvDB.LockedBatch", "The batch is not locked by this connection");
  }
}

class DbBatchPage : public BatchPage, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "BatchPage"; }
  std::string get_ImageFile() override {
    // Both columns come from one query, so they belong to the same state of the row. column()
    // returns a single value, which is why the check for a missing row is repeated here.
    auto rows = db_->query("SELECT batch_id, extension FROM pages WHERE id=?", {id_});
    if (rows.empty()) rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: the object no longer exists");
    return pageImageFile(*db_, dbInt(rows[0][0]), id_, dbText(rows[0][1]));
  }
  void SetExtension(const std::string& extension) override {
    // One leading dot is dropped: ".tif" and "tif" both give "tif", while "." gives an empty text,
    // which is refused below.
    std::string ext = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
    // The extension ends up in a file path: it may not add folders to it.
    bool plain = !ext.empty();
    for (char c : ext) {
      // The cast matters where char is signed: without it, bytes from 0x80 up would count as
      // negative and be refused as control characters.
      if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) plain = false;
    }
    if (!plain) rt::raise(rt::err::InvalidPropertyValue, "OrvDB.BatchPage", "Not a file extension: " + extension);
    // The page's own row tells which batch must be locked. Only the stored extension changes here;
    // the path from get_ImageFile follows it, but no file is renamed.
    requireLock(*db_, dbInt(column(*db_, "SELECT batch_id FROM pages WHERE id=?", id_)));
    db_->run("UPDATE pages SET extension=? WHERE id=?", {ext, id_});
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbBatchPage;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("ImageFile", 1, [](Self& o, V&) { return Variant(o.get_ImageFile()); });
      m.method("SetExtension", 2, [](Self& o, V& a) {
        o.SetExtension(rt::textArg(a, 0));
        return Variant();
      });
      return m;
    }();
    return map;
  }
};

class DbBatchDocument : public BatchDocument, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "BatchDocument"; }
  int32_t get_Number() override {
    return static_cast<int32_t>(dbInt(column(*db_, "SELECT number FROM documents WHERE id=?", id_)));
  }
  rt::Ref<FormDef> get_FormType() override {
    return formDef(db_, dbInt(column(*db_, "SELECT form_type_id FROM documents WHERE id=?", id_)));
  }
  // The document's row supplies the batch, whose lock is checked before the page is touched.
  // Attaching a page that already has a document moves it to this one.
  void AttachPage(const rt::Ref<BatchPage>& page) override {
    int64_t batchId = dbInt(column(*db_, "SELECT batch_id FROM documents WHERE id=?", id_));
    requireLock(*db_, batchId);
    int64_t pageId = rowOf(page.get()).rowId();
    // The batch id in the condition keeps a document from taking pages of another batch: such a
    // page matches no row, and a count of 0 raises.
    if (db_->run("UPDATE pages SET document_id=? WHERE id=? AND batch_id=?", {id_, pageId, batchId}) == 0) {
      rt::raise(rt::err::InvalidCall, "OrvDB.BatchDocument", "The page belongs to another batch");
    }
  }
  void SetIndexValue(const std::string& field, const std::string& value) override {
    requireLock(*db_, dbInt(column(*db_, "SELECT batch_id FROM documents WHERE id=?", id_)));
    // OR REPLACE lets a new value take the place of a row it collides with under a unique key,
    // where a plain INSERT would fail.
    db_->run("INSERT OR REPLACE INTO document_values(document_id, name, value) VALUES(?,?,?)", {id_, field, value});
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbBatchDocument;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Number", 1, [](Self& o, V&) { return Variant(o.get_Number()); });
      m.property("FormType", 2, [](Self& o, V&) { return Variant(o.get_FormType()); });
      m.method("AttachPage", 3, [](Self& o, V& a) {
        o.AttachPage(rt::Ref<BatchPage>(rt::objectAs<BatchPage>(rt::arg(a, 0))));
        return Variant();
      });
      m.method("SetIndexValue", 4, [](Self& o, V& a) {
        o.SetIndexValue(rt::textArg(a, 0), rt::textArg(a, 1));
        return Variant();
      });
      return m;
    }();
    return map;
  }
};

// A batch as its lock holder sees it. The lock lives in the batch's row, not in this object:
// destroying the object does not release it. The methods that change something call requireLock
// each time, so after UnlockBatch a kept object can still read but its changes raise.
class DbLockedBatch : public LockedBatch, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "LockedBatch"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM batches WHERE id=?", id_)); }
  rt::Ref<BatchDef> get_BatchDef() override {
    // The batch's id goes along so that the definition reports the stamp of this batch and not
    // that of its class.
    return batchDefOfBatch(db_, dbInt(column(*db_, "SELECT batch_class_id FROM batches WHERE id=?", id_)), id_);
  }
  rt::Ref<rt::Collection> Documents() override {
    auto list = rt::make<rt::Collection>();
    for (const auto& row : db_->query("SELECT id FROM documents WHERE batch_id=? ORDER BY number", {id_})) {
      list->Add(Variant(rt::Ref<BatchDocument>(rt::make<DbBatchDocument>(db_, dbInt(row[0])))));
    }
    return list;
  }
  rt::Ref<FormDef> FindFormType(int32_t formTypeId) override {
    // The joins lead from the form type over its document class to the classes allowed for this
    // batch. An unknown form type and one from a foreign document class both give an empty
    // reference.
    auto rows = db_->query(
        "SELECT f.id FROM form_types f JOIN batch_class_docs d ON d.doc_class_id=f.doc_class_id "
        "JOIN batches b ON b.batch_class_id=d.batch_class_id WHERE b.id=? AND f.id=?",
        {id_, int64_t{formTypeId}});
    if (rows.empty()) return {};
    return formDef(db_, dbInt(rows[0][0]));
  }
  // Adds a document at the end of the batch, after checking the lock and then, through
  // FindFormType, that the form type fits the batch's class.
  rt::Ref<BatchDocument> AddDocument(const rt::Ref<FormDef>& formType) override {
    requireLock(*db_, id_);
    int64_t formId = rowOf(formType.get()).rowId();
    if (!FindFormType(static_cast<int32_t>(formId))) {
      rt::raise(rt::err::InvalidCall, "OrvDB.LockedBatch", "The form type does not belong to the batch's class");
    }
    // Numbers count up from 1 within the batch: COALESCE turns the missing maximum of an empty
    // batch into 0, giving 1, and a highest number of 3 gives 4.
    int64_t number = dbInt(column(*db_, "SELECT COALESCE(MAX(number), 0) + 1 FROM documents WHERE batch_id=?", id_));
    db_->run("INSERT INTO documents(batch_id, number, form_type_id) VALUES(?,?,?)", {id_, number, formId});
    // lastId refers to the latest insert on this connection, so it must be read before anything
    // else is inserted.
    return rt::make<DbBatchDocument>(db_, db_->lastId());
  }
  // The new page row carries only its batch. AttachPage and SetExtension supply the document and
  // the extension later; the integer argument is not used.
  rt::Ref<BatchPage> AddPage(int32_t) override {
    requireLock(*db_, id_);
    db_->run("INSERT INTO pages(batch_id) VALUES(?)", {id_});
    return rt::make<DbBatchPage>(db_, db_->lastId());
  }
  void SetBatchField(const std::string& field, const std::string& value) override {
    requireLock(*db_, id_);
    db_->run("INSERT OR REPLACE INTO batch_values(batch_id, name, value) VALUES(?,?,?)", {id_, field, value});
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbLockedBatch;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.property("BatchDef", 2, [](Self& o, V&) { return Variant(o.get_BatchDef()); });
      m.method("Documents", 3, [](Self& o, V&) { return Variant(o.Documents()); });
      m.method("FindFormType", 4, [](Self& o, V& a) { return Variant(o.FindFormType(rt::longArg(a, 0))); });
      m.method("AddDocument", 5, [](Self& o, V& a) {
        return Variant(o.AddDocument(rt::Ref<FormDef>(rt::objectAs<FormDef>(rt::arg(a, 0)))));
      });
      // The argument at index 2 is the one passed on, and AddPage ignores its value.
      m.method("AddPage", 6, [](Self& o, V& a) { return Variant(o.AddPage(rt::longArg(a, 2))); });
      m.method("SetBatchField", 7, [](Self& o, V& a) {
        o.SetBatchField(rt::textArg(a, 0), rt::textArg(a, 1));
        return Variant();
      });
      return m;
    }();
    return map;
  }
};

}  // namespace

// The images lie beside the database file: "/data/capture.db" gives "/data/images", and a bare
// "capture.db" gives "./images". Only forward slashes count as separators.
std::string imagesFolder(const CaptureDb& db) {
  std::string path = db.path();
  auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/images";
}

// Page 345 of batch 12 with extension "tif" becomes "12/00000345.tif" below the images folder.
// Zeros pad the id to eight digits; a longer id is written in full and still fits the buffer,
// since a 64-bit number needs at most 20 characters.
std::string pageImageFile(const CaptureDb& db, int64_t batchId, int64_t pageId, const std::string& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%08lld", static_cast<long long>(pageId));
  return imagesFolder(db) + "/" + std::to_string(batchId) + "/" + name + "." + extension;
}

// This only wraps the row and takes no lock. The caller must have stored its owner token in the
// row first, as CreateBatch and LockBatch do.
rt::Ref<LockedBatch> lockedBatch(const DbPtr& db, int64_t id) { return rt::make<DbLockedBatch>(db, id); }
rt::Ref<BatchInfo> batchInfo(const DbPtr& db, int64_t id) { return rt::make<DbBatchInfo>(db, id); }

}  // namespace orvane::db
