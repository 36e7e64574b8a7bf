// The release controller and the release-script runner: they find a release
// setup's script class, create it and call it by member name, turning whatever
// goes wrong into a status with its reason in LastError, as their callers expect
// statuses, not errors.
#include "Platform/OrvaneCapture/ReleaseScripts.h"

#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/OrvaneCapture/DbReleaseSetupData.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane {
namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;

// The object of the database that a late-bound argument stands for, or nothing.
template <class T>
rt::Ref<T> objectOf(const Variant& v) {
  // Looks through a by-reference variant first. A value that is no object, or an object variant
  // holding null, gives an empty reference, so callers can test the result instead of catching an
  // error.
  const Variant& d = v.deref();
  if (!d.isObject() || !d.asObject()) return {};
  return rt::queryInterface<T>(d.asObject());
}

// Creates the script class of a release setup; a status when it cannot.
int32_t createScript(const rt::Ref<ReleaseSetup>& setup, rt::Ref<rt::Object>& script, std::string& lastError) {
  rt::Ref<ReleaseScript> def = setup->get_ReleaseScript();
  // A missing script definition and one without a class both end in an empty identifier and the
  // same status; only the text in lastError tells them apart.
  std::string progId = def ? def->get_ProgId() : std::string();
  if (progId.empty()) {
    lastError = def ? "The release script " + def->get_Name() + " names no class" : "The release setup has no release script";
    return ORV_STATUS_NO_SCRIPT;
  }
  // Catches rt::Error alone; an exception of another type passes through to the caller. `script`
  // is assigned only when creation succeeds.
  try {
    script = rt::CreateObject(progId);
  } catch (const rt::Error& e) {
    lastError = "Cannot create the release script " + progId + ": " + e.description();
    return ORV_STATUS_CANNOT_CREATE;
  }
  return 0;
}

// Calls a member of the script; its result as a status, an error as
// ORV_STATUS_SCRIPT_ERROR with the error's number, source and text kept.
int32_t callScript(rt::Object* script, const char* member, V args, std::string& lastError) {
  try {
    // The conversion stands inside the try block, so a result that is no number is reported as a
    // script error too. A nonzero status of the script's own is passed on unchanged, with a text
    // such as "RunUI returned 5", whereas a raised error reads "RunUI failed: ...".
    int32_t status = rt::CLng(rt::callMethod(script, member, std::move(args)));
    if (status != 0) lastError = std::string(member) + " returned " + std::to_string(status);
    return status;
  } catch (const rt::Error& e) {
    lastError = std::string(member) + " failed: " + std::to_string(e.number()) + " (" + e.source() + ") " + e.description();
    return ORV_STATUS_SCRIPT_ERROR;
  }
}

// Runs the setup side of a release script: Open creates the script and its setup data, RunUI and
// ActionEvent hand that data to the script, and Close lets both go. script_ doubles as the mark of
// being open.
class Controller : public ReleaseController {
 public:
  std::string typeName() const override { return "ReleaseController"; }

