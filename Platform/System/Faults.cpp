/*
 * Keeps a process-wide set of simulated disk failures, each a fault paired with a normalized path,
 * and turns a matching query into the runtime error. Adding, removing and querying normalize paths
 * alike and share one mutex. Separately, an atomic countdown can end the process at a chosen
 * check.
 */
#include "Platform/System/Faults.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

#include "Platform/Runtime/Error.h"
#include "Platform/System/Path.h"

namespace sys {

namespace {
std::mutex faultMutex;
// One entry per pair: a single removal ends a fault however often it was added.
std::set<std::pair<Fault, std::string>> faults;
std::atomic<int> checksBeforeExit{-1};

bool isAtOrBelow(const std::string& path, const std::string& top) {
  if (path == top) return true;
  // The general test below would look for a second slash after "/" and miss "/a".
  if (top == "/") return isAbsolute(path);
  // The slash keeps "/a/bc" from counting as below "/a/b".
  return path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/';
}
}  // namespace

void addFault(Fault fault, const std::string& path) {
  std::lock_guard lock(faultMutex);
  faults.emplace(fault, lexicallyNormal(path));
}

void removeFault(Fault fault, const std::string& path) {
  std::lock_guard lock(faultMutex);
  faults.erase({fault, lexicallyNormal(path)});
}

void clearFaults() {
  std::lock_guard lock(faultMutex);
  faults.clear();
}

bool faultActive(Fault fault, const std::string& path) {
  std::lock_guard lock(faultMutex);
  if (faults.empty()) return false;
  std::string normal = lexicallyNormal(path);
  for (const auto& [f, top] : faults)
    if (f == fault && isAtOrBelow(normal, top)) return true;
  return false;
}

void exitAtFaultCheck(int checks) { checksBeforeExit = checks; }

void checkFault(Fault fault, const std::string& path) {
  // Counts down even when no fault is set: from 2, two checks pass and the third exits.
  if (fault == Fault::ReadOnlyFolder && checksBeforeExit.load(std::memory_order_relaxed) >= 0 &&
      checksBeforeExit.fetch_sub(1) == 0) {
    ::_exit(0);
  }
  if (!faultActive(fault, path)) return;
  switch (fault) {
    case Fault::DiskFull:
    case Fault::DelayedWriteFails:
      rt::raise(rt::err::DiskFull);
    case Fault::RefuseRead:
      rt::raise(rt::err::PermissionDenied);
    default:
      rt::raise(rt::err::PathFileAccess);
  }
}

ScopedFault::ScopedFault(Fault fault, std::string path) : fault_(fault), path_(std::move(path)) {
  addFault(fault_, path_);
}

ScopedFault::~ScopedFault() { removeFault(fault_, path_); }

}  // namespace sys
