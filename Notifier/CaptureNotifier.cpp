/*
 * Answers clients' questions about one hub folder and reports changes in it as events. A
 * successful NotifierInitialize stores the hub path, which the query members then hand to the hub,
 * database and log readers while holding the object lock. It also starts two folder watches, one
 * on the system log and one on the workflows; each turn of a watch collects events in a batch and
 * fires them at the registered sinks. Late-bound calls arrive through a dispatch map that unpacks
 * the arguments, calls the typed member and writes the out-parameters back.
 */
#include "Notifier/CaptureNotifier.h"

#include <mutex>

#include "Notifier/DocumentDeletion.h"
#include "Notifier/EventSinks.h"
#include "Notifier/FolderWatch.h"
#include "Notifier/HubCheck.h"
#include "Notifier/HubLists.h"
#include "Notifier/HubTree.h"
#include "Notifier/LibraryObjects.h"
#include "Notifier/NewLog.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/ObjectLock.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/WorkflowDatabase.h"
#include "Platform/Runtime/ConnectionPoint.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/FileSystem.h"

namespace notifier {
namespace {

using Lister = std::string (*)(const std::string& hub);

// Two locks divide the state: lock_ guards the hub path and the queries, watchControl_ the
// starting and stopping of the watches. The watch callbacks hold a plain pointer to this object,
// so the watches must have ended before it is destroyed.
class CaptureNotifier : public ICaptureNotifier, public ICaptureNotifierEventSource {
 public:
  CaptureNotifier() = default;
  // Stopping comes first because the watch callbacks use this object and its sinks. The sinks are
  // revoked only after that, so events already handed over can still be delivered. There is no
  // caller to receive a status here, so it is dropped.
  ~CaptureNotifier() override {
    int32_t ignored;
    NotifierUninitialize(ignored);
    sinks_.revokeSinks();
  }

  std::string typeName() const override { return "CaptureNotifier"; }

  // ---- the connection point ----

  // The connecting thread's apartment is recorded with the sink: the events are
  // delivered there, whichever thread initialises the notifier.
  uint32_t Advise(rt::Ref<_ICaptureNotifierEvents> sink) override {
    return connections_.advise(rt::make<SinkConnection>(std::move(sink), rt::Apartment::current()));
  }
  void Unadvise(uint32_t cookie) override { connections_.unadvise(cookie); }

  // ---- ICaptureNotifier ----

  void get_HubPath(std::optional<std::string>& hubPath) override {
    hubPath.reset();
    std::lock_guard hold(lock_);
    try {
      // Before the first successful NotifierInitialize this is an empty string, not an absent
      // value; absent means that the copy failed.
      hubPath = hub_;
    } catch (...) {
      hubPath.reset();
    }
  }

  // The Enumerate members differ only in the lister they pass; the checks and the status codes
  // come from enumerate.
  void EnumerateWorkflows(std::optional<std::string>& list, int32_t& Status) override {
    enumerate(list, Status, listWorkflows);
  }
  void EnumerateFontSets(std::optional<std::string>& list, int32_t& Status) override {
    enumerate(list, Status, listFontSets);
  }
  void EnumerateActiveStations(std::optional<std::string>& list, int32_t& Status) override {
    enumerate(list, Status, listActiveStations);
  }
  void EnumerateDictionaries(std::optional<std::string>& list, int32_t& Status) override {
    enumerate(list, Status, listDictionaries);
  }
  void EnumerateZoneFiles(std::optional<std::string>& list, int32_t& Status) override {
    enumerate(list, Status, listZoneFiles);
  }

  void GetWorkflowStatus(const std::string& Workflow, int32_t& wfStatus, int32_t& Status) override {
    // Set before anything can fail, so a caller that gets an error code in Status finds 0 here and
    // not an old value.
    wfStatus = 0;
    guarded(Status, [&] {
      // The workflow is checked before its database is opened, which lets the caller tell a bad
      // workflow (NE_INVALIDWORKFLOW) from a database that could not be read (NE_HUBACCESSERROR).
      if (CheckWorkflow(hub_, Workflow) != result::Success) {
        Status = NE_INVALIDWORKFLOW;
        return;
      }
      WorkflowInfo info;
      WorkflowDatabase database(Workflow, hub_);
      if (database.ReadWorkflowRecord(info) != result::Success) {
        Status = NE_HUBACCESSERROR;
        return;
      }
      wfStatus = workflowStatusOf(info.PipeStatus);
    });
  }

