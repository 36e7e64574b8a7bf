// Test hooks of the conversion server: failures on demand and a journal of the
// calls it receives, so that a client's error paths and call order can be tested.
// Process-wide; a test that links this library reaches the same state as the
// objects the class registry creates from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvex {

// From the (skipCalls + 1)-th call of `member` (any letter case) on, every call
// fails with `code`: a member with a numeric result returns it, any other member
// raises it as an rt::Error with the server's message. A second fault for the
// same member replaces the first.
void injectServerFault(const std::string& member, int32_t code, int32_t skipCalls = 0);
void clearServerFaults();

// While false, creating the server object fails as it does where the server is
// not installed (429).
void setServerInstalled(bool installed);
bool serverInstalled();

// The journal: while on, each call adds one line, the member's name and its
// arguments as text ("ProcessFile(/w/1.tif)", "orientOpts=9").
void startServerJournal();
void stopServerJournal();
std::vector<std::string> serverJournal();

// Used by the server: the injected code for this call of `member`, or 0; and
// the journal entry of the call.
int32_t takeServerFault(const std::string& member);
void journalServerCall(const std::string& entry);

// A fault for the life of a test scope.
class ScopedServerFault {
 public:
  ScopedServerFault(const std::string& member, int32_t code, int32_t skipCalls = 0) {
    injectServerFault(member, code, skipCalls);
  }
  ~ScopedServerFault() { clearServerFaults(); }
  ScopedServerFault(const ScopedServerFault&) = delete;
  ScopedServerFault& operator=(const ScopedServerFault&) = delete;
};

}  // namespace folvex
