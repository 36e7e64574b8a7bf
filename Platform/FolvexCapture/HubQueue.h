// A workflow's own tables while it holds a document: a row in its queue and one
// in DocInfo.DBF, written while the workflow's Submission lock file is held, and
// blanked again when the document has ended.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Platform/FolvexCapture/HubPaths.h"

namespace folvex::hub {

struct QueueEntry {
  std::string workflow;
  std::string document;
  std::string ticketName;  // the job ticket's file name
  std::string orgPath;     // the watched folder the job came from
  std::string rootPath;    // the document's folder below the workflow
  std::string computer;
  std::string station;
};

// How long a writer that ends a document waits for another one to let the
// Submission lock go (a server taking a job holds it for a moment).
inline constexpr int64_t kSubmissionWaitMs = 5000;

// Adds the document's queue and DocInfo.DBF rows. The caller holds the
// workflow's Submission lock (a HeldLockFile of submissionLock).
void enqueueDocument(const HubPaths& hub, const QueueEntry& entry);
// Blanks every queue and DocInfo.DBF row of the document, under the Submission lock.
void dequeueDocument(const HubPaths& hub, const std::string& workflow, const std::string& document);
// True when the workflow's queue holds a row of the document (in progress, or
// hung until a client deletes it).
bool queueHolds(const HubPaths& hub, const std::string& workflow, const std::string& document);
// The documents of the workflow's queue that the station took on.
std::set<std::string> documentsOfStation(const HubPaths& hub, const std::string& workflow, const std::string& station);

}  // namespace folvex::hub
