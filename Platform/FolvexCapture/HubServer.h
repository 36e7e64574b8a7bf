// The workgroup hub's conversion server: keeps the hub's tables and converts the
// jobs dropped into the watched folders of its active workflows.
//
// A document goes through these steps (HubOutcome.h says how it ends):
//   taken     the complete drop (HubDrop.h) moves into WORKFLOWS/<wf>/DOCS/<document>;
//             rows in the workflow's queue and DocInfo.DBF, and in ActiveDoc.DBF
//             with the status pending (253);
//   active    the ActiveDoc.DBF row turns active (255);
//   ended     the pages are converted into "<document>.pdf" in the workflow's output
//             folder; the row shows finished (252) or finished with errors (508,
//             with the DocEvent.DBF rows of its errors: a missing ticket, a missing
//             page, an image that cannot be read, a PDF that cannot be written, in
//             which case no PDF is written); or hung, vanished, or a kept status;
//   finished  the document moves to FinishedDoc.DBF, its queue and DocInfo rows are
//             blanked and its folder removed.
// By default a pass takes every step of a document at once, as a real server
// appears to a reader. With `stepwise` each pass moves every document one step, so
// a test sees each state in the logs: run it pass by pass (runOnce, or the program
// with --once --stepwise, since every state lives in the hub's tables), or watching
// (run, or the program without --once), one step per poll interval on the clock.
//
// An unexpected failure of the server itself leaves the document hung in
// ActiveDoc.DBF with an error row. A server killed at any step loses no drop and
// ends none twice: every step leaves what is done findable (the claim under the
// Submission lock, the active row taking the ending before the finished row is
// written, the folder emptied, end marker first, before the active row is blanked
// and the queue row last), and a start takes up what its station left: a claim
// cut short goes back whole to the watched folder, and so does the drop of a
// queued document without an active row (one whose folder holds no drop any more
// is taken off the queue), an ended one is finished. A start of a server that is not stepwise converts this
// station's pending and active documents again, and marks hung only one it found
// in progress at the start before too (a drop that stops its server every time);
// a stepwise server goes on with them.
//
// Threads: one server object is used by one thread at a time. Several servers
// (or server processes) may share a hub, each with its own station name: a
// server steps the ActiveDoc.DBF rows of its machine whose document its station
// took on (the queue row names the station).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/FolvexCapture/HubDrop.h"
#include "Platform/FolvexCapture/HubLog.h"
#include "Platform/FolvexCapture/HubOutcome.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubSetup.h"

namespace folvex::hub {

struct ServerOptions {
  std::string station{};  // empty: this computer's name; names the station's table and mark
  std::string creator = "qorhubserver";
  bool stepwise = false;  // one step per document per pass (see above)
  Outcome outcome{};      // how documents end, unless `outcomes` names them
  std::map<std::string, Outcome> outcomes{};  // by document name ("OC75"), exact case
  // Called before each page of a document is read (tests make a page fail with
  // any exception); none by default.
  std::function<void(const std::string& page)> onPage{};
};

class HubServer {
 public:
  // Creates what is missing of the hub's tree and tables and the station's table,
  // marks the station active (CONFIGS/<station>.ID, held locked while the server
  // lives: a second server of the same station on the hub is refused with 70),
  // removes the temporary files that a write of this station left in the output
  // folders (a server killed while writing a PDF), and takes up what a server of
  // this station left midway (see above).
  explicit HubServer(std::string hub, ServerOptions options = {});
  ~HubServer();  // removes the station's mark; never throws
  HubServer(const HubServer&) = delete;
  HubServer& operator=(const HubServer&) = delete;

  const HubPaths& paths() const { return paths_; }

  // How documents end from the next step on: every document, or the one named.
  void setOutcome(const Outcome& outcome) { options_.outcome = outcome; }
  void setOutcome(const std::string& document, const Outcome& outcome) { options_.outcomes[document] = outcome; }
  void setStepwise(bool stepwise) { options_.stepwise = stepwise; }

  // One pass: first one step of every document this machine holds in progress
  // (pending, active, or ended in the active log), then every complete drop in the
  // watched folders of the active workflows is taken (and, unless stepwise, taken
  // through every step). Returns the number of documents that left the server's
  // hands in this pass (finished, hung, vanished, or left with a kept status).
  //
  // A job is taken under its workflow's Submission lock, and only while its end
  // marker is still in the watched folder: the marker moves into DOCS/<document>
  // first, as the claim, so two servers on one hub never take one job. A job
  // whose name the tables cannot hold, whose marker is not a regular file, or
  // whose document folder (or a folder above it) is a link is refused: an error
  // row (and, when its name fits, a document finished with errors), and its
  // marker removed. A job that cannot be logged goes back to the watched folder.
  // What the machine causes (a full disk, a denied permission, a lock held by
  // another writer) never ends a job: it is said once, the job or document is kept
  // as it stands and tried again after a pause, and converted once the cause has
  // gone; only the job's own content (a damaged image, a name that cannot fit)
  // ends it with errors.
  // Any failure while a document is converted ends that document (with errors,
  // or hung when its tables cannot be kept) and the server goes on; a log that
  // another holds locked beyond the lock bound when the document has ended leaves
  // it ended in the active log, and a later pass finishes it. A damaged queue
  // table or index is named on the output; the server clears the rows a failed
  // write left and rebuilds the queue's index from the table, and never waits on
  // a row that no index holds. The watched
  // folders are listed once per pass; `stop`, when given, is asked before each
  // document and job and between the pages of a document, and ends the pass when
  // it holds: a document stopped between its pages is left for a later pass (its
  // drop goes back to its watched folder whole; stepwise, it stays active).
  // The pages of a job are held against the bounds of one document
  // (Platform/Imaging/ImageBounds.h), counted from their headers before any is
  // decoded: a job beyond them ends with errors naming the bound.
  int runOnce(const std::function<bool()>& stop = {});
  // The number of documents this machine holds in progress, which further passes
  // will move on (none once every document has ended; always none unless stepwise).
  int inProgress() const;
  // Passes until stop() holds: after each pass it waits, on the clock, at most
  // pollMs, and with no document in progress returns earlier when a watched folder
  // changes; stop() is checked every slice.
  void run(const std::function<bool()>& stop, int64_t pollMs = 2000);

