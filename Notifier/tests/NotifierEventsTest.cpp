// The watch threads and their events as a client sees them: events reach each
// sink on the thread that connected it, the first scan after a start reports
// every table, a stop takes effect at once, and each notifier keeps its own
// watches. Time is virtual, except where another process changes the hub.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "Notifier/CaptureNotifier.h"
#include "Notifier/FolderWatch.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/WorkflowDatabase.h"
#include "Notifier/tests/BoundedWait.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Thread.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"

namespace notifier {
namespace {

using test::HubFixture;
using Seen = std::vector<std::string>;
using namespace std::chrono_literals;

// Records the events it receives and the threads they ran on. Its handlers run
// on the thread that connected it, which alone reads what it recorded.
class RecordingSink : public _ICaptureNotifierEvents {
 public:
  void WorkflowStatusChanged(const std::string& wf, int32_t status) override {
    note(wf + "=" + std::to_string(status));
  }
  void ActiveDocLogChanged() override { note("active"); }
  void FinishedDocLogChanged() override { note("finished"); }
  void StationLogChanged(const std::string& station) override { note("station " + station); }

  Seen seen;
  std::vector<std::thread::id> threads;
  std::function<void()> onEvent;

 private:
  void note(std::string event) {
    seen.push_back(std::move(event));
    threads.push_back(std::this_thread::get_id());
    if (onEvent) onEvent();
  }
};

// Runs the calling thread's queue until `done` holds; a real-time bound keeps a
// broken watch from hanging the test.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 20s) {
  return rt::waitPumping(done, std::chrono::steady_clock::now() + bound);
}

const Seen kFullHubFirstScan = {"WF1=1", "WF7=0", "active", "finished", "station SCAN01.DBF"};

// Events of the two watches interleave; each watch reports in listing order.
Seen sorted(Seen s) {
  std::sort(s.begin(), s.end());
  return s;
}

// A notifier with `sink` (if any) connected.
rt::Ref<ICaptureNotifier> newNotifier(const rt::Ref<RecordingSink>& sink) {
  auto n = rt::CreateObjectAs<ICaptureNotifier>(kProgIdCaptureNotifier);
  if (sink) rt::queryInterface<ICaptureNotifierEventSource>(n)->Advise(sink);
  return n;
}

int32_t initialize(ICaptureNotifier& n, const std::string& hub) {
  int32_t status = 0;
  n.NotifierInitialize(hub, status);
  return status;
}

class NotifierEventsTest : public ::testing::Test {
 protected:
  NotifierEventsTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) {}

  static void uninitialize(ICaptureNotifier& n) {
    int32_t status = 0;
    n.NotifierUninitialize(status);
    EXPECT_EQ(status, NE_SUCCESS);
  }

  // Lets `watches` watch threads reach their wait, then ends that wait on the clock.
  void endTheWait(int watches) {
    ASSERT_TRUE(pumpUntil([&] { return clock_->waiting() >= watches; }));
    clock_->advance(10000);  // a watch waits at most 10 seconds for a change
  }

  // Initialises on the hub and lets the first scan report the full hub's tables.
  void initializeForFirstScan(ICaptureNotifier& n, RecordingSink& sink) {
    sink.seen.clear();
    ASSERT_EQ(initialize(n, hub_.path()), NE_SUCCESS);
    endTheWait(2);
    ASSERT_TRUE(pumpUntil([&] { return sink.seen.size() >= kFullHubFirstScan.size(); }));
    EXPECT_EQ(sorted(sink.seen), sorted(kFullHubFirstScan));
  }

  // A hub with two workflows (one with an unknown PipeStatus) and every log table.
  void fullHub() {
    hub_.workflow({.name = "WF1", .pipeStatus = 2}).workflow({.name = "WF7", .pipeStatus = 7});
    hub_.activeDocs({}).finishedDocs({}).docEvents({}).station("SCAN01", {});
  }

  std::shared_ptr<sys::VirtualClock> clock_;  // never moves unless a test advances it
  sys::ScopedClock scoped_;
  HubFixture hub_;
};

TEST_F(NotifierEventsTest, FirstScanReportsEveryTableOnTheClientsThreadAndAgainAfterARestart) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  initializeForFirstScan(*n, *sink);
  for (auto id : sink->threads) EXPECT_EQ(id, std::this_thread::get_id());
  // A second initialisation on the same hub starts with empty stamps.
  initializeForFirstScan(*n, *sink);
  uninitialize(*n);
}

