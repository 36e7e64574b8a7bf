// The batch database's definitions: batch classes, document classes, form
// types, queues, release scripts and release setups.
#include <optional>

#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane::db {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// A read-only view of one registered release script. Every property is fetched from the row when
// asked for, and the two flags are integers in the database, where any value but 0 means true.
class DbReleaseScript : public ReleaseScript, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "ReleaseScript"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM release_scripts WHERE id=?", id_)); }
  int32_t get_ModeFlag() override {
    return static_cast<int32_t>(dbInt(column(*db_, "SELECT mode_flag FROM release_scripts WHERE id=?", id_)));
  }
  std::string get_ReleaseVersion() override {
    return dbText(column(*db_, "SELECT release_version FROM release_scripts WHERE id=?", id_));
  }
  std::string get_SetupVersion() override {
    return dbText(column(*db_, "SELECT setup_version FROM release_scripts WHERE id=?", id_));
  }
  bool get_SupportsNonImage() override {
    return dbInt(column(*db_, "SELECT supports_non_image FROM release_scripts WHERE id=?", id_)) != 0;
  }
  bool get_RemainLoaded() override {
    return dbInt(column(*db_, "SELECT remain_loaded FROM release_scripts WHERE id=?", id_)) != 0;
  }
  std::string get_ProgId() override { return dbText(column(*db_, "SELECT prog_id FROM release_scripts WHERE id=?", id_)); }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbReleaseScript;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.property("ModeFlag", 2, [](Self& o, V&) { return Variant(o.get_ModeFlag()); });
      m.property("ReleaseVersion", 3, [](Self& o, V&) { return Variant(o.get_ReleaseVersion()); });
      m.property("SetupVersion", 4, [](Self& o, V&) { return Variant(o.get_SetupVersion()); });
      m.property("SupportsNonImage", 5, [](Self& o, V&) { return Variant(o.get_SupportsNonImage()); });
      m.property("RemainLoaded", 6, [](Self& o, V&) { return Variant(o.get_RemainLoaded()); });
      m.property("ProgId", 7, [](Self& o, V&) { return Variant(o.get_ProgId()); });
      return m;
    }();
    return map;
  }
};

class DbFormDef : public FormDef, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "FormDef"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM form_types WHERE id=?", id_)); }
  // Answered from the object itself without a query, so it works even when the row has been
  // deleted, unlike get_Name.
  int32_t get_Id() override { return static_cast<int32_t>(id_); }
  rt::Ref<DocDef> get_DocDef() override {
    // The document class object is created anew on each call, so two calls give two objects for
    // the same row.
    return docDef(db_, dbInt(column(*db_, "SELECT doc_class_id FROM form_types WHERE id=?", id_)));
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbFormDef;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.property("Id", 2, [](Self& o, V&) { return Variant(o.get_Id()); });
      m.property("DocDef", 3, [](Self& o, V&) { return Variant(o.get_DocDef()); });
      return m;
    }();
    return map;
  }
};

// One queue of a batch class. With a single late-bound member it answers idOfName and invoke by
// hand instead of building a dispatch map.
class DbQueueDef : public QueueDef, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "QueueDef"; }
  int32_t get_ProcessId() override {
    return static_cast<int32_t>(dbInt(column(*db_, "SELECT process_id FROM queues WHERE id=?", id_)));
  }
  // Both names go through memberKey, so they are compared in the same normalized form. The 1
  // returned here is the id that invoke expects.
  int32_t idOfName(const std::string& n) override { return rt::memberKey(n) == rt::memberKey("ProcessId") ? 1 : rt::DISPID_UNKNOWN; }
  Variant invoke(int32_t id, rt::InvokeKind, V&) override {
    // Any id but 1 is refused, which includes the unknown id that idOfName returns for other
    // names.
    if (id != 1) rt::raise(rt::err::NoSuchMember);
    return Variant(get_ProcessId());
  }
};

