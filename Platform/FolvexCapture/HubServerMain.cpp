// qorhubserver: the workgroup hub's conversion server.
//
//   qorhubserver HUB [--once] [--stop-file FILE] [--poll-ms N] [--station NAME]
//                    [--stepwise] [--outcome ENDING [--error TEXT]... [--status N]
//                    [--file-under WORKFLOW] [--document NAME]]
//   qorhubserver HUB --create-workflow NAME [--watched DIR] [--output DIR]
//
// Without --once it passes over the watched folders until it gets SIGINT or
// SIGTERM, or until FILE exists; a request during a backlog ends the pass after
// the job in hand. --stepwise moves every document one step per
// pass (HubServer.h). --outcome says how documents end (HubOutcome.h: finished,
// errors, hung, vanishes, stays, finished-status), with the error texts, the raw
// status and the workflow to file them under; with --document only that
// document ends so, the others finish. Exit code 0 on success, 2 for bad
// arguments, 1 when the hub cannot be kept.
#include <climits>
#include <csignal>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/HubLog.h"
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
               "                    [--stepwise] [--outcome finished|errors|hung|vanishes|stays|finished-status\n"
               "                    [--error TEXT]... [--status N] [--file-under WORKFLOW] [--document NAME]]\n"
               "       qorhubserver HUB --create-workflow NAME [--watched DIR] [--output DIR]\n";
  return 2;
}

bool readNumber(const std::string& text, int64_t& value) {
  try {
    size_t used = 0;
    value = std::stoll(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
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
  bool outcomeGiven = false;
  std::string stopFile, station, workflow, watched, output, document;
  int64_t pollMs = 2000;
  folvex::hub::ServerOptions options;
  folvex::hub::Outcome outcome;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    int64_t number = 0;
    if (a == "--once") once = true;
    else if (a == "--stepwise") options.stepwise = true;
    else if (a == "--stop-file" && hasValue) stopFile = absolute(args[++i]);
    else if (a == "--station" && hasValue) station = args[++i];
    else if (a == "--create-workflow" && hasValue) workflow = args[++i];
    else if (a == "--watched" && hasValue) watched = absolute(args[++i]);
    else if (a == "--output" && hasValue) output = absolute(args[++i]);
    else if (a == "--poll-ms" && hasValue) {
      if (!readNumber(args[++i], pollMs) || pollMs <= 0) return usage();
    } else if (a == "--outcome" && hasValue) {
      const std::optional<folvex::hub::Ending> ending = folvex::hub::endingNamed(args[++i]);
      if (!ending) return usage();
      outcome.ending = *ending;
      outcomeGiven = true;
    } else if (a == "--error" && hasValue) {
      outcome.errors.push_back(args[++i]);
    } else if (a == "--status" && hasValue) {
      if (!readNumber(args[++i], number) || number < INT32_MIN || number > INT32_MAX) return usage();
      outcome.status = static_cast<int32_t>(number);
    } else if (a == "--file-under" && hasValue) {
      outcome.workflow = args[++i];
      outcomeGiven = true;
    } else if (a == "--document" && hasValue) {
      document = args[++i];
    } else {
      return usage();
    }
  }
  if (!outcomeGiven && (!outcome.errors.empty() || !document.empty())) return usage();
  options.station = station;
  if (document.empty()) options.outcome = outcome;
  else options.outcomes[document] = outcome;

  try {
    if (!workflow.empty()) {
      // Setting up a workflow takes no station: it may run beside the hub's servers.
      const folvex::hub::HubPaths paths(hub);
      folvex::hub::createHubTree(paths);
      folvex::hub::createWorkflow(paths, {workflow, watched, output}, "qorhubserver");
      return 0;
    }
    folvex::hub::HubServer server(hub, options);
    if (once) {
      server.runOnce();
      return 0;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run([&] { return g_stop != 0 || (!stopFile.empty() && sys::fileExists(stopFile)); }, pollMs);
    return 0;
  } catch (const rt::Error& e) {
    folvex::hub::say("qorhubserver: " + e.description() + " (" + std::to_string(e.number()) + ")");
    return 1;
  } catch (const std::exception& e) {
    folvex::hub::say(std::string("qorhubserver: ") + e.what());
    return 1;
  }
}
