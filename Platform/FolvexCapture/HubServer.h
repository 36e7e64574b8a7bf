// The workgroup hub's conversion server: keeps the hub's tables and converts the
// jobs dropped into the watched folders of its active workflows.
//
// For each complete drop (HubDrop.h) a pass takes the job into the document's
// folder WORKFLOWS/<wf>/DOCS/<document>, enters it in the workflow's queue and
// DocInfo.DBF and in ActiveDoc.DBF (pending, then active), converts the page
// copies into one PDF "<document>.pdf" in the workflow's output folder, and ends
// it in FinishedDoc.DBF: finished, or finished with errors with the DocEvent.DBF
// rows of its errors (a missing ticket, a missing page, an image that cannot be
// read, a PDF that cannot be written), in which case no PDF is written. An
// unexpected failure of the server itself leaves the document hung in
// ActiveDoc.DBF with an error row. The drop's files are removed in every case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/FolvexCapture/HubDrop.h"
#include "Platform/FolvexCapture/HubLog.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubSetup.h"

namespace folvex::hub {

struct ServerOptions {
  std::string station;  // empty: this computer's name; names the station's table and mark
  std::string creator = "qorhubserver";
};

class HubServer {
 public:
  // Creates what is missing of the hub's tree and tables and the station's table,
  // marks the station active (CONFIGS/<station>.ID), and marks documents that a
  // server of this machine left pending or active as hung.
  explicit HubServer(std::string hub, ServerOptions options = {});
  ~HubServer();  // removes the station's mark; never throws
  HubServer(const HubServer&) = delete;
  HubServer& operator=(const HubServer&) = delete;

  const HubPaths& paths() const { return paths_; }

  // One pass over every active workflow's watched folder. Returns the number of
  // documents ended (finished, with errors, or hung).
  int runOnce();
  // Passes until stop() holds: after each pass it waits, on the clock, for a
  // change in a watched folder or at most pollMs, checking stop() every slice.
  void run(const std::function<bool()>& stop, int64_t pollMs = 2000);

 private:
  // Converts one drop; false when the job could not be taken (it stays for the next pass).
  bool process(const Workflow& workflow, const Drop& drop);

  HubPaths paths_;
  ServerOptions options_;
  std::string machine_;
  SystemLog log_;
};

}  // namespace folvex::hub
