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

// Adds the document's queue and DocInfo.DBF rows, in rows blanked earlier where
// there are (so the tables hold about as many rows as documents in progress, however
// long the server runs), else appended. The caller holds the workflow's Submission
// lock (a HeldLockFile of submissionLock). A failure raises an error whose text
// names the table; rows it may have left are the caller's to clear (recoverQueue).
void enqueueDocument(const HubPaths& hub, const QueueEntry& entry);
// Blanks the queue and DocInfo.DBF rows of the document that `station` wrote, under
// the Submission lock: a later claim of the name by another server keeps its own.
// A failure raises an error whose text names the table; a queue row a reader holds
// locked is refused as a lock (the name would stay held for ever).
void dequeueDocument(const HubPaths& hub, const std::string& workflow, const std::string& document,
                     const std::string& station);
// True when the workflow's queue index holds a row of the document (in progress,
// or hung until a client deletes it). A row that no index holds is never waited
// on. Raises, naming the table, when the queue or its DocTag cannot be read.
bool queueHolds(const HubPaths& hub, const std::string& workflow, const std::string& document);
// After a failure of the workflow's queue: blanks the document's rows (none for an
// empty name) in the queue and DocInfo.DBF as the tables hold them (whether or not
// an index holds them), and rebuilds the queue's index from the table. The caller holds the Submission lock;
// the queue table is locked whole while its index is rebuilt. Returns what was done,
// for the server's output; raises, naming the table, when the index cannot be rebuilt.
std::string recoverQueue(const HubPaths& hub, const std::string& workflow, const std::string& document);
// The documents of the workflow's queue that the station took on.
std::set<std::string> documentsOfStation(const HubPaths& hub, const std::string& workflow, const std::string& station);
// Every document of the workflow's queue table, whether or not an index holds its row.
std::set<std::string> queuedDocuments(const HubPaths& hub, const std::string& workflow);

}  // namespace folvex::hub
