// The notifier object's members as clients call them, on fixture hubs: creation,
// lists with their statuses, the workflow and document members, the log members,
// and the same members late-bound by dispatch identifier.
#include "Notifier/CaptureNotifier.h"

#include <gtest/gtest.h>

#include <memory>

#include "Notifier/NotifierTypes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Module.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"

// Declared by hand, so these must be kept equal to the definitions: with C linkage the linker
// matches the name alone and would not notice a changed parameter.
extern "C" int32_t QorDllGetClassObject(const char* progId, rt::ClassFactory** factory);
extern "C" int32_t QorDllCanUnloadNow();

namespace notifier {
namespace {

using test::HubFixture;

// Gives each test its own virtual clock, hub and notifier. The notifier starts without a hub, so a
// test can check the answers before initialisation and then call `initialize`.
class CaptureNotifierTest : public ::testing::Test {
 protected:
  // The notifier is created in the body, after the member initialisers, so the virtual clock is
  // already in place when it comes to life.
  CaptureNotifierTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) {
    clock_->setAutoAdvance(true, 100);
    notifier_ = rt::CreateObjectAs<ICaptureNotifier>(kProgIdCaptureNotifier);
  }
  // A destructor's body runs before the members go, so the notifier is stopped while the hub and
  // the clock still exist. The test for null is needed because a test may have dropped the
  // notifier itself.
  ~CaptureNotifierTest() override {
    int32_t status;
    if (notifier_) notifier_->NotifierUninitialize(status);
  }

  // Stores the hub; the watches are stopped again at once, since these members
  // work on the stored hub whether or not the notifier is initialised.
  int32_t initialize(const std::string& hub) {
    // Two variables, because the stop reports a status of its own and would otherwise overwrite
    // the one the caller wants. The stop runs after a failed initialise as well.
    int32_t status = 0, stopped = 0;
    notifier_->NotifierInitialize(hub, status);
    notifier_->NotifierUninitialize(stopped);
    return status;
  }

  // A hub with one active document and one station event, and their records.
  void firstRecords(rt::Ref<ICaptureDocRecord>& doc, rt::Ref<ICaptureStationRecord>& event) {
    // The records come back through parameters because ASSERT macros need a function returning
    // void. A failed ASSERT leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    hub_.activeDocs({{.docName = "OC1", .submitter = "ann", .workflow = "WF1", .machine = "PC1", .submitted = 45000.5,
                      .status = 255, .errors = "3|4"}})
        .station("SCAN01", {{.dateTime = 45000.25, .docName = "OC1", .creator = "bob", .type = 3, .message = "m",
                             .workflow = "WF1"}});
    ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
    int32_t status = 0;
    notifier_->GetActiveLogEntry(1, doc, status);
    ASSERT_EQ(status, NE_SUCCESS);
    notifier_->GetStationLogEntry("SCAN01", 1, event, status);
    ASSERT_EQ(status, NE_SUCCESS);
  }

  // The order of these members matters. `scoped_` is built from `clock_`, so the clock must come
  // first; destruction runs in reverse, so the notifier's reference goes before the hub, and the
  // hub before the clock.
  std::shared_ptr<sys::VirtualClock> clock_;
  sys::ScopedClock scoped_;
  HubFixture hub_;
  rt::Ref<ICaptureNotifier> notifier_;
};

TEST_F(CaptureNotifierTest, CreatedByEitherProgIdAndNeverAggregated) {
  EXPECT_TRUE(rt::queryInterface<ICaptureNotifierEventSource>(notifier_));
  EXPECT_TRUE(rt::CreateObjectAs<ICaptureNotifier>(kProgIdCaptureNotifier1));

  // The factory arrives with a reference that belongs to the caller. Once the Ref holds its own,
  // that first one is given back, so the factory's life depends on the Ref alone.
  rt::ClassFactory* raw = nullptr;
  ASSERT_EQ(QorDllGetClassObject(kProgIdCaptureNotifier, &raw), rt::S_OK);
  rt::Ref<rt::ClassFactory> factory(raw);
  raw->release();
  EXPECT_TRUE(factory->createInstance(nullptr));
  try {
    // An outer object asks for aggregation. FAIL records a failure and returns, so a call that
    // does not throw cannot pass unnoticed.
    factory->createInstance(notifier_.get());
    FAIL() << "aggregation accepted";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::CLASS_E_NOAGGREGATION);
  }
}