// A client may connect its sink on one thread and initialise the notifier on
// another: the handlers run on the connecting thread, also after the thread that
// initialised has ended.
TEST_F(NotifierEventsTest, EventsReachTheThreadThatConnectedTheSinkNotTheOneThatInitialised) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  int32_t status = 0;
  rt::Thread initialiser([&] { n->NotifierInitialize(hub_.path(), status); });
  initialiser.join();
  ASSERT_EQ(status, NE_SUCCESS);

  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return sink->seen.size() >= kFullHubFirstScan.size(); }));
  EXPECT_EQ(sorted(sink->seen), sorted(kFullHubFirstScan));
  for (auto id : sink->threads) EXPECT_EQ(id, std::this_thread::get_id());
  uninitialize(*n);
}

TEST_F(NotifierEventsTest, FailedInitializeLeavesTheWatchesAndTheRegisteredSinksRunning) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  initializeForFirstScan(*n, *sink);
  auto late = rt::make<RecordingSink>();
  rt::queryInterface<ICaptureNotifierEventSource>(n)->Advise(late);

  EXPECT_EQ(initialize(*n, hub_.at("missing")), NE_INVALIDHUB);
  EXPECT_EQ(initialize(*n, ""), NE_INVALIDHUB);

  // The watches kept their stamps (a restart would report every table again) and
  // the late sink was not registered.
  sink->seen.clear();
  const std::string state = hub_.at("WORKFLOWS/WF1_STATE.DBF");
  sys::setLastWriteTime(state, sys::lastWriteTime(state) + 1s);
  ASSERT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }));
  pumpUntil(nullptr, 100ms);
  EXPECT_EQ(sink->seen, Seen{"WF1=1"});
  EXPECT_TRUE(late->seen.empty());
  uninitialize(*n);
}

// A document deletion waits for the server's Submission lock while it holds the
// object lock. Meanwhile events still come, and a stop does not wait for it.
TEST_F(NotifierEventsTest, EventsAndTheStopDoNotWaitForAnotherThreadHoldingTheObjectLock) {
  fullHub();
  hub_.workflow({.name = "WF2", .docInfoDocs = {"OC1"}, .docFolders = {"OC1"}});
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  sink->seen.clear();
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return sink->seen.size() >= kFullHubFirstScan.size() + 1; }));

  auto submission = hub_.holdLockFile("WORKFLOWS/WF2/Submission.LCK");
  int32_t deleted = 0;
  rt::Thread deleter([&] { n->DeleteDocument("WF2", "OC1", deleted); });
  // Every join below is bounded first: a thread that never ends fails the test.
  auto joinDeleter = [&] {
    submission.reset();
    clock_->advance(kSubmissionPollMs);
    test::requireEndsWithin([&] { return deleter.finished(); }, "the deletion after the lock's release");
    deleter.join();
  };
  if (!pumpUntil([&] { return clock_->waiting() >= 3; })) {  // two watches and the deletion
    joinDeleter();
    FAIL() << "the deletion did not wait for the Submission lock";
  }

  sink->seen.clear();
  const std::string state = hub_.at("WORKFLOWS/WF1_STATE.DBF");
  sys::setLastWriteTime(state, sys::lastWriteTime(state) + 1s);
  EXPECT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }));
  EXPECT_EQ(sink->seen, Seen{"WF1=1"});

  std::atomic<bool> done{false};
  std::thread stopper([&] {
    uninitialize(*n);
    done = true;
    rt::wakeWaiters();  // this thread's pumping wait below looks again
  });
  const bool stoppedWhileHeld = pumpUntil([&] { return done.load(); });

  joinDeleter();
  test::requireEndsWithin([&] { return done.load(); }, "the stop");
  stopper.join();
  EXPECT_TRUE(stoppedWhileHeld);
  EXPECT_EQ(deleted, NE_SUCCESS);
}

// A late-bound client sees only dispatch identifiers and arguments: it records
// what arrives, without the event table of the C++ sink.
class RawSink : public _ICaptureNotifierEvents {
 public:
  rt::Variant invoke(int32_t dispid, rt::InvokeKind, std::vector<rt::Variant>& args) override {
    std::string call = std::to_string(dispid) + ":";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + rt::CStr(args[i]);
    seen.push_back(call);
    return {};
  }
  Seen seen;
};