// Links one batch class and one document class to the release script that handles them. The script
// is optional and is the only part that can be changed through this object.
class DbReleaseSetup : public ReleaseSetup, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "ReleaseSetup"; }
  int32_t get_Id() override { return static_cast<int32_t>(id_); }
  rt::Ref<BatchDef> get_BatchDef() override {
    return batchDef(db_, dbInt(column(*db_, "SELECT batch_class_id FROM release_setups WHERE id=?", id_)));
  }
  rt::Ref<DocDef> get_DocDef() override {
    return docDef(db_, dbInt(column(*db_, "SELECT doc_class_id FROM release_setups WHERE id=?", id_)));
  }
  rt::Ref<ReleaseScript> get_ReleaseScript() override {
    DbValue script = column(*db_, "SELECT script_id FROM release_setups WHERE id=?", id_);
    // NULL means that no script is assigned, which is a valid state and gives an empty reference.
    // It must be tested before dbInt, which is meant for a stored id.
    if (std::holds_alternative<std::monostate>(script)) return {};
    return releaseScript(db_, dbInt(script));
  }
  void put_ReleaseScript(const rt::Ref<ReleaseScript>& script) override {
    // Without a script the value stays unset, so the column is cleared and get_ReleaseScript
    // returns an empty reference afterwards.
    DbValue scriptId;
    if (script) scriptId = rowOf(script.get()).rowId();
    db_->run("UPDATE release_setups SET script_id=? WHERE id=?", {scriptId, id_});
  }
  std::string get_SetupText() override {
    // The text comes from the setup's name column, which AddReleaseSetup does not fill when it
    // creates a row.
    return dbText(column(*db_, "SELECT name FROM release_setups WHERE id=?", id_));
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbReleaseSetup;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Id", 1, [](Self& o, V&) { return Variant(o.get_Id()); });
      m.property("BatchDef", 2, [](Self& o, V&) { return Variant(o.get_BatchDef()); });
      m.property("DocDef", 3, [](Self& o, V&) { return Variant(o.get_DocDef()); });
      // The one writable property of this class: the second function is the setter, and it
      // converts the assigned value to a script object before storing it.
      m.property(
          "ReleaseScript", 4, [](Self& o, V&) { return Variant(o.get_ReleaseScript()); },
          [](Self& o, V&, const Variant& v) { o.put_ReleaseScript(rt::Ref<ReleaseScript>(rt::objectAs<ReleaseScript>(v))); });
      m.property("SetupText", 5, [](Self& o, V&) { return Variant(o.get_SetupText()); });
      return m;
    }();
    return map;
  }
};

// The release setups that one statement selects, in the order they were made.
rt::Ref<rt::Collection> setupsWhere(const DbPtr& db, const char* sql, int64_t id) {
  // The statement must take exactly one parameter, the id, and return the setup's id as its first
  // column. The order comes from its own ORDER BY; nothing is sorted here.
  auto list = rt::make<rt::Collection>();
  for (const auto& row : db->query(sql, {id})) list->Add(Variant(releaseSetup(db, dbInt(row[0]))));
  return list;
}

// One document class with its form types and the release setups made for it. The setups found here
// span all batch classes, while DbBatchDef lists those of one batch class.
class DbDocDef : public DocDef, public Row {
 public:
  using Row::Row;
  std::string typeName() const override { return "DocDef"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM doc_classes WHERE id=?", id_)); }
  rt::Ref<rt::Collection> FormDefs() override {
    auto list = rt::make<rt::Collection>();
    for (const auto& row : db_->query("SELECT id, name FROM form_types WHERE doc_class_id=? ORDER BY id", {id_})) {
      // Each form type is added together with its name, whereas the release setups are added
      // without one.
      list->Add(Variant(formDef(db_, dbInt(row[0]))), dbText(row[1]));
    }
    return list;
  }
  rt::Ref<rt::Collection> ReleaseSetups() override {
    return setupsWhere(db_, "SELECT id FROM release_setups WHERE doc_class_id=? ORDER BY id", id_);
  }
  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbDocDef;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.method("FormDefs", 2, [](Self& o, V&) { return Variant(o.FormDefs()); });
      m.method("ReleaseSetups", 3, [](Self& o, V&) { return Variant(o.ReleaseSetups()); });
      return m;
    }();
    return map;
  }
};

