// The workflow watch while writer processes change many workflows as fast as
// they can, as a hub's clients do: however the turns coalesce the changes, each
// workflow's events carry its statuses in the order they were written, and its
// last status arrives. Only notifications drive the watch here (its clock never
// reaches the end of a wait), bounded by a real-time limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "Notifier/CaptureNotifier.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/Clock.h"

namespace notifier {
namespace {

using namespace std::chrono_literals;

constexpr int kWriters = 4;
constexpr int kWorkflowsPerWriter = 5;
constexpr int kWritesPerWorkflow = 40;

std::string workflowName(int writer, int j) { return "W" + std::to_string(writer) + std::to_string(j); }

// The PipeStatus of a workflow's k-th write: never the one before it (the hub
// starts at 2), and the event's Status for it: 1 2 3 4 give 2 1 3 4.
int32_t pipeStatusOfWrite(int k) { return 1 + (k + 2) % 4; }
int32_t statusOfWrite(int k) {
  static const int32_t kStatusOfPipe[] = {0, 2, 1, 3, 4};
  return kStatusOfPipe[pipeStatusOfWrite(k)];
}

// A writer: every write in turn to each of its workflows, as the server writes a
// state (under its lock file), starting at the go.
[[noreturn]] void writeInChild(const std::string& hub, int writer, int goFd) {
  char c;
  int status = ::read(goFd, &c, 1) == 1 ? 0 : 2;
  try {
    const folvex::hub::HubPaths paths(hub);
    for (int k = 0; k < kWritesPerWorkflow && status == 0; ++k)
      for (int j = 0; j < kWorkflowsPerWriter; ++j)
        folvex::hub::setPipeStatus(paths, workflowName(writer, j), pipeStatusOfWrite(k));
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

class StatusSink : public _ICaptureNotifierEvents {
 public:
  void WorkflowStatusChanged(const std::string& wf, int32_t status) override { seen[wf].push_back(status); }
  std::map<std::string, std::vector<int32_t>> seen;
};

// What a workflow's events may be: its written statuses in order, some left out
// (coalesced), any repeated (read again), ending with the last one.
::testing::AssertionResult carriesEveryChangeInOrder(const std::vector<int32_t>& seen) {
  if (seen.empty()) return ::testing::AssertionFailure() << "no event";
  int at = 0;
  for (int32_t status : seen) {
    while (at < kWritesPerWorkflow && statusOfWrite(at) != status) ++at;
    if (at == kWritesPerWorkflow) return ::testing::AssertionFailure() << "status " << status << " out of order";
  }
  // The statuses repeat every four writes: the last event may stand for the last write.
  if (seen.back() != statusOfWrite(kWritesPerWorkflow - 1))
    return ::testing::AssertionFailure() << "the last event carries " << seen.back() << ", not the last status";
  return ::testing::AssertionSuccess();
}

TEST(WatchLoadTest, WriterProcessesLoseNoChangeAndEachWorkflowEndsWithItsLastStatus) {
  auto clock = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped(clock);
  test::HubFixture hub;
  for (int w = 0; w < kWriters; ++w)
    for (int j = 0; j < kWorkflowsPerWriter; ++j) hub.workflow({.name = workflowName(w, j), .pipeStatus = 2});

  // Forked while this process has no other thread; the writers wait for a go.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      writeInChild(hub.path(), w, go[0]);
    }
    writers.push_back(pid);
  }
  ::close(go[0]);

  auto sink = rt::make<StatusSink>();
  auto n = rt::CreateObjectAs<ICaptureNotifier>(kProgIdCaptureNotifier);
  rt::queryInterface<ICaptureNotifierEventSource>(n)->Advise(sink);
  int32_t status = 0;
  n->NotifierInitialize(hub.path(), status);
  ASSERT_EQ(status, NE_SUCCESS);
  // The first scan (the end of the watches' first wait) reports every workflow.
  const auto bound = [](auto limit) { return std::chrono::steady_clock::now() + limit; };
  ASSERT_TRUE(rt::waitPumping([&] { return clock->waiting() >= 2; }, bound(20s)));
  clock->advance(10000);
  constexpr size_t kWorkflows = kWriters * kWorkflowsPerWriter;
  ASSERT_TRUE(rt::waitPumping([&] { return sink->seen.size() == kWorkflows; }, bound(20s)));
  for (const auto& [wf, seen] : sink->seen) EXPECT_EQ(seen, std::vector<int32_t>{1}) << wf;
  sink->seen.clear();

  ASSERT_EQ(::write(go[1], "gggg", kWriters), kWriters);
  ::close(go[1]);
  // Each workflow's last event must carry its last write; until then, every
  // event wakes this wait to look again.
  const int32_t last = statusOfWrite(kWritesPerWorkflow - 1);
  rt::waitPumping(
      [&] {
        if (sink->seen.size() != kWorkflows) return false;
        for (const auto& [wf, seen] : sink->seen)
          if (seen.back() != last) return false;
        return true;
      },
      bound(30s));
  for (pid_t pid : writers) {
    int childStatus = 0;
    ASSERT_EQ(::waitpid(pid, &childStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << "a writer failed";
  }
  n->NotifierUninitialize(status);

  ASSERT_EQ(sink->seen.size(), kWorkflows);
  size_t events = 0;
  for (const auto& [wf, seen] : sink->seen) {
    EXPECT_TRUE(carriesEveryChangeInOrder(seen)) << wf;
    events += seen.size();
  }
  RecordProperty("events", static_cast<int>(events));
}

}  // namespace
}  // namespace notifier
