/*
 * Routes each help request to the one service in force, which either starts a viewer process or
 * records the request. help picks the installed service, or a DesktopHelp built on first use,
 * under a lock that setHelp shares. That lock covers the choice only, not the later use of the
 * returned reference.
 */
#include "Platform/System/HelpService.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

extern char** environ;

namespace sys {
namespace {
std::mutex g_serviceLock;
HelpService* g_service = nullptr;

HelpService& defaultHelp() {
  static DesktopHelp desktop;
  return desktop;
}
}  // namespace

HelpService& help() {
  std::lock_guard<std::mutex> hold(g_serviceLock);
  return g_service ? *g_service : defaultHelp();
}

// Passing null brings the desktop default back.
void setHelp(HelpService* service) {
  std::lock_guard<std::mutex> hold(g_serviceLock);
  g_service = service;
}

DesktopHelp::DesktopHelp(std::vector<std::string> viewer) : viewer_(std::move(viewer)) {}

bool DesktopHelp::show(const HelpRequest& request) {
  if (viewer_.empty()) return false;
  std::string file = isAbsolute(request.file) ? request.file : joinPath(currentFolder(), request.file);
  std::vector<std::string> args = viewer_;
  args.push_back(resolvePath(file));
  // These pointers refer to the strings in args, which must stay unchanged until the spawn has
  // returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // The result is an error number rather than -1, so anything but 0 means no viewer was started.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The viewer outlives the call; a thread of its own collects its exit status
  // so that no finished viewer lingers as a zombie.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the viewer ends, so only EINTR repeats it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool RecordingHelp::show(const HelpRequest& request) {
  std::lock_guard<std::mutex> hold(lock_);
  requests_.push_back(request);
  return available_;
}

void RecordingHelp::setAvailable(bool available) {
  std::lock_guard<std::mutex> hold(lock_);
  available_ = available;
}

std::vector<HelpRequest> RecordingHelp::requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

}  // namespace sys
