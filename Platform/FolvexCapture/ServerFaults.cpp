/*
 * Keeps process-wide switches that make the server appear to fail or be absent, and a journal of
 * its calls. Faults and journal share one mutex; the installed flag is atomic and needs no lock.
 */
#include "Platform/FolvexCapture/ServerFaults.h"

#include <atomic>
#include <map>
#include <mutex>

#include "Platform/Runtime/Dispatch.h"

namespace folvex {
namespace {

struct Fault {
  int32_t code = 0;
  int32_t skip = 0;
};

struct State {
  std::mutex lock;
  std::map<std::string, Fault> faults;  // by member key
  bool journalOn = false;
  std::vector<std::string> journal;
};

State& state() {
  static State s;
  return s;
}

std::atomic<bool> installed{true};

}  // namespace

void injectServerFault(const std::string& member, int32_t code, int32_t skipCalls) {
  std::lock_guard<std::mutex> g(state().lock);
  // Replaces an earlier fault of the same member, along with what was left of its skip count.
  state().faults[rt::memberKey(member)] = Fault{code, skipCalls};
}

void clearServerFaults() {
  std::lock_guard<std::mutex> g(state().lock);
  state().faults.clear();
}

void setServerInstalled(bool value) { installed = value; }
bool serverInstalled() { return installed; }

void startServerJournal() {
  std::lock_guard<std::mutex> g(state().lock);
  state().journalOn = true;
  state().journal.clear();
}

void stopServerJournal() {
  std::lock_guard<std::mutex> g(state().lock);
  state().journalOn = false;
  // Entries are dropped here too, so the journal has to be fetched before stopping.
  state().journal.clear();
}

std::vector<std::string> serverJournal() {
  std::lock_guard<std::mutex> g(state().lock);
  return state().journal;
}

int32_t takeServerFault(const std::string& member) {
  std::lock_guard<std::mutex> g(state().lock);
  auto it = state().faults.find(rt::memberKey(member));
  if (it == state().faults.end()) return 0;
  if (it->second.skip > 0) {
    --it->second.skip;
    return 0;
  }
  // The fault stays in place: with a skip of 2, two calls get 0 and the third and later ones get
  // the code, until it is cleared or replaced.
  return it->second.code;
}

void journalServerCall(const std::string& entry) {
  std::lock_guard<std::mutex> g(state().lock);
  if (state().journalOn) state().journal.push_back(entry);
}

}  // namespace folvex