  // Gives 1 only when the document's folder is on disk and its record can be read from the
  // workflow database. A folder without a record, or a record without a folder, gives 0. There is
  // no status, so a failed check also reads as 0.
  void DoesDocExist(const std::string& Workflow, const std::string& DocName, int32_t& exists) override {
    exists = 0;
    std::lock_guard hold(lock_);
    try {
      if (CheckWorkflow(hub_, Workflow) != result::Success) return;
      // The result may hold no path, so it is tested before it is dereferenced.
      const auto folder = hub::docFolderPath(hub_, Workflow, DocName);
      if (!folder || !sys::pathExists(*folder)) return;
      WorkflowDatabase database(Workflow, hub_);
      exists = database.ReadDocInfo(DocName) == result::Success ? 1 : 0;
    } catch (...) {
      exists = 0;
    }
  }

  void DeleteDocument(const std::string& Workflow, const std::string& DocName, int32_t& Status) override {
    // RemoveDocument's own result becomes the Status; only an exception replaces it, with
    // NE_UNEXPECTEDEXCEPTION.
    guarded(Status, [&] { Status = RemoveDocument(hub_, Workflow, DocName); });
  }

  void get_NumActiveLogEntries(int32_t& count) override {
    count = 0;
    std::lock_guard hold(lock_);
    count = CountActiveDocs(hub_);
  }

  void get_NumFinishedLogEntries(int32_t& count) override {
    count = 0;
    std::lock_guard hold(lock_);
    count = CountFinishedDocs(hub_);
  }

  void GetActiveLogEntry(int32_t RecordNum, rt::Ref<ICaptureDocRecord>& record, int32_t& Status) override {
    logEntry<DocRecordData>(record, Status, newCaptureDocRecord, [&](RecordBlock<DocRecordData>& block) {
      // First and last number are the same, so the read covers a single entry: for RecordNum 5 it
      // runs from 5 to 5.
      int32_t last = RecordNum;
      return ReadActiveDocs(RecordNum, last, block, hub_);
    });
  }

  void GetFinishedLogEntry(int32_t RecordNum, rt::Ref<ICaptureDocRecord>& record, int32_t& Status) override {
    logEntry<DocRecordData>(record, Status, newCaptureDocRecord, [&](RecordBlock<DocRecordData>& block) {
      int32_t last = RecordNum;
      return ReadFinishedDocs(RecordNum, last, block, hub_);
    });
  }

  void GetErrorStrings(const std::string& ErrorList, std::optional<std::string>& errorStrings) override {
    errorStrings.reset();
    std::lock_guard hold(lock_);
    try {
      RecordBlock<StationRecordData> block;
      int32_t count = 0;
      // A failed read and a list that matches no event both leave errorStrings absent.
      if (ReadDocEvents(ErrorList, block, count, hub_) != result::Success || count < 1) return;
      std::string messages;
      for (int32_t i = 0; i < count; ++i) {
        // The separator goes before each message but the first, so there is none at the end. An
        // empty message keeps its place: "A", "" and "C" become "A||C".
        if (i > 0) messages += '|';
        messages += textOf(block[static_cast<size_t>(i)].Message);
      }
      // The text is built in a local string and handed over whole, so a failure halfway never
      // gives the caller part of the list.
      errorStrings = std::move(messages);
    } catch (...) {
      errorStrings.reset();
    }
  }

  void get_NumStationLogEntries(const std::string& station, int32_t& count) override {
    count = 0;
    std::lock_guard hold(lock_);
    count = CountStationEvents(station, hub_);
  }

  void GetStationLogEntry(const std::string& station, int32_t RecordNum, rt::Ref<ICaptureStationRecord>& record,
                          int32_t& Status) override {
    logEntry<StationRecordData>(record, Status, newCaptureStationRecord, [&](RecordBlock<StationRecordData>& block) {
      int32_t last = RecordNum;
      return ReadStationEvents(station, RecordNum, last, block, hub_);
    });
  }