TEST_F(CaptureNotifierTest, ListsAreNoneOnFailureAndEmptyWhenNothingMatches) {
  // Starts with a text so that a member which fails without touching the list is caught: on
  // failure the list must be none, not what it held before.
  std::optional<std::string> list = "stale";
  int32_t status = 0;
  notifier_->EnumerateWorkflows(list, status);  // no hub yet
  EXPECT_EQ(status, NE_HUBNOTSET);
  EXPECT_FALSE(list);

  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
  // Success with nothing found gives an empty text, which is a different value from the none of a
  // failure.
  notifier_->EnumerateWorkflows(list, status);
  EXPECT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(list, std::optional<std::string>(""));

  // These are added after the hub was stored, so the lists must come from the hub at the time of
  // the call. A dictionary is listed with its extension, while a station is listed without the one
  // of its file: CONFIGS/SCAN01.ID gives SCAN01.
  hub_.workflow({.name = "WF1"}).file("DICTIONARIES/English.SPL").file("CONFIGS/SCAN01.ID");
  notifier_->EnumerateWorkflows(list, status);
  EXPECT_EQ(list, std::optional<std::string>("WF1"));
  notifier_->EnumerateDictionaries(list, status);
  EXPECT_EQ(list, std::optional<std::string>("English.SPL"));
  notifier_->EnumerateActiveStations(list, status);
  EXPECT_EQ(list, std::optional<std::string>("SCAN01"));

  // A hub that refuses the write test: every list fails.
  sys::ScopedFault readOnly(sys::Fault::ReadOnlyFolder, hub_.path());
  // The hub passed its check when it was stored and turned read-only afterwards, so each list
  // member has to test it again on its own call.
  for (auto member : {&ICaptureNotifier::EnumerateWorkflows, &ICaptureNotifier::EnumerateFontSets,
                      &ICaptureNotifier::EnumerateActiveStations, &ICaptureNotifier::EnumerateDictionaries,
                      &ICaptureNotifier::EnumerateZoneFiles}) {
    // Filled again each round, since the member before has just set it to none.
    list = "stale";
    ((*notifier_).*member)(list, status);
    EXPECT_EQ(status, NE_INVALIDHUB);
    EXPECT_FALSE(list);
  }
}

TEST_F(CaptureNotifierTest, FailedInitializeKeepsThePreviousHub) {
  // A hub that differs from the first and fails only through the fault below, so a path stored too
  // early would show up in get_HubPath.
  HubFixture other;
  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
  EXPECT_EQ(initialize(""), NE_INVALIDHUB);
  EXPECT_EQ(initialize(hub_.at("missing")), NE_INVALIDHUB);
  {
    // The fault ends with this block and does not reach the checks that follow.
    sys::ScopedFault readOnly(sys::Fault::ReadOnlyFolder, other.path());
    EXPECT_EQ(initialize(other.path()), NE_INVALIDHUB);
  }
  std::optional<std::string> hub;
  notifier_->get_HubPath(hub);
  EXPECT_EQ(hub, std::optional<std::string>(hub_.path()));

  int32_t status = 0;
  // The helper has already stopped the notifier after each initialise, so this is a repeated stop,
  // and it still reports success.
  notifier_->NotifierUninitialize(status);
  EXPECT_EQ(status, NE_SUCCESS);
  notifier_->get_HubPath(hub);  // the hub path stays
  EXPECT_EQ(hub, std::optional<std::string>(hub_.path()));
}

