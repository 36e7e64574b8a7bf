// A workflow's own tables while it holds a document: a row in its queue and one
// in DocInfo.DBF, written while the workflow's Submission lock file is held, and
// blanked again when the document has ended.
#pragma once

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

// Adds the document's queue and DocInfo.DBF rows.
void enqueueDocument(const HubPaths& hub, const QueueEntry& entry);
// Blanks every queue and DocInfo.DBF row of the document.
void dequeueDocument(const HubPaths& hub, const std::string& workflow, const std::string& document);

}  // namespace folvex::hub