// A batch class, seen either by itself or as the class of one particular batch. The two views read
// the same class row and differ only in get_Stamp. Setters write to that row at once and leave the
// stamp alone; Publish is what renews it.
class DbBatchDef : public BatchDef, public Row {
 public:
  // Without a batch id the object describes the class itself. batchDef and batchDefOfBatch choose
  // between the two forms.
  DbBatchDef(DbPtr db, int64_t id, std::optional<int64_t> ofBatch) : Row(std::move(db), id), ofBatch_(ofBatch) {}
  std::string typeName() const override { return "BatchDef"; }
  std::string get_Name() override { return dbText(column(*db_, "SELECT name FROM batch_classes WHERE id=?", id_)); }
  std::string get_Description() override {
    return dbText(column(*db_, "SELECT description FROM batch_classes WHERE id=?", id_));
  }
  rt::Ref<rt::Collection> DocDefs() override {
    auto list = rt::make<rt::Collection>();
    // Which document classes belong to a batch class is kept in the link table batch_class_docs,
    // so one document class can serve several batch classes.
    for (const auto& row : db_->query("SELECT d.id, d.name FROM batch_class_docs b JOIN doc_classes d ON d.id=b.doc_class_id "
                                      "WHERE b.batch_class_id=? ORDER BY d.id",
                                      {id_})) {
      list->Add(Variant(docDef(db_, dbInt(row[0]))), dbText(row[1]));
    }
    return list;
  }
  rt::Ref<rt::Collection> ReleaseSetups() override {
    return setupsWhere(db_, "SELECT id FROM release_setups WHERE batch_class_id=? ORDER BY id", id_);
  }
  rt::Ref<ReleaseSetup> ReleaseSetupOf(const rt::Ref<DocDef>& doc) override {
    // A null document raises in rowOf before the query runs. A pair of classes without a setup
    // gives an empty reference and no error.
    auto rows = db_->query("SELECT id FROM release_setups WHERE batch_class_id=? AND doc_class_id=?",
                           {id_, rowOf(doc.get()).rowId()});
    if (rows.empty()) return {};
    return releaseSetup(db_, dbInt(rows[0][0]));
  }
  // Adds a setup or updates the one that exists, so repeated calls for the same document class do
  // not pile up rows. A null script is allowed and makes a setup without one.
  rt::Ref<ReleaseSetup> AddReleaseSetup(const rt::Ref<DocDef>& doc, const rt::Ref<ReleaseScript>& script) override {
    int64_t docId = rowOf(doc.get()).rowId();
    // A setup is accepted only for a document class that is linked to this batch class; otherwise
    // the call raises and nothing is written.
    if (db_->query("SELECT 1 FROM batch_class_docs WHERE batch_class_id=? AND doc_class_id=?", {id_, docId}).empty()) {
      rt::raise(rt::err::InvalidCall, "OrvDB.BatchDef", "The document class does not belong to this batch class");
    }
    if (auto existing = ReleaseSetupOf(doc)) {
      // Only the script changes. The setup keeps its id, and with it the rows in setup_properties
      // and setup_links that refer to that id.
      existing->put_ReleaseScript(script);
      return existing;
    }
    DbValue scriptId;
    if (script) scriptId = rowOf(script.get()).rowId();
    db_->run("INSERT INTO release_setups(batch_class_id, doc_class_id, script_id) VALUES(?,?,?)", {id_, docId, scriptId});
    // The id must be fetched right after the INSERT, before another insert on this connection
    // replaces it.
    return releaseSetup(db_, db_->lastId());
  }
  void RemoveReleaseSetup(const rt::Ref<ReleaseSetup>& setup) override {
    int64_t setupId = rowOf(setup.get()).rowId();
    // The rows that refer to the setup go before the setup itself, so that none is left pointing
    // at a missing setup.
    db_->run("DELETE FROM setup_properties WHERE setup_id=?", {setupId});
    db_->run("DELETE FROM setup_links WHERE setup_id=?", {setupId});
    db_->run("DELETE FROM release_setups WHERE id=? AND batch_class_id=?", {setupId, id_});
  }
  rt::Ref<rt::Collection> Queues() override {
    auto list = rt::make<rt::Collection>();
    // The order by id is also the order in which UnlockBatch passes a batch from queue to queue.
    for (const auto& row : db_->query("SELECT id FROM queues WHERE batch_class_id=? ORDER BY id", {id_})) {
      list->Add(Variant(rt::Ref<QueueDef>(rt::make<DbQueueDef>(db_, dbInt(row[0])))));
    }
    return list;
  }
  bool get_AllowNonImage() override {
    return dbInt(column(*db_, "SELECT allow_non_image FROM batch_classes WHERE id=?", id_)) != 0;
  }
  void put_AllowNonImage(bool v) override {
    // The flag is stored as 1 or 0, matching the getter's test against 0.
    db_->run("UPDATE batch_classes SET allow_non_image=? WHERE id=?", {int64_t{v ? 1 : 0}, id_});
  }
  bool get_KeepReleaseScriptOpen() override {
    return dbInt(column(*db_, "SELECT keep_script_open FROM batch_classes WHERE id=?", id_)) != 0;
  }
  void put_KeepReleaseScriptOpen(bool v) override {
    db_->run("UPDATE batch_classes SET keep_script_open=? WHERE id=?", {int64_t{v ? 1 : 0}, id_});
  }
  int32_t get_ReleaseMode() override {
    return static_cast<int32_t>(dbInt(column(*db_, "SELECT release_mode FROM batch_classes WHERE id=?", id_)));
  }
  void put_ReleaseMode(int32_t v) override {
    db_->run("UPDATE batch_classes SET release_mode=? WHERE id=?", {int64_t{v}, id_});
  }
  double get_Stamp() override {
    // A batch keeps the stamp it got when it was created. If a class has stamp 5 and a batch made
    // from it 6, this view gives 6 and the plain class view 5; publishing the class afterwards
    // moves its stamp to 7 and leaves the batch at 6.
    if (ofBatch_) return dbReal(column(*db_, "SELECT stamp FROM batches WHERE id=?", *ofBatch_));
    return dbReal(column(*db_, "SELECT stamp FROM batch_classes WHERE id=?", id_));
  }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  using Self = DbBatchDef;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.property("Name", 1, [](Self& o, V&) { return Variant(o.get_Name()); });
      m.property("Description", 2, [](Self& o, V&) { return Variant(o.get_Description()); });
      m.method("DocDefs", 3, [](Self& o, V&) { return Variant(o.DocDefs()); });
      m.method("ReleaseSetups", 4, [](Self& o, V&) { return Variant(o.ReleaseSetups()); });
      m.method("ReleaseSetupOf", 5, [](Self& o, V& a) { return Variant(o.ReleaseSetupOf(objectParam<DocDef>(a, 0))); });
      m.method("AddReleaseSetup", 6, [](Self& o, V& a) {
        return Variant(o.AddReleaseSetup(objectParam<DocDef>(a, 0), objectParam<ReleaseScript>(a, 1)));
      });
      m.method("RemoveReleaseSetup", 7, [](Self& o, V& a) {
        o.RemoveReleaseSetup(objectParam<ReleaseSetup>(a, 0));
        return Variant();
      });
      m.method("Queues", 8, [](Self& o, V&) { return Variant(o.Queues()); });
      m.property(
          "AllowNonImage", 9, [](Self& o, V&) { return Variant(o.get_AllowNonImage()); },
          [](Self& o, V&, const Variant& v) { o.put_AllowNonImage(rt::CBool(v)); });
      m.property(
          "KeepReleaseScriptOpen", 10, [](Self& o, V&) { return Variant(o.get_KeepReleaseScriptOpen()); },
          [](Self& o, V&, const Variant& v) { o.put_KeepReleaseScriptOpen(rt::CBool(v)); });
      m.property(
          "ReleaseMode", 11, [](Self& o, V&) { return Variant(o.get_ReleaseMode()); },
          [](Self& o, V&, const Variant& v) { o.put_ReleaseMode(rt::CLng(v)); });
      m.property("Stamp", 12, [](Self& o, V&) { return Variant(o.get_Stamp()); });
      return m;
    }();
    return map;
  }

  // The batch whose stamp is reported, or nothing for the class itself. It affects no other
  // property.
  std::optional<int64_t> ofBatch_;
};

}  // namespace