TEST_F(NotifierEventsTest, EventsArriveAsDispatchIdentifiersOneToFourWithTheirArgumentsInOrder) {
  fullHub();
  auto raw = rt::make<RawSink>();
  auto n = rt::CreateObjectAs<ICaptureNotifier>(kProgIdCaptureNotifier);
  rt::queryInterface<ICaptureNotifierEventSource>(n)->Advise(raw);
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return raw->seen.size() >= 5; }));
  EXPECT_EQ(sorted(raw->seen), sorted({"1:WF1,1", "1:WF7,0", "2:", "3:", "4:SCAN01.DBF"}));
  uninitialize(*n);

  // The C++ sink's own table answers the same identifiers.
  auto sink = rt::make<RecordingSink>();
  const std::pair<const char*, int32_t> names[] = {
      {"WorkflowStatusChanged", 1}, {"ActiveDocLogChanged", 2}, {"FinishedDocLogChanged", 3}, {"StationLogChanged", 4}};
  for (const auto& [name, id] : names) EXPECT_EQ(sink->idOfName(name), id) << name;
  std::vector<rt::Variant> args = {rt::Variant("WF9"), rt::Variant(int32_t{4})}, none, station = {rt::Variant("S.DBF")};
  sink->invoke(1, rt::InvokeKind::Method, args);
  sink->invoke(2, rt::InvokeKind::Method, none);
  sink->invoke(3, rt::InvokeKind::Method, none);
  sink->invoke(4, rt::InvokeKind::Method, station);
  EXPECT_EQ(sink->seen, (Seen{"WF9=4", "active", "finished", "station S.DBF"}));
}

// A turn's events reach a thread's sinks together: a handler that fails keeps
// neither its own later events nor the other sinks' from coming, and a handler
// may call back into the notifier meanwhile.
TEST_F(NotifierEventsTest, FailingHandlerAndCallsBackIntoTheNotifierLeaveTheOtherEventsComing) {
  fullHub();
  class FailingSink : public RecordingSink {
   public:
    void WorkflowStatusChanged(const std::string& wf, int32_t status) override {
      RecordingSink::WorkflowStatusChanged(wf, status);
      rt::raise(rt::err::InvalidCall);
    }
    void ActiveDocLogChanged() override {
      RecordingSink::ActiveDocLogChanged();
      rt::raise(rt::err::InvalidCall);
    }
  };
  auto failing = rt::make<FailingSink>();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(failing);
  rt::queryInterface<ICaptureNotifierEventSource>(n)->Advise(sink);
  Seen asked;
  sink->onEvent = [&] {
    int32_t wfStatus = 0, status = 0;
    n->GetWorkflowStatus("WF1", wfStatus, status);
    asked.push_back(std::to_string(status) + ":" + std::to_string(wfStatus));
  };
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return sink->seen.size() >= kFullHubFirstScan.size(); }));
  EXPECT_EQ(sorted(failing->seen), sorted(kFullHubFirstScan));
  EXPECT_EQ(sorted(sink->seen), sorted(kFullHubFirstScan));
  EXPECT_EQ(asked, Seen(kFullHubFirstScan.size(), "1:1"));
  uninitialize(*n);
}

TEST_F(NotifierEventsTest, ChangeNotificationEndsTheWaitWithoutTheClock) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  initializeForFirstScan(*n, *sink);
  sink->seen.clear();

  const int64_t tick = clock_->tickMs();
  const std::string state = hub_.at("WORKFLOWS/WF1_STATE.DBF");
  sys::setLastWriteTime(state, sys::lastWriteTime(state) + 1s);
  ASSERT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }));
  EXPECT_EQ(sink->seen, Seen{"WF1=1"});
  EXPECT_EQ(clock_->tickMs(), tick);
  uninitialize(*n);
}

// The hub's folders cannot be watched (the user's inotify instances used up by
// other programs): each watch reads its folder after every 10 seconds of the
// clock instead, so the first scan and later changes are still reported.
TEST_F(NotifierEventsTest, WithoutChangeNotificationEachWatchScansEveryTenSeconds) {
  fullHub();
  sys::ScopedFault refused(sys::Fault::RefuseWatch, hub_.path());
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  initializeForFirstScan(*n, *sink);
  sink->seen.clear();

  const std::string state = hub_.at("WORKFLOWS/WF1_STATE.DBF");
  sys::setLastWriteTime(state, sys::lastWriteTime(state) + 1s);
  EXPECT_FALSE(pumpUntil([&] { return !sink->seen.empty(); }, 200ms)) << "no notification ends a wait";
  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }));
  EXPECT_EQ(sink->seen, Seen{"WF1=1"});
  uninitialize(*n);
}