  void NotifierInitialize(const std::string& hubDir, int32_t& Status) override {
    guarded(Status, [&] {
      // Checked before any state changes: with an invalid hub the previous hub, its sinks and its
      // watches carry on as they were.
      if (ValidateHub(hubDir, true) != result::Success) {
        Status = NE_INVALIDHUB;
        return;
      }
      // Set before the lock is given up below, so calls that get in while the old watches are
      // stopping already work on the new hub.
      hub_ = hubDir;
      {
        // The watch threads are stopped without the object lock, so that a call
        // of another thread is not held up behind the stop.
        Unlocked released(lock_);
        stopWatches();
      }
      // The old watches have ended and their events are drained by now, so these sinks have
      // nothing left to deliver. The new sinks are registered before the watches start, so that
      // the first turn already finds them.
      sinks_.revokeSinks();
      sinks_.registerSinks(connections_.entries());
      startWatches(hub_);
    });
  }

  // Ends the events only. The hub path and the registered sinks stay, so queries go on working for
  // the same hub. The destructor calls this too, so it can run when the watches were stopped
  // before or never started.
  void NotifierUninitialize(int32_t& Status) override {
    Status = NE_SUCCESS;
    try {
      stopWatches();
    } catch (...) {
      Status = NE_UNEXPECTEDEXCEPTION;
    }
  }

  // ---- late binding ----

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  rt::Variant invoke(int32_t id, rt::InvokeKind k, std::vector<rt::Variant>& a) override {
    return members().invoke(*this, id, k, a);
  }

 private:
  // Gives the object lock up for a scope and takes it back after.
  class Unlocked {
   public:
    // Gives up every level the thread holds and remembers how many: a lock held twice is released
    // twice over and taken back at depth 2. The destructor also runs when the scope is left by an
    // exception, so the enclosing lock_guard always finds the lock held again.
    explicit Unlocked(ObjectLock& lock) : lock_(lock), depth_(lock.releaseAll()) {}
    ~Unlocked() { lock_.reacquire(depth_); }
    // A copy would take the lock back a second time.
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

   private:
    ObjectLock& lock_;
    int depth_;
  };

  // Runs a member's body under the object lock; Status starts as NE_SUCCESS and
  // becomes NE_UNEXPECTEDEXCEPTION when the body raises.
  template <class Body>
  void guarded(int32_t& Status, Body&& body) {
    Status = NE_SUCCESS;
    std::lock_guard hold(lock_);
    try {
      // The body reports expected failures by setting Status itself and returning; an exception
      // overrides whatever it had set.
      body();
    } catch (...) {
      Status = NE_UNEXPECTEDEXCEPTION;
    }
  }

  // One row of a log read by `read` into a new block, handed out as a record
  // object that owns the block; NE_QUERYFAILURE and none when the read fails.
  template <class Row, class Record, class Read>
  void logEntry(rt::Ref<Record>& record, int32_t& Status, rt::Ref<Record> (*make)(RecordBlock<Row>), Read read) {
    // Cleared first, so a failed read cannot leave the caller with the record of an earlier call.
    record = nullptr;
    guarded(Status, [&] {
      RecordBlock<Row> block;
      if (read(block) != result::Success) {
        Status = NE_QUERYFAILURE;
        return;
      }
      record = make(std::move(block));
      countAmongLibraryObjects(*record);  // the client may hold it past the notifier
    });
  }

  void enumerate(std::optional<std::string>& list, int32_t& Status, Lister lister) {
    list.reset();
    guarded(Status, [&] {
      // An unset hub gets its own code, so that a client can tell a missing NotifierInitialize
      // from a hub that has become invalid.
      if (hub_.empty()) {
        Status = NE_HUBNOTSET;
        return;
      }
      // Checked again on each call, because the folder may have gone or changed since
      // NotifierInitialize accepted it.
      if (ValidateHub(hub_, true) != result::Success) {
        Status = NE_INVALIDHUB;
        return;
      }
      list = lister(hub_);
    });
    // Keeps the rule that a list is handed out only with NE_SUCCESS.
    if (Status != NE_SUCCESS) list.reset();
  }

