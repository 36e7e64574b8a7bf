// The workflow watch under load, as a hub's clients make it: 4 writer processes
// (forked, each owning a quarter of 100 workflows) rewrite state tables as the
// hub server does (its lock file, the table, the flush), at a paced rate, while a
// client's thread takes the notifier's WorkflowStatusChanged events. Measured per
// rate, for 60 s so that the tail shows: per change, the latency from the end of
// its write to the first event on the client's thread that carries its status or
// a later one of its workflow (p50, p99, max); events delivered beside changes
// made, changes lost (followed by no such event), and whether each workflow's
// last status arrived. Beside it, in the same run, the floor: a bare directory
// notification (inotify) reaching a thread that waits for it, at the same rate.
//
//   notifier_load_bench                      the three rates (76, 500, 1500 a second)
//   notifier_load_bench <changes/s> <seconds>  one rate, for profiling
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Notifier/CaptureNotifier.h"
#include "Notifier/NotifierTypes.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kWriters = 4;
constexpr int kWorkflows = 100;
constexpr int kSeconds = 60;
constexpr int kFloorSeconds = 10;
// How long the client waits, after the writers ended, for every last status: a
// notification the watch missed is caught by its next timed turn (10 s).
constexpr auto kSettleBound = std::chrono::seconds(15);

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count(); }

std::string workflowName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "WF%02d", i);
  return name;
}

// The PipeStatus of a workflow's k-th write: 1 to 4 in turn, never the status
// before it (the hub starts every workflow at 2).
int32_t pipeStatusOfWrite(int k) { return 1 + (k + 2) % 4; }

// What the writers publish, in memory shared with the client: per workflow, how
// many writes began and ended, and when each began and ended (steady clock,
// shared by processes); a write's status follows from its number.
struct WriteEntry {
  int64_t beganNs;
  int64_t doneNs;
};
struct WorkflowWrites {
  std::atomic<int32_t> begun;
  std::atomic<int32_t> done;
  std::atomic<int32_t> failed;
};
class SharedWrites {
 public:
  // Room for `perWorkflow` writes of each workflow.
  explicit SharedWrites(int perWorkflow)
      : perWorkflow_(perWorkflow),
        bytes_(sizeof(WorkflowWrites) * kWorkflows + sizeof(WriteEntry) * kWorkflows * static_cast<size_t>(perWorkflow)) {
    void* shared = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
      std::perror("notifier_load_bench: shared memory");
      std::exit(1);
    }
    workflows_ = new (shared) WorkflowWrites[kWorkflows]();
    entries_ = reinterpret_cast<WriteEntry*>(static_cast<char*>(shared) + sizeof(WorkflowWrites) * kWorkflows);
  }
  ~SharedWrites() { ::munmap(workflows_, bytes_); }
  SharedWrites(const SharedWrites&) = delete;
  SharedWrites& operator=(const SharedWrites&) = delete;

  int perWorkflow() const { return perWorkflow_; }
  WorkflowWrites& operator[](int wf) const { return workflows_[wf]; }
  WriteEntry& entry(int wf, int k) const { return entries_[static_cast<size_t>(wf) * static_cast<size_t>(perWorkflow_) + static_cast<size_t>(k)]; }

 private:
  int perWorkflow_;
  size_t bytes_;
  WorkflowWrites* workflows_;
  WriteEntry* entries_;
};

struct LoadResult {
  std::vector<double> latencyMs;
  int changes = 0;
  int events = 0;
  int lost = 0;
  int lastDelivered = 0;
  int unmatched = 0;
  int failedWrites = 0;
};