 private:
  struct Document;
  // Takes one drop; none when the job could not be taken (it stays for the next pass).
  std::optional<Document> take(const Workflow& workflow, Drop drop);
  // At the start: takes up what a server of this station left when it was killed
  // (see the constructor).
  void recoverInterrupted(const std::vector<Workflow>& workflows);
  // For a document folder that no queue row names, under the workflow's
  // Submission lock: a claim cut short goes back whole to the watched folder,
  // anything else left there is removed. True when it held a claim.
  bool recoverClaim(const std::string& workflow, const std::string& document);
  // Ends a job that cannot be taken as it stands (see runOnce).
  void refuse(const std::string& workflow, const Drop& drop, const std::string& reason);
  // Why the document's folder cannot be used: the text naming a link on its way, or empty.
  std::string linkOnTheWay(const std::string& workflow, const std::string& document) const;
  // Removes the document's folder and its files, unless a folder on its way is a link.
  void removeDocFolder(const std::string& workflow, const std::string& document) const;
  // The ActiveDoc.DBF rows of this machine that this station took on.
  std::vector<SystemLog::Row> ownRows() const;
  // One step of a document; true when it left the server's hands.
  bool step(Document& doc);
  bool end(Document& doc, const Outcome& outcome);
  bool moveToFinishedLog(const Document& doc, const Outcome& outcome);
  // moveToFinishedLog, or, when a log is locked beyond the lock bound, the document
  // stays ended in the active log for a later pass (doc.deferred).
  bool finishOrDefer(Document& doc, const Outcome& outcome);
  // A stop was requested while the document was converted: it is left for a later
  // pass, nothing of it lost (doc.deferred: it has not ended). True.
  bool leaveForLaterPass(Document& doc);
  // The machine keeps the document's output folder from taking its PDF (a full
  // disk, a denied permission): the document stays active, with its drop, and the
  // folder is tried again after a pause that grows with each failure; said once
  // while it lasts. True (doc.deferred).
  bool waitForOutput(Document& doc, const std::string& folder, const std::string& cause);
  // The document was handled without its server stopping (it waits, or a stop was
  // requested): a start that finds it in progress converts it again, not hung.
  void clearRestartMark(const Document& doc) const;
  // Work the machine kept from being done (a job not taken, an output folder that
  // took no PDF), by its key, which is also the key of what was told of it: true
  // while its pause runs. Each failure doubles the pause (1 s up to 60 s); resume
  // forgets it once the work is done.
  bool pausing(const std::string& key);
  void pauseAfterFailure(const std::string& key);
  void resume(const std::string& key) { pauses_.erase(key); }
  // True when the stop request of the pass in hand holds.
  bool stopping() const;
  // Blanks the document's queue rows, or after a failure of the queue clears them
  // and rebuilds its index; one the Submission lock kept out is tried next pass.
  void dequeue(const std::string& workflow, const std::string& document);
  // After a failure of the workflow's queue (`failure` names the table): says so,
  // clears the rows of `document` (none when empty) and rebuilds the queue's index.
  // `lockHeld`: the caller holds the workflow's Submission lock.
  void recover(const std::string& workflow, const std::string& document, const std::string& failure, bool lockHeld);
  // Writes `text` on the output once for `key` while the key stays in sight
  // (a job that waits or that another server holds is told once, not every pass).
  void tell(const std::string& key, const std::string& text);
  const Outcome& outcomeOf(const std::string& document) const;
  bool isInProgress(int32_t status, const Outcome& outcome) const;

  HubPaths paths_;
  ServerOptions options_;
  std::string machine_;
  SystemLog log_;
  std::unique_ptr<sys::LockedFile> stationMark_;
  std::set<std::string> told_;      // keys told in the last pass
  std::set<std::string> toldNow_;   // keys still in sight in this pass
  std::set<std::pair<std::string, std::string>> pendingDequeues_;  // (workflow, document)
  std::map<std::string, sys::FileIdentity> acceptedLinks_;  // output folders that were links at the start
  const std::function<bool()>* stop_ = nullptr;
  struct Retry {
    int64_t atMs;     // on the clock's ticks: not tried before
    int64_t pauseMs;  // the last pause
  };
  std::map<std::string, Retry> pauses_;  // by the key of what waits (see pausing)  // the stop request of runOnce, while it runs
};

}  // namespace folvex::hub