  // The log watch first, then the workflow watch, each given the hub path as it
  // stands now.
  // The workflow watch keeps its tables open from one turn to the next; a new
  // start begins with none.
  void startWatches(const std::string& hub) {
    // NotifierInitialize gets here with lock_ held, so the order is lock_ first and watchControl_
    // second. Code that holds watchControl_ must not wait for lock_.
    std::lock_guard control(watchControl_);
    logWatch_.start(hub::systemLogFolder(hub),
                    [this](const std::string& folder, StampList& stamps, const sys::FolderChanges&) {
                      turn([&](EventBatch& events) { scanLogs(folder, stamps, events); });
                    });
    // The callback shares ownership of the scan, which keeps it and its open tables alive between
    // turns for as long as the callback exists.
    auto tables = std::make_shared<WorkflowScan>(hub);
    workflowWatch_.start(hub::workflowsFolder(hub), [this, tables](const std::string& folder, StampList& stamps,
                                                                   const sys::FolderChanges& changes) {
      turn([&](EventBatch& events) { tables->scan(folder, stamps, changes, events); });
    });
  }

  // One turn of a watch: the events its scan reported go to the sinks when the
  // scan ends, also when it ends early (their tables' times are recorded).
  template <class Scan>
  void turn(const Scan& scan) {
    EventBatch events;
    try {
      scan(events);
    } catch (...) {
      sinks_.fire(events);
      // The failure still goes on to the watch after the events are out. The batch is local to the
      // turn, so nothing is carried into the next one.
      throw;
    }
    sinks_.fire(events);
  }

  // The watch threads end, and the events they handed over reach their sinks.
  void stopWatches() {
    std::lock_guard control(watchControl_);
    logWatch_.stop();
    workflowWatch_.stop();
    // Last, because only when both watches have ended can no turn add further events; draining
    // earlier could miss some.
    sinks_.drain();
  }

  static const rt::DispatchMap<CaptureNotifier>& members();