TEST_F(NotifierEventsTest, MissingSystemLogEndsOnlyTheLogWatch) {
  hub_.workflow({.name = "WF1", .pipeStatus = 3});
  sys::removeFolder(hub_.at("SYSTEMLOG"));
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  endTheWait(1);
  ASSERT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }));
  EXPECT_EQ(sink->seen, Seen{"WF1=3"});
  uninitialize(*n);
}

// A watch hands its events over and goes on to its next turn: a client thread
// that does not take them for a while holds up neither the watch nor the events
// of later changes, which then arrive in order.
TEST_F(NotifierEventsTest, WatchTurnsOnWhileTheClientThreadHasNotTakenItsEvents) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  initializeForFirstScan(*n, *sink);
  sink->seen.clear();
  ASSERT_TRUE(pumpUntil([&] { return clock_->waiting() >= 2; }));

  // This thread does not pump from here on until the watch waits again.
  auto here = rt::Apartment::current();
  auto moveOn = [&](const std::string& table) {
    const std::string path = hub_.at(table);
    sys::setLastWriteTime(path, sys::lastWriteTime(path) + 1s);
  };
  moveOn("WORKFLOWS/WF1_STATE.DBF");
  ASSERT_TRUE(test::holdsWithin([&] { return here->pendingCount() > 0; })) << "no delivery queued";
  ASSERT_TRUE(test::holdsWithin([&] { return clock_->waiting() >= 2; })) << "the watch waits for the client";
  moveOn("WORKFLOWS/WF7_STATE.DBF");
  EXPECT_TRUE(sink->seen.empty());

  ASSERT_TRUE(pumpUntil([&] { return sink->seen.size() >= 2; }));
  EXPECT_EQ(sink->seen, (Seen{"WF1=1", "WF7=0"}));
  uninitialize(*n);
}