  int32_t Open(const Variant& admin, const Variant& batchDef, const Variant& docDef, const Variant& releaseSetup) override {
    if (script_) return fail(ORV_STATUS_NOT_OPEN, "A release script is open already");
    auto data = newDbReleaseSetupData();
    // The setup data is opened before any script is created, and its status goes back to the
    // caller as it is.
    if (int32_t status = data->Open(admin, batchDef, docDef, releaseSetup); status != 0) {
      return fail(status, "The release setup cannot be opened");
    }
    rt::Ref<ReleaseSetup> setup = objectOf<ReleaseSetup>(releaseSetup);
    // A setup passed by the caller takes precedence; otherwise the batch class is asked for the
    // one belonging to the document class.
    if (!setup) setup = objectOf<BatchDef>(batchDef)->ReleaseSetupOf(objectOf<DocDef>(docDef));
    if (!setup) return fail(ORV_STATUS_NO_SCRIPT, "The document class has no release setup in the batch class");
    rt::Ref<rt::Object> script;
    // createScript has already written lastError_, so its status is returned without fail().
    if (int32_t status = createScript(setup, script, lastError_); status != 0) return status;
    // The members are set only after every step has succeeded, so a failed Open leaves the
    // controller closed and Open can be called again.
    script_ = script;
    data_ = data;
    return 0;
  }
  int32_t RunUI() override {
    if (!script_) return fail(ORV_STATUS_NOT_OPEN, "No release script is open");
    // The script gets the same data object in each call until Close, so what it changes in RunUI
    // is still there in a later ActionEvent.
    return callScript(script_.get(), "RunUI", {Variant(data_)}, lastError_);
  }
  int32_t ActionEvent(int32_t action, const std::string& data1, const std::string& data2) override {
    if (!script_) return fail(ORV_STATUS_NOT_OPEN, "No release script is open");
    return callScript(script_.get(), "ActionEvent", {Variant(data_), Variant(action), Variant(data1), Variant(data2)},
                      lastError_);
  }
  int32_t Close() override {
    // Only drops the references: the script is not told, Commit is not called, and LastError keeps
    // its text. Closing twice does no harm and also returns 0.
    script_ = nullptr;
    data_ = nullptr;
    return 0;
  }
  // Empty while no script is open.
  rt::Ref<ReleaseSetupData> get_SetupData() override { return data_; }
  std::string get_LastError() override { return lastError_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // Records the reason and returns the status in one expression. A successful call does not clear
  // lastError_, so the text is meaningful only after a nonzero status.
  int32_t fail(int32_t status, std::string why) {
    lastError_ = std::move(why);
    return status;
  }
  using Self = Controller;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("Open", 1, [](Self& o, V& a) {
        return Variant(o.Open(rt::arg(a, 0), rt::arg(a, 1), rt::arg(a, 2), rt::arg(a, 3)));
      });
      m.method("RunUI", 2, [](Self& o, V&) { return Variant(o.RunUI()); });
      m.method("ActionEvent", 3, [](Self& o, V& a) {
        return Variant(o.ActionEvent(rt::longArg(a, 0), rt::textArg(a, 1), rt::textArg(a, 2)));
      });
      m.method("Close", 4, [](Self& o, V&) { return Variant(o.Close()); });
      m.property("SetupData", 5, [](Self& o, V&) { return Variant(o.get_SetupData()); });
      m.property("LastError", 6, [](Self& o, V&) { return Variant(o.lastError_); });
      return m;
    }();
    return map;
  }

  rt::Ref<rt::Object> script_;
  rt::Ref<ReleaseSetupData> data_;
  std::string lastError_;
};

// Runs the release side: OpenReleaseScript checks the batch and starts the script,
// RunReleaseScript is called once per document, and CloseReleaseScript ends it. The batch,
// document class and setup given at opening are kept, because each document is checked against
// them.
class Runner : public ReleaseScriptRunner {
 public:
  std::string typeName() const override { return "ReleaseScriptRunner"; }

  int32_t OpenReleaseScript(const rt::Ref<BatchDatabase>&, const rt::Ref<LockedBatch>& batch,
                            const rt::Ref<DocDef>& docDef, const rt::Ref<ReleaseSetup>& setup) override {
    if (script_) return fail(ORV_STATUS_NOT_OPEN, "A release script is open already");
    // Must come before the rowOf calls below, which work on the objects behind these references.
    // The database argument is not used; the connection is taken from the batch's own row.
    if (!batch || !docDef || !setup) return fail(ORV_STATUS_NOT_FOUND, "No batch, document class or release setup");
    const db::Row& batchRow = db::rowOf(batch.get());
    CaptureDb& db = *batchRow.database();
    if (!holdsLock(db, batchRow.rowId())) return fail(ORV_STATUS_NOT_LOCKED, "The batch is not locked by this connection");
    // The setup must be the document class's own in the batch's class.
    if (db.query("SELECT 1 FROM release_setups s JOIN batches b ON b.batch_class_id=s.batch_class_id "
                 "WHERE s.id=? AND s.doc_class_id=? AND b.id=?",
                 {db::rowOf(setup.get()).rowId(), db::rowOf(docDef.get()).rowId(), batchRow.rowId()})
            .empty()) {
      return fail(ORV_STATUS_NOT_FOUND, "The release setup is not the document class's in the batch's class");
    }
    rt::Ref<rt::Object> script;
    if (int32_t status = createScript(setup, script, lastError_); status != 0) return status;
    // Called on the local reference: if OpenScript fails or returns nonzero, the runner stays
    // closed, the script is released, and CloseScript is not called for it.
    if (int32_t status = callScript(script.get(), "OpenScript", {}, lastError_); status != 0) return status;
    script_ = script;
    batch_ = batch;
    docDef_ = docDef;
    setup_ = setup;
    return 0;
  }