TEST_F(CaptureNotifierTest, WorkflowStatus) {
  hub_.workflow({.name = "WF1", .pipeStatus = 1}).workflow({.name = "WF7", .pipeStatus = 7});
  int32_t wfStatus = -1, status = 0;
  // Without a hub this member answers NE_INVALIDWORKFLOW, where the list members answer
  // NE_HUBNOTSET. The -1 set above shows that the state is written as 0 on failure too.
  notifier_->GetWorkflowStatus("WF1", wfStatus, status);  // no hub path yet
  EXPECT_EQ(status, NE_INVALIDWORKFLOW);
  EXPECT_EQ(wfStatus, 0);

  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
  notifier_->GetWorkflowStatus("WF1", wfStatus, status);
  EXPECT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(wfStatus, WS_CAPPED);
  // A PipeStatus with no matching state is no failure: 7 gives success with state 0, so a caller
  // has to look at both values.
  notifier_->GetWorkflowStatus("WF7", wfStatus, status);
  EXPECT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(wfStatus, 0);
  notifier_->GetWorkflowStatus("WF2", wfStatus, status);
  EXPECT_EQ(status, NE_INVALIDWORKFLOW);

  // The lock lasts as long as `held` does. WF1 exists and was read a moment ago, so the failure
  // comes from the lock alone, and the state goes back to 0.
  auto held = hub_.holdLockFile("WORKFLOWS/WF1.LCK");
  notifier_->GetWorkflowStatus("WF1", wfStatus, status);
  EXPECT_EQ(status, NE_HUBACCESSERROR);
  EXPECT_EQ(wfStatus, 0);
}