// Gets from an interface object back to the database row behind it, which is how methods taking
// objects learn their ids. Null and objects that are not rows raise different errors. The result
// does not say which table the row is in, so callers rely on the type of their parameter for that.
// The reference is valid as long as the object lives.
const Row& rowOf(rt::Object* object) {
  if (!object) rt::raise(rt::err::ObjectNotSet);
  const auto* row = dynamic_cast<const Row*>(object);
  if (!row) rt::raise(rt::err::TypeMismatch);
  return *row;
}

// Reads one value for one id: the statement takes the id as its only parameter, and only the first
// column is returned. A missing row raises, while a NULL in an existing row is returned as a
// value, so callers can tell the two apart.
DbValue column(CaptureDb& db, const char* sql, int64_t id) {
  auto rows = db.query(sql, {id});
  if (rows.empty()) rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: the object no longer exists");
  return rows[0][0];
}

rt::Ref<rt::Collection> batchDefs(const DbPtr& db) {
  auto list = rt::make<rt::Collection>();
  // Lists every batch class by id, each added with its name. Both databases use this same list.
  for (const auto& row : db->query("SELECT id, name FROM batch_classes ORDER BY id")) {
    list->Add(Variant(batchDef(db, dbInt(row[0]))), dbText(row[1]));
  }
  return list;
}