  ObjectLock lock_;          // held by every member but NotifierUninitialize
  // Empty until the first successful NotifierInitialize and not cleared by NotifierUninitialize.
  std::string hub_;          // under lock_
  // The clients' connections as they stand now. They are copied to sinks_ only in
  // NotifierInitialize, so a client should connect before initialising to receive events from the
  // start.
  rt::ConnectionPoint<SinkConnection> connections_;
  EventSinks sinks_;         // the sinks registered at the last initialisation
  ObjectLock watchControl_;  // orders starts and stops of the watches between threads
  // The watches are declared after the sinks and so destroyed before them, which suits callbacks
  // that fire into sinks_.
  FolderWatch logWatch_;
  FolderWatch workflowWatch_;
};

// Late-bound calls: out-parameters are by-reference arguments, and the member's
// last out-parameter (its Status, count, flag or text) is the call's result.
void setOut(std::vector<rt::Variant>& args, size_t i, const rt::Variant& value) {
  // A caller may leave out trailing out-arguments: EnumerateWorkflows called with none still
  // returns its status, and the list is dropped.
  if (i < args.size()) args[i].assign(value);
}

// Late-bound callers get an empty string for an absent text, so only the status, where there is
// one, tells them apart.
rt::Variant textOrEmpty(const std::optional<std::string>& text) { return rt::Variant(text.value_or(std::string())); }

const rt::DispatchMap<CaptureNotifier>& CaptureNotifier::members() {
  using Self = CaptureNotifier;
  using Args = std::vector<rt::Variant>;
  namespace d = dispid_notifier;
  static const rt::DispatchMap<Self> map = [] {
    rt::DispatchMap<Self> m;
    m.property("HubPath", d::HubPath, [](Self& s, Args&) {
      std::optional<std::string> hub;
      s.get_HubPath(hub);
      return textOrEmpty(hub);
    });
    // Registers a member of the shape (list, Status): argument 0 receives the list and the call
    // returns the status. The inner handler copies the member pointer, because it outlives this
    // helper.
    auto list = [&m](const char* name, int32_t id, void (Self::*member)(std::optional<std::string>&, int32_t&)) {
      m.method(name, id, [member](Self& s, Args& a) {
        std::optional<std::string> text;
        int32_t status = 0;
        (s.*member)(text, status);
        setOut(a, 0, textOrEmpty(text));
        return rt::Variant(status);
      });
    };
    list("EnumerateWorkflows", d::EnumerateWorkflows, &Self::EnumerateWorkflows);
    list("EnumerateFontSets", d::EnumerateFontSets, &Self::EnumerateFontSets);
    list("EnumerateActiveStations", d::EnumerateActiveStations, &Self::EnumerateActiveStations);
    list("EnumerateDictionaries", d::EnumerateDictionaries, &Self::EnumerateDictionaries);
    list("EnumerateZoneFiles", d::EnumerateZoneFiles, &Self::EnumerateZoneFiles);
    m.method("GetWorkflowStatus", d::GetWorkflowStatus, [](Self& s, Args& a) {
      int32_t wfStatus = 0, status = 0;
      s.GetWorkflowStatus(rt::textArg(a, 0), wfStatus, status);
      // Argument 0 is the workflow name, so the first out-parameter is argument 1.
      setOut(a, 1, rt::Variant(wfStatus));
      return rt::Variant(status);
    });
    m.method("DoesDocExist", d::DoesDocExist, [](Self& s, Args& a) {
      int32_t exists = 0;
      s.DoesDocExist(rt::textArg(a, 0), rt::textArg(a, 1), exists);
      return rt::Variant(exists);
    });
    m.method("DeleteDocument", d::DeleteDocument, [](Self& s, Args& a) {
      int32_t status = 0;
      s.DeleteDocument(rt::textArg(a, 0), rt::textArg(a, 1), status);
      return rt::Variant(status);
    });
    m.property("NumActiveLogEntries", d::NumActiveLogEntries, [](Self& s, Args&) {
      int32_t count = 0;
      s.get_NumActiveLogEntries(count);
      return rt::Variant(count);
    });
    m.property("NumFinishedLogEntries", d::NumFinishedLogEntries, [](Self& s, Args&) {
      int32_t count = 0;
      s.get_NumFinishedLogEntries(count);
      return rt::Variant(count);
    });
    // The same idea for members that return a document record: argument 0 is the record number,
    // argument 1 receives the object and the result is the status.
    auto docEntry = [&m](const char* name, int32_t id,
                         void (Self::*member)(int32_t, rt::Ref<ICaptureDocRecord>&, int32_t&)) {
      m.method(name, id, [member](Self& s, Args& a) {
        rt::Ref<ICaptureDocRecord> record;
        int32_t status = 0;
        (s.*member)(rt::longArg(a, 0), record, status);
        // Written on failure too, so the caller's variable then holds an empty reference and not
        // its former object.
        setOut(a, 1, rt::Variant(record));
        return rt::Variant(status);
      });
    };
    docEntry("GetActiveLogEntry", d::GetActiveLogEntry, &Self::GetActiveLogEntry);
    docEntry("GetFinishedLogEntry", d::GetFinishedLogEntry, &Self::GetFinishedLogEntry);
    m.method("GetErrorStrings", d::GetErrorStrings, [](Self& s, Args& a) {
      std::optional<std::string> text;
      s.GetErrorStrings(rt::textArg(a, 0), text);
      return textOrEmpty(text);
    });
    // A property that takes an argument, the station name, unlike the two document counts.
    m.property("NumStationLogEntries", d::NumStationLogEntries, [](Self& s, Args& a) {
      int32_t count = 0;
      s.get_NumStationLogEntries(rt::textArg(a, 0), count);
      return rt::Variant(count);
    });
    m.method("GetStationLogEntry", d::GetStationLogEntry, [](Self& s, Args& a) {
      rt::Ref<ICaptureStationRecord> record;
      int32_t status = 0;
      s.GetStationLogEntry(rt::textArg(a, 0), rt::longArg(a, 1), record, status);
      // Station and record number take arguments 0 and 1, which moves the record to argument 2.
      setOut(a, 2, rt::Variant(record));
      return rt::Variant(status);
    });
    m.method("NotifierInitialize", d::NotifierInitialize, [](Self& s, Args& a) {
      int32_t status = 0;
      s.NotifierInitialize(rt::textArg(a, 0), status);
      return rt::Variant(status);
    });
    m.method("NotifierUninitialize", d::NotifierUninitialize, [](Self& s, Args&) {
      int32_t status = 0;
      s.NotifierUninitialize(status);
      return rt::Variant(status);
    });
    return m;
  }();
  return map;
}

}  // namespace

rt::Ref<rt::Object> createCaptureNotifier() {
  // The class inherits from two interfaces; the cast makes the conversion to rt::Object go by way
  // of ICaptureNotifier.
  return rt::Ref<rt::Object>(static_cast<ICaptureNotifier*>(new CaptureNotifier()));
}

}  // namespace notifier