// Clients test the statuses and workflow states by their numbers: each as it
// reaches a caller.
TEST_F(CaptureNotifierTest, StatusesAndWorkflowStatesReachCallersAsTheirNumbers) {
  // Plain numbers are used below instead of the constants, so renumbering a constant fails here
  // even though the tests written with the names would still pass.
  hub_.workflow({.name = "W1", .pipeStatus = 1})
      .workflow({.name = "W2", .pipeStatus = 2})
      .workflow({.name = "W3", .pipeStatus = 3})
      .workflow({.name = "W4", .pipeStatus = 4});
  std::optional<std::string> list;
  int32_t status = 0;
  notifier_->EnumerateWorkflows(list, status);
  EXPECT_EQ(status, 3);  // no hub yet
  EXPECT_EQ(initialize(hub_.at("missing")), 6);
  ASSERT_EQ(initialize(hub_.path()), 1);
  int32_t wfStatus = 0;
  // PipeStatus 1 capped, 2 active, 3 stopped, 4 locked; active is state 1, capped 2.
  const std::pair<const char*, int32_t> states[] = {{"W1", 2}, {"W2", 1}, {"W3", 3}, {"W4", 4}};
  for (const auto& [workflow, state] : states) {
    notifier_->GetWorkflowStatus(workflow, wfStatus, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(wfStatus, state) << workflow;
  }
  notifier_->GetWorkflowStatus("W9", wfStatus, status);
  EXPECT_EQ(status, 4);
  {
    // The inner block releases the lock before the next member is called.
    auto held = hub_.holdLockFile("WORKFLOWS/W1.LCK");
    notifier_->GetWorkflowStatus("W1", wfStatus, status);
    EXPECT_EQ(status, 5);
  }
  rt::Ref<ICaptureDocRecord> record;
  // The hub was given no active documents, so even record 1 is missing and the query fails.
  notifier_->GetActiveLogEntry(1, record, status);
  EXPECT_EQ(status, 7);
}

TEST_F(CaptureNotifierTest, DocumentExistsOnlyWithFolderAndRow) {
  // Each name covers one combination: OC42 has row and folder, OC7 only the row, OC9 only the
  // folder. OC5 has a row and a plain file in place of the folder, which still counts as existing.
  hub_.workflow({.name = "WF1", .docInfoDocs = {"OC42", "OC7", "OC5"}, .docFolders = {"OC42", "OC9"}})
      .file("WORKFLOWS/WF1/DOCS/OC5", "a document entry that is a file")
      .workflow({.name = "WF3", .docInfoDocs = {"OC42"}, .docFolders = {"OC42"}});
  // Without its queue table WF3 is no workflow, whatever else it still holds.
  sys::deleteFile(hub_.at("WORKFLOWS/WF3/WF3.DBF"));
  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
  struct Case {
    const char *workflow, *doc;
    int32_t exists;
  } cases[] = {{"WF1", "OC42", 1}, {"WF1", "OC7", 0}, {"WF1", "OC9", 0}, {"WF2", "OC42", 0},
               {"WF1", "..", 0},   {"WF1", "OC5", 1}, {"WF3", "OC42", 0}};
  for (const Case& c : cases) {
    // Starts at -1, which is neither answer, so a call that leaves it alone cannot pass as 0.
    int32_t exists = -1;
    notifier_->DoesDocExist(c.workflow, c.doc, exists);
    EXPECT_EQ(exists, c.exists) << c.workflow << "/" << c.doc;
  }

  int32_t status = 0;
  notifier_->DeleteDocument("WF1", "OC42", status);
  EXPECT_EQ(status, NE_SUCCESS);
  int32_t exists = -1;
  notifier_->DoesDocExist("WF1", "OC42", exists);
  EXPECT_EQ(exists, 0);
  // From inside DOCS this name leads back to the DOCS folder itself; it must be refused, not
  // resolved and deleted.
  notifier_->DeleteDocument("WF1", "../DOCS", status);
  EXPECT_EQ(status, NE_HUBACCESSERROR);
}

TEST_F(CaptureNotifierTest, LogMembers) {
  // One row in each document log, with different states, so an entry fetched from the wrong log is
  // noticed. The two events are records 1 and 2, which the error list "1|2" refers to.
  hub_.activeDocs({{.docName = "OC1", .workflow = "WF1", .submitted = 45000.5, .status = 255}})
      .finishedDocs({{.docName = "OC2", .workflow = "WF1", .submitted = 45000.25, .status = 508, .errors = "1|2"}})
      .docEvents({{.docName = "OC2", .type = 3, .message = "first"}, {.docName = "OC2", .type = 3, .message = "second"}})
      .station("SCAN01", {{.docName = "OC2", .type = 2, .message = "warned"}});
  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);

  int32_t count = 0;
  notifier_->get_NumActiveLogEntries(count);
  EXPECT_EQ(count, 1);
  notifier_->get_NumFinishedLogEntries(count);
  EXPECT_EQ(count, 1);
  notifier_->get_NumStationLogEntries("SCAN01", count);
  EXPECT_EQ(count, 1);
  // Followed as a path, this would reach the same SCAN01 table and count 1; the 0 shows that a
  // station name with a path in it finds nothing.
  notifier_->get_NumStationLogEntries("../SYSTEMLOG/SCAN01", count);
  EXPECT_EQ(count, 0);

  rt::Ref<ICaptureDocRecord> doc;
  int32_t status = 0;
  notifier_->GetActiveLogEntry(1, doc, status);
  ASSERT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(doc->get_DocName(), "OC1");
  notifier_->GetFinishedLogEntry(1, doc, status);
  ASSERT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(doc->get_Status(), DS_FINISHEDHADERRORS);
  // There is one active row, so 2 is past the end. `doc` still holds the finished record at this
  // point, and the failed call must empty it.
  notifier_->GetActiveLogEntry(2, doc, status);
  EXPECT_EQ(status, NE_QUERYFAILURE);
  EXPECT_FALSE(doc);

  rt::Ref<ICaptureStationRecord> event;
  notifier_->GetStationLogEntry("SCAN01", 1, event, status);
  ASSERT_EQ(status, NE_SUCCESS);
  EXPECT_EQ(event->get_Message(), "warned");
  // Record numbers start at 1, so 0 fails just like a number past the end.
  notifier_->GetStationLogEntry("SCAN01", 0, event, status);
  EXPECT_EQ(status, NE_QUERYFAILURE);
  EXPECT_FALSE(event);

  std::optional<std::string> errors;
  notifier_->GetErrorStrings("1|2", errors);
  EXPECT_EQ(errors, std::optional<std::string>("first|second"));
  // One unknown number spoils the whole list: "1|9" gives none, not "first". A list without
  // numbers gives none as well.
  for (const char* list : {"", "1|9", "|"}) {
    notifier_->GetErrorStrings(list, errors);
    EXPECT_FALSE(errors) << list;
  }
}