TEST_F(NotifierEventsTest, HandlerRunsOnItsThreadWhileThatThreadWaitsInUninitialize) {
  hub_.activeDocs({});
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  bool insideUninitialize = false;
  bool ranInside = false;
  sink->onEvent = [&] { ranInside = insideUninitialize; };
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  endTheWait(2);

  // The log watch now waits for this thread to take its event; this thread does
  // not pump until it stops the watch.
  auto here = rt::Apartment::current();
  const auto bound = std::chrono::steady_clock::now() + 20s;
  while (here->pendingCount() == 0 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  ASSERT_GT(here->pendingCount(), 0u);

  insideUninitialize = true;
  uninitialize(*n);
  insideUninitialize = false;
  EXPECT_EQ(sink->seen, Seen{"active"});
  EXPECT_TRUE(ranInside);
}

TEST_F(NotifierEventsTest, StopWakesTheWatchAtOnce) {
  fullHub();
  auto n = newNotifier(nullptr);
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  ASSERT_TRUE(pumpUntil([&] { return clock_->waiting() >= 2; }));
  // The clock never reaches the end of the watches' waits: only the stop's wake
  // can end them.
  auto stopped = std::async(std::launch::async, [&] {
    uninitialize(*n);
    rt::wakeWaiters();  // this thread's pumping wait below rechecks the future
  });
  ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(clock_->tickMs(), 0);
  EXPECT_EQ(clock_->waiting(), 0);

  // A notifier that was never initialised stops at once too.
  uninitialize(*newNotifier(nullptr));
}

TEST_F(NotifierEventsTest, ReleasingTheLastReferenceStopsTheWatchesAndRevokesTheSinks) {
  fullHub();
  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  ASSERT_TRUE(pumpUntil([&] { return clock_->waiting() >= 2; }));
  n = nullptr;
  EXPECT_EQ(clock_->waiting(), 0);
  rt::DoEvents();
  EXPECT_EQ(sink->refCount(), 1);  // the notifier, its connection and the interface table let go
}

TEST_F(NotifierEventsTest, SinksAfterAnEmptyEntryGetEventsAndLateSinksWaitForTheNextStart) {
  hub_.activeDocs({});
  auto a = rt::make<RecordingSink>(), b = rt::make<RecordingSink>(), c = rt::make<RecordingSink>();
  auto n = newNotifier(a);
  auto source = rt::queryInterface<ICaptureNotifierEventSource>(n);
  const uint32_t cookieB = source->Advise(b);
  source->Advise(c);
  source->Unadvise(cookieB);
  ASSERT_EQ(initialize(*n, hub_.path()), NE_SUCCESS);
  auto late = rt::make<RecordingSink>();
  source->Advise(late);  // takes b's empty entry, after the registration

  endTheWait(2);
  ASSERT_TRUE(pumpUntil([&] { return !a->seen.empty() && !c->seen.empty(); }));
  EXPECT_EQ(a->seen, Seen{"active"});
  EXPECT_EQ(c->seen, Seen{"active"});
  EXPECT_TRUE(b->seen.empty());
  EXPECT_TRUE(late->seen.empty());
  uninitialize(*n);
}

TEST_F(NotifierEventsTest, EachNotifierKeepsItsOwnWatches) {
  HubFixture other;
  fullHub();
  other.workflow({.name = "OTHER", .pipeStatus = 4});
  auto sinkA = rt::make<RecordingSink>(), sinkB = rt::make<RecordingSink>();
  auto a = newNotifier(sinkA), b = newNotifier(sinkB);
  ASSERT_EQ(initialize(*a, hub_.path()), NE_SUCCESS);
  ASSERT_EQ(initialize(*b, other.path()), NE_SUCCESS);
  endTheWait(4);
  ASSERT_TRUE(pumpUntil([&] { return sinkA->seen.size() >= kFullHubFirstScan.size() && !sinkB->seen.empty(); }));
  EXPECT_EQ(sorted(sinkA->seen), sorted(kFullHubFirstScan));
  EXPECT_EQ(sinkB->seen, Seen{"OTHER=4"});

  // Stopping one leaves the other's watches running with their own stamps.
  uninitialize(*a);
  sinkB->seen.clear();
  const std::string state = other.at("WORKFLOWS/OTHER_STATE.DBF");
  sys::setLastWriteTime(state, sys::lastWriteTime(state) + 1s);
  ASSERT_TRUE(pumpUntil([&] { return !sinkB->seen.empty(); }));
  EXPECT_EQ(sinkB->seen, Seen{"OTHER=4"});
  uninitialize(*b);
}

// Another process changes the hub, as the conversion server does: the client's
// thread receives the event within a second, on the real clock.
TEST(NotifierEventsFromAnotherProcessTest, ClientThreadReceivesTheChangeWithinASecond) {
  HubFixture hub;
  hub.activeDocs({});
  const std::string activeDoc = hub.at("SYSTEMLOG/ActiveDoc.DBF");

  // Fork while this process has no other thread; the writer waits for a go.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c;
    int status = ::read(go[0], &c, 1) == 1 ? 0 : 2;
    try {
      auto table = xb::Table::open(activeDoc);
      table->append();
      table->setText("DOCNAME", "OC42");
      table->setNumber("SUBMITTED", 45000.5);
      table->setNumber("STATUS", 255);
      table->flush();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  ::close(go[0]);

  auto sink = rt::make<RecordingSink>();
  auto n = newNotifier(sink);
  ASSERT_EQ(initialize(*n, hub.path()), NE_SUCCESS);

  // Once the first scan has reported the table, the watch is in place. Touch the
  // table until then, since a change before the watch began is not noticed.
  const auto primeBound = std::chrono::steady_clock::now() + 30s;
  while (sink->seen.empty() && std::chrono::steady_clock::now() < primeBound) {
    sys::setLastWriteTime(activeDoc, std::chrono::system_clock::now());
    pumpUntil([&] { return !sink->seen.empty(); }, 50ms);
  }
  ASSERT_FALSE(sink->seen.empty());
  pumpUntil(nullptr, 200ms);  // a scan of the last touch may still come
  sink->seen.clear();

  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  int childStatus = 0;
  ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
  ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);

  ASSERT_TRUE(pumpUntil([&] { return !sink->seen.empty(); }, 1s));
  EXPECT_EQ(sink->seen.front(), "active");
  for (auto id : sink->threads) EXPECT_EQ(id, std::this_thread::get_id());
  int32_t status = 0;
  n->NotifierUninitialize(status);
}

}  // namespace
}  // namespace notifier
