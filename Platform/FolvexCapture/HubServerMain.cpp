// qorhubserver: the workgroup hub's conversion server.
//
//   qorhubserver HUB [--once] [--stop-file FILE] [--poll-ms N] [--station NAME]
//   qorhubserver HUB --create-workflow NAME [--watched DIR] [--output DIR]
//
// Without --once it passes over the watched folders until it gets SIGINT or
// SIGTERM, or until FILE exists. Exit code 0 on success, 2 for bad arguments,
// 1 when the hub cannot be kept.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int usage() {
  std::cerr << "usage: qorhubserver HUB [--once] [--stop-file FILE] [--poll-ms N] [--station NAME]\n"
               "       qorhubserver HUB --create-workflow NAME [--watched DIR] [--output DIR]\n";
  return 2;
}

std::string absolute(const std::string& path) {
  return path.empty() || sys::isAbsolute(path) ? path : sys::joinPath(sys::currentFolder(), path);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0].empty() || args[0][0] == '-') return usage();
  const std::string hub = absolute(args[0]);
  bool once = false;
  std::string stopFile, station, workflow, watched, output;
  int64_t pollMs = 2000;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--once") once = true;
    else if (a == "--stop-file" && hasValue) stopFile = absolute(args[++i]);
    else if (a == "--station" && hasValue) station = args[++i];
    else if (a == "--create-workflow" && hasValue) workflow = args[++i];
    else if (a == "--watched" && hasValue) watched = absolute(args[++i]);
    else if (a == "--output" && hasValue) output = absolute(args[++i]);
    else if (a == "--poll-ms" && hasValue) {
      try {
        pollMs = std::stoll(args[++i]);
      } catch (const std::exception&) {
        return usage();
      }
      if (pollMs <= 0) return usage();
    } else {
      return usage();
    }
  }

  try {
    folvex::hub::HubServer server(hub, {station, "qorhubserver"});
    if (!workflow.empty()) {
      folvex::hub::createWorkflow(server.paths(), {workflow, watched, output}, "qorhubserver");
      return 0;
    }
    if (once) {
      server.runOnce();
      return 0;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run([&] { return g_stop != 0 || (!stopFile.empty() && sys::fileExists(stopFile)); }, pollMs);
    return 0;
  } catch (const rt::Error& e) {
    std::cerr << "qorhubserver: " << e.description() << " (" << e.number() << ")\n";
    return 1;
  }
}