// A record handed out by a log member is an object of the library as much as
// the notifier is: while the client holds it, the library must stay loaded.
TEST_F(CaptureNotifierTest, TheLibraryStaysLoadedWhileARecordItHandedOutLives) {
  rt::Ref<ICaptureDocRecord> doc;
  rt::Ref<ICaptureStationRecord> event;
  ASSERT_NO_FATAL_FAILURE(firstRecords(doc, event));
  // Dropped first so that only the two records can keep the library loaded. Each release is
  // followed by a check: two records and then one give S_FALSE, none gives S_OK.
  notifier_ = nullptr;

  EXPECT_EQ(QorDllCanUnloadNow(), rt::S_FALSE);
  doc = nullptr;
  EXPECT_EQ(QorDllCanUnloadNow(), rt::S_FALSE);
  event = nullptr;
  EXPECT_EQ(QorDllCanUnloadNow(), rt::S_OK);
}

TEST_F(CaptureNotifierTest, LateBoundMembersUseTheirDispatchIdentifiers) {
  hub_.workflow({.name = "WF1", .pipeStatus = 2});
  struct Name {
    const char* name;
    int32_t id;
  } names[] = {{"HubPath", 1},           {"EnumerateWorkflows", 2},      {"EnumerateFontSets", 3},
               {"EnumerateActiveStations", 4}, {"EnumerateDictionaries", 5}, {"EnumerateZoneFiles", 6},
               {"GetWorkflowStatus", 7}, {"DoesDocExist", 8},           {"DeleteDocument", 9},
               {"NumActiveLogEntries", 10}, {"NumFinishedLogEntries", 11}, {"GetActiveLogEntry", 12},
               {"GetFinishedLogEntry", 13}, {"GetErrorStrings", 14},     {"NumStationLogEntries", 15},
               {"GetStationLogEntry", 16}, {"NotifierInitialize", 17},  {"NotifierUninitialize", 18}};
  // Callers may have stored these identifiers, so a new member must not shift the existing ones.
  for (const Name& n : names) EXPECT_EQ(notifier_->idOfName(n.name), n.id) << n.name;

  rt::Object* o = notifier_.get();
  // Late-bound, the trailing status parameter becomes the return value. This goes past the
  // `initialize` helper, so the notifier stays initialised until the stop at the end of the test.
  EXPECT_EQ(rt::callMethod(o, "NotifierInitialize", {rt::Variant(hub_.path())}).asLong(), NE_SUCCESS);
  EXPECT_EQ(rt::getProperty(o, "HubPath").asString(), hub_.path());
  // Out parameters travel as variants passed by reference, which the call fills in.
  rt::Variant list, wfStatus;
  EXPECT_EQ(rt::callMethod(o, "EnumerateWorkflows", {rt::Variant::byRef(list)}).asLong(), NE_SUCCESS);
  EXPECT_EQ(list.asString(), "WF1");
  EXPECT_EQ(rt::callMethod(o, "GetWorkflowStatus", {rt::Variant("WF1"), rt::Variant::byRef(wfStatus)}).asLong(),
            NE_SUCCESS);
  EXPECT_EQ(wfStatus.asLong(), WS_ACTIVE);
  rt::Variant record;
  EXPECT_EQ(rt::callMethod(o, "GetActiveLogEntry", {rt::Variant(int32_t(1)), rt::Variant::byRef(record)}).asLong(),
            NE_QUERYFAILURE);
  EXPECT_EQ(rt::callMethod(o, "NotifierUninitialize").asLong(), NE_SUCCESS);
}