  int32_t RunReleaseScript(const rt::Ref<BatchDocument>& document) override {
    if (!script_) return fail(ORV_STATUS_NOT_OPEN, "No release script is open");
    if (!document) return fail(ORV_STATUS_NOT_FOUND, "No document");
    const db::Row& batchRow = db::rowOf(batch_.get());
    CaptureDb& db = *batchRow.database();
    // Asked again for every document, since the lock seen at opening may have been lost in the
    // meantime.
    if (!holdsLock(db, batchRow.rowId())) return fail(ORV_STATUS_NOT_LOCKED, "The batch is not locked by this connection");
    // A document has no document class of its own but reaches it through its form type. One
    // without a matching form type therefore yields no row and is refused like a document of
    // another batch.
    if (db.query("SELECT 1 FROM documents d JOIN form_types f ON f.id=d.form_type_id "
                 "WHERE d.id=? AND d.batch_id=? AND f.doc_class_id=?",
                 {db::rowOf(document.get()).rowId(), batchRow.rowId(), db::rowOf(docDef_.get()).rowId()})
            .empty()) {
      return fail(ORV_STATUS_NOT_FOUND, "The document is not of the opened batch and document class");
    }
    // Each document gets fresh release data. It is stored before the call, so that
    // get_LastReleaseData gives access to it even when ReleaseDoc fails, and it remains available
    // after the script is closed.
    lastData_ = newDbReleaseData(document, setup_);
    return callScript(script_.get(), "ReleaseDoc", {Variant(lastData_)}, lastError_);
  }

  int32_t CloseReleaseScript() override {
    // Closing when nothing is open counts as success.
    if (!script_) return 0;
    // The local reference keeps the script alive while the members are cleared. Clearing them
    // before the call leaves the runner closed whatever CloseScript returns or raises.
    rt::Ref<rt::Object> script = script_;
    script_ = nullptr;
    batch_ = nullptr;
    docDef_ = nullptr;
    setup_ = nullptr;
    return callScript(script.get(), "CloseScript", {}, lastError_);
  }
  std::string get_LastError() override { return lastError_; }
  rt::Ref<ReleaseData> get_LastReleaseData() override { return lastData_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  // False both when the batch row is gone and when locked_by names another owner than this
  // connection.
  static bool holdsLock(CaptureDb& db, int64_t batchId) {
    return !db.query("SELECT 1 FROM batches WHERE id=? AND locked_by=?", {batchId, db.owner()}).empty();
  }
  int32_t fail(int32_t status, std::string why) {
    lastError_ = std::move(why);
    return status;
  }
  using Self = Runner;
  static const rt::DispatchMap<Self>& members() {
    static const rt::DispatchMap<Self> map = [] {
      rt::DispatchMap<Self> m;
      m.method("OpenReleaseScript", 1, [](Self& o, V& a) {
        // Arguments that hold no object arrive as empty references, so a late-bound caller gets
        // the not-found status for a missing batch, document class or setup.
        return Variant(o.OpenReleaseScript(objectOf<BatchDatabase>(rt::arg(a, 0)), objectOf<LockedBatch>(rt::arg(a, 1)),
                                           objectOf<DocDef>(rt::arg(a, 2)), objectOf<ReleaseSetup>(rt::arg(a, 3))));
      });
      m.method("RunReleaseScript", 2, [](Self& o, V& a) {
        return Variant(o.RunReleaseScript(objectOf<BatchDocument>(rt::arg(a, 0))));
      });
      m.method("CloseReleaseScript", 3, [](Self& o, V&) { return Variant(o.CloseReleaseScript()); });
      m.property("LastError", 4, [](Self& o, V&) { return Variant(o.lastError_); });
      m.property("LastReleaseData", 5, [](Self& o, V&) { return Variant(o.lastData_); });
      return m;
    }();
    return map;
  }

  // Set together with the next three when opening succeeds and cleared together with them on
  // closing, so a nonempty script_ implies that the others are there.
  rt::Ref<rt::Object> script_;
  rt::Ref<LockedBatch> batch_;
  rt::Ref<DocDef> docDef_;
  rt::Ref<ReleaseSetup> setup_;
  rt::Ref<ReleaseData> lastData_;
  std::string lastError_;
};

}  // namespace

rt::Ref<ReleaseController> newReleaseController() { return rt::make<Controller>(); }
rt::Ref<ReleaseScriptRunner> newReleaseScriptRunner() { return rt::make<Runner>(); }

}  // namespace orvane