// A writer: its workflows in turn, one write every `intervalNs` from the go.
[[noreturn]] void writeInChild(const std::string& hub, int writer, int64_t intervalNs, int64_t durationNs,
                               const SharedWrites& writes, int goFd) {
  char c;
  if (::read(goFd, &c, 1) != 1) ::_exit(2);
  const folvex::hub::HubPaths paths(hub);
  const int64_t start = nowNs();
  for (int64_t n = 0;; ++n) {
    const int64_t slot = start + n * intervalNs;
    if (slot - start >= durationNs) break;
    const timespec at{static_cast<time_t>(slot / 1000000000), static_cast<long>(slot % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    const int wf = writer + kWriters * static_cast<int>(n % (kWorkflows / kWriters));
    WorkflowWrites& w = writes[wf];
    const int k = w.begun.load();
    if (k >= writes.perWorkflow()) break;
    writes.entry(wf, k).beganNs = nowNs();
    w.begun.store(k + 1, std::memory_order_release);
    try {
      folvex::hub::setPipeStatus(paths, workflowName(wf), pipeStatusOfWrite(k));
    } catch (...) {
      w.failed.fetch_add(1);
    }
    writes.entry(wf, k).doneNs = nowNs();
    w.done.store(k + 1, std::memory_order_release);
  }
  ::_exit(0);
}

// The client's sink: matches each event to the latest write of its workflow
// that carries its status, on the client's thread. The first event that carries
// a write or a later one of its workflow delivers that write: its latency runs
// from the end of the write (from its start when it has not ended yet).
class LoadSink : public notifier::_ICaptureNotifierEvents {
 public:
  explicit LoadSink(const SharedWrites& writes) : writes_(writes), latest_(kWorkflows, -2), initial_(0) {}

  void WorkflowStatusChanged(const std::string& workflow, int32_t status) override {
    const int64_t at = nowNs();
    const int wf = std::atoi(workflow.c_str() + 2);
    if (workflow.size() != 4 || wf < 0 || wf >= kWorkflows) return;
    if (!measuring) {
      if (latest_[wf] == -2) ++initial_;
      latest_[wf] = -1;
      return;
    }
    ++events;
    const WorkflowWrites& w = writes_[wf];
    const int begun = w.begun.load(std::memory_order_acquire);
    const int done = w.done.load(std::memory_order_acquire);
    int match = -2;
    for (int k = begun - 1; k >= 0 && k >= begun - 8; --k) {
      if (notifier::workflowStatusOf(pipeStatusOfWrite(k)) == status) {
        match = k;
        break;
      }
    }
    if (match < 0) {
      ++unmatched;
      return;
    }
    for (int k = latest_[wf] + 1; k <= match; ++k) {
      const WriteEntry& e = writes_.entry(wf, k);
      latencyMs.push_back(static_cast<double>(at - (k < done ? e.doneNs : e.beganNs)) / 1e6);
    }
    latest_[wf] = std::max(latest_[wf], match);
  }

  int initialSeen() const { return initial_; }
  int latestOf(int wf) const { return latest_[static_cast<size_t>(wf)]; }

  bool measuring = false;
  int events = 0;
  int unmatched = 0;
  std::vector<double> latencyMs;  // one a change delivered

 private:
  const SharedWrites& writes_;
  std::vector<int> latest_;  // the latest write an event carried (-1: the hub's first status)
  int initial_;
};

bool pumpUntil(const std::function<bool()>& done, Steady::duration bound) {
  return rt::waitPumping(done, Steady::now() + bound);
}

LoadResult runLoad(int changesPerSecond, int seconds) {
  const std::string hub = sys::createWorkingFolder("notifier-load");
  const folvex::hub::HubPaths paths(hub);
  folvex::hub::createHubTree(paths);
  for (int i = 0; i < kWorkflows; ++i) {
    const std::string wf = workflowName(i);
    folvex::hub::createWorkflow(paths, {wf, sys::joinPath(hub, "IN_" + wf), sys::joinPath(hub, "OUT_" + wf)}, "bench");
  }

  // Each workflow's share of the changes, with room to spare for writers that run late.
  const SharedWrites writes(static_cast<int>(int64_t{changesPerSecond} * seconds / kWorkflows) + 16);

  // The writers are forked while this process has no thread of its own yet.
  int go[2];
  if (::pipe(go) != 0) std::exit(1);
  const int64_t intervalNs = 1000000000LL * kWriters / changesPerSecond;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      writeInChild(hub, w, intervalNs, seconds * 1000000000LL, writes, go[0]);
    }
    children.push_back(pid);
  }
  ::close(go[0]);

  LoadResult result;
  {
    auto sink = rt::make<LoadSink>(writes);
    auto n = rt::CreateObjectAs<notifier::ICaptureNotifier>(notifier::kProgIdCaptureNotifier);
    rt::queryInterface<notifier::ICaptureNotifierEventSource>(n)->Advise(sink);
    int32_t status = 0;
    n->NotifierInitialize(hub, status);
    if (status != notifier::NE_SUCCESS) {
      std::fprintf(stderr, "notifier_load_bench: the notifier refused the hub %s\n", hub.c_str());
      std::exit(1);
    }
    // The first scan reports every workflow; a change wakes the watch for it.
    const std::string first = paths.stateTable(workflowName(0));
    const auto primeBound = Steady::now() + std::chrono::seconds(30);
    while (sink->initialSeen() < kWorkflows && Steady::now() < primeBound) {
      sys::setLastWriteTime(first, std::chrono::system_clock::now());
      pumpUntil([&] { return sink->initialSeen() >= kWorkflows; }, std::chrono::milliseconds(50));
    }
    pumpUntil(nullptr, std::chrono::milliseconds(200));  // a scan of the last touch may still come
    sink->measuring = true;

    for (int w = 0; w < kWriters; ++w)
      if (::write(go[1], "gggg", 1) != 1) std::exit(1);
    ::close(go[1]);
    // A writer's end wakes no pumping wait: look again every few milliseconds.
    size_t ended = 0;
    const auto writersBound = Steady::now() + std::chrono::seconds(seconds + 30);
    while (ended < children.size() && Steady::now() < writersBound) {
      if (::waitpid(children[ended], nullptr, WNOHANG) == children[ended])
        ++ended;
      else
        pumpUntil(nullptr, std::chrono::milliseconds(5));
    }
    for (; ended < children.size(); ++ended) ::waitpid(children[ended], nullptr, 0);

    auto allLast = [&] {
      for (int wf = 0; wf < kWorkflows; ++wf)
        if (sink->latestOf(wf) != writes[wf].done.load() - 1) return false;
      return true;
    };
    pumpUntil(allLast, kSettleBound);
    int32_t ignored = 0;
    n->NotifierUninitialize(ignored);

    for (int wf = 0; wf < kWorkflows; ++wf) {
      const int made = writes[wf].done.load();
      result.changes += made;
      result.failedWrites += writes[wf].failed.load();
      result.lost += made - 1 - std::max(sink->latestOf(wf), -1);
      if (sink->latestOf(wf) == made - 1) ++result.lastDelivered;
    }
    result.events = sink->events;
    result.unmatched = sink->unmatched;
    result.latencyMs = std::move(sink->latencyMs);
  }
  std::filesystem::remove_all(hub);
  return result;
}