// Late-bound calls by the literal identifiers, arguments in call order: a swap of
// two arguments gives another answer in each case below.
TEST_F(CaptureNotifierTest, LateBoundArgumentsArriveInCallOrder) {
  // The names cross over on purpose: WF1 is both a workflow and a document, and so is OC1.
  // Swapped, DoesDocExist would look for document WF1 in workflow OC1, which has none, and give 0
  // instead of 1.
  hub_.workflow({.name = "WF1", .docInfoDocs = {"OC1", "WF1"}, .docFolders = {"OC1", "WF1"}})
      .workflow({.name = "OC1"})
      .docEvents({{.docName = "OC2", .message = "first"}, {.docName = "OC2", .message = "second"}})
      .station("SCAN01", {{.docName = "OC2", .type = 2, .message = "one"}, {.docName = "OC2", .message = "two"}});
  ASSERT_EQ(initialize(hub_.path()), NE_SUCCESS);
  rt::Object* o = notifier_.get();
  // Takes the arguments by value, so a braced list can be passed and still reach `invoke` as a
  // named vector.
  auto call = [&](int32_t id, std::vector<rt::Variant> args, rt::InvokeKind kind = rt::InvokeKind::Method) {
    return o->invoke(id, kind, args);
  };

  EXPECT_EQ(call(8, {rt::Variant("WF1"), rt::Variant("OC1")}).asLong(), 1);  // DoesDocExist(Workflow, DocName)
  // The texts follow the order of the list, not that of the records: "2|1" gives the second one
  // first.
  EXPECT_EQ(call(14, {rt::Variant("2|1")}).asString(), "second|first");        // GetErrorStrings(ErrorList)
  // NumStationLogEntries(station) and GetStationLogEntry(station, RecordNum, record)
  EXPECT_EQ(call(15, {rt::Variant("SCAN01")}, rt::InvokeKind::PropertyGet).asLong(), 2);
  rt::Variant record;
  EXPECT_EQ(call(16, {rt::Variant("SCAN01"), rt::Variant(int32_t{2}), rt::Variant::byRef(record)}).asLong(),
            NE_SUCCESS);
  EXPECT_EQ(rt::getProperty(record.asObject().get(), "Message").asString(), "two");

  // Left to the end because it changes the hub. The two path checks show that document OC1 went
  // and its neighbour WF1 stayed.
  EXPECT_EQ(call(9, {rt::Variant("WF1"), rt::Variant("OC1")}).asLong(), NE_SUCCESS);  // DeleteDocument
  EXPECT_FALSE(sys::pathExists(hub_.at("WORKFLOWS/WF1/DOCS/OC1")));
  EXPECT_TRUE(sys::pathExists(hub_.at("WORKFLOWS/WF1/DOCS/WF1")));
}

// The record objects' properties by their literal identifiers.
TEST_F(CaptureNotifierTest, RecordPropertiesUseTheirDispatchIdentifiers) {
  rt::Ref<ICaptureDocRecord> doc;
  rt::Ref<ICaptureStationRecord> event;
  ASSERT_NO_FATAL_FAILURE(firstRecords(doc, event));

  struct Member {
    const char* name;
    int32_t id;
    const char* value;  // as text; none for a date
  };
  // Checks the name's identifier and then reads by the literal number, so the value shows that the
  // number leads to the right property.
  auto check = [](rt::Object& r, std::initializer_list<Member> members) {
    for (const Member& m : members) {
      EXPECT_EQ(r.idOfName(m.name), m.id) << m.name;
      std::vector<rt::Variant> none;
      rt::Variant v = r.invoke(m.id, rt::InvokeKind::PropertyGet, none);
      if (m.value) {
        // Converting to text lets one table hold strings and numbers alike: the row's status 255
        // is mapped to state 2 and compared as "2".
        EXPECT_EQ(rt::CStr(v), m.value) << m.name;
      }
    }
  };
  check(*doc, {{"DocName", 1, "OC1"}, {"Workflow", 2, "WF1"}, {"TaskCreator", 3, "ann"}, {"Machine", 4, "PC1"},
               {"Status", 5, "2"}, {"RecordNum", 6, "1"}, {"SubmitTime", 7, nullptr}, {"StartTime", 8, nullptr},
               {"FinishedTime", 9, nullptr}, {"ErrorList", 10, "3|4"}});
  check(*event, {{"DocName", 1, "OC1"}, {"Type", 2, "3"}, {"Creator", 3, "bob"}, {"RecordNum", 4, "1"},
                 {"Message", 5, "m"}, {"Workflow", 6, "WF1"}, {"RecordTime", 7, nullptr}});
  std::vector<rt::Variant> none;
  // The dates the table left out, compared as day numbers. Both are exact in binary, so plain
  // equality holds.
  EXPECT_EQ(doc->invoke(7, rt::InvokeKind::PropertyGet, none).asDate().days, 45000.5);
  EXPECT_EQ(event->invoke(7, rt::InvokeKind::PropertyGet, none).asDate().days, 45000.25);
}

}  // namespace
}  // namespace notifier