rt::Ref<BatchDef> batchDef(const DbPtr& db, int64_t id) { return rt::make<DbBatchDef>(db, id, std::nullopt); }
rt::Ref<BatchDef> batchDefOfBatch(const DbPtr& db, int64_t id, int64_t batchId) {
  // The first id is the class and the second the batch; both are 64-bit integers, so the compiler
  // does not notice if they are swapped.
  return rt::make<DbBatchDef>(db, id, batchId);
}

// Gives a stamp above every one stored for classes and batches, which share a single sequence:
// class stamps 3 and 7 with a batch stamp 9 give 10. The constant 0 in the union makes an empty
// database give 1 and not NULL. Nothing is reserved, so the caller has to store the result before
// asking again.
double nextStamp(CaptureDb& db) {
  return dbReal(db.query("SELECT MAX(s) + 1 FROM (SELECT 0 AS s UNION ALL SELECT stamp FROM batch_classes "
                         "UNION ALL SELECT stamp FROM batches)")
                    .at(0)[0]);
}
// This and the factories below only wrap an id and do not check that the row exists. A wrong id
// shows up when a property is first read.
rt::Ref<DocDef> docDef(const DbPtr& db, int64_t id) { return rt::make<DbDocDef>(db, id); }
rt::Ref<FormDef> formDef(const DbPtr& db, int64_t id) { return rt::make<DbFormDef>(db, id); }
rt::Ref<ReleaseScript> releaseScript(const DbPtr& db, int64_t id) { return rt::make<DbReleaseScript>(db, id); }
rt::Ref<ReleaseSetup> releaseSetup(const DbPtr& db, int64_t id) { return rt::make<DbReleaseSetup>(db, id); }

}  // namespace orvane::db