// The floor: one file in a watched folder written at the same pace; a thread
// blocked on the folder's inotify descriptor notes when each write reaches it.
std::vector<double> runFloor(int changesPerSecond, int seconds) {
  const std::string folder = sys::createWorkingFolder("notifier-floor");
  const std::string file = sys::joinPath(folder, "WF00_STATE.DBF");
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  const int in = inotify_init1(IN_CLOEXEC);
  if (fd < 0 || in < 0 || inotify_add_watch(in, folder.c_str(), IN_MODIFY) < 0) {
    std::perror("notifier_load_bench: floor");
    std::exit(1);
  }
  std::atomic<int64_t> wroteNs{0};
  std::atomic<int> seen{0};
  std::vector<double> latency;
  std::thread waiter([&] {
    char buf[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    for (;;) {
      if (::read(in, buf, sizeof buf) <= 0) return;
      const int64_t at = nowNs();
      const int64_t from = wroteNs.load();
      if (from < 0) return;
      latency.push_back(static_cast<double>(at - from) / 1e6);
      seen.fetch_add(1);
      seen.notify_all();
    }
  });
  const int64_t intervalNs = 1000000000LL / changesPerSecond;
  const int count = changesPerSecond * seconds;
  const int64_t start = nowNs();
  for (int i = 0; i < count; ++i) {
    const int64_t slot = start + i * intervalNs;
    const timespec at{static_cast<time_t>(slot / 1000000000), static_cast<long>(slot % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    wroteNs = nowNs();
    if (::pwrite(fd, "x", 1, 0) != 1) break;
    // One write, one wake: the next write waits for this one to arrive.
    for (int s = seen.load(); s <= i; s = seen.load()) seen.wait(s);
  }
  wroteNs = -1;
  if (::pwrite(fd, "x", 1, 0) != 1) std::perror("notifier_load_bench: floor");
  waiter.join();
  ::close(fd);
  ::close(in);
  std::filesystem::remove_all(folder);
  return latency;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[at];
}

std::string loadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

std::string latencies(const std::vector<double>& ms) {
  char text[128];
  std::snprintf(text, sizeof text, "p50 %.2f ms, p99 %.2f ms, max %.2f ms", percentile(ms, 0.50), percentile(ms, 0.99),
                ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
  return text;
}

void measure(int changesPerSecond, int seconds) {
  const LoadResult r = runLoad(changesPerSecond, seconds);
  std::printf(
      "notifier load (%d writer processes, %d workflows, %d changes/s for %d s): latency per change, from its write "
      "to the first event carrying its status or a later one, %s; %d events "
      "delivered for %d changes, %d lost, last status of %d/%d workflows delivered",
      kWriters, kWorkflows, changesPerSecond, seconds, latencies(r.latencyMs).c_str(), r.events, r.changes, r.lost,
      r.lastDelivered, kWorkflows);
  if (r.unmatched) std::printf(", %d events carrying no status written", r.unmatched);
  if (r.failedWrites) std::printf(", %d writes failed", r.failedWrites);
  std::printf("; load average %s\n", loadAverage().c_str());
  std::fflush(stdout);

  const std::vector<double> floor = runFloor(changesPerSecond, std::min(seconds, kFloorSeconds));
  std::printf(
      "notifier load floor (bare directory notification: inotify event to a waiting thread, %zu writes at %d/s): "
      "latency %s; load average %s\n",
      floor.size(), changesPerSecond, latencies(floor).c_str(), loadAverage().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    measure(std::atoi(argv[1]), std::atoi(argv[2]));
    return 0;
  }
  measure(76, kSeconds);
  measure(500, kSeconds);
  measure(1500, kSeconds);
  return 0;
}
