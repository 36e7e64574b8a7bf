// Removing a document from a workflow of a hub: its rows in the workflow's
// tables, its folder with everything in it, and its row in the active log.
#pragma once

#include <cstdint>
#include <string>

namespace notifier {

// Deletes the entries of `folder` that match `mask` ("*.*": all; empty: the
// folder alone is the pattern, which deletes it only when it is a file): files, after clearing read-only, hidden and
// system, and, with `recurse`, subfolders with their contents. A symbolic link is
// deleted as itself and never followed. The process's current folder is never
// changed. True when every file at this level was deleted (a subfolder that
// stays does not make it false).
bool DeleteFolderTree(const std::string& folder, const std::string& mask, bool recurse);

// Deletes the document `docName` from the workflow `workflow` of `hub` and returns
// a CaptureNotifierStatus: NE_SUCCESS when the rows are blanked and the folder is
// gone (a document that never existed included), NE_HUBACCESSERROR when a name
// is not one plain path component (nothing is touched then), when the workflow's
// tables cannot be opened or changed, when a link stands on the way from the hub
// to the document's folder, when the folder stays, or when the document's
// active-log row cannot be blanked. The submissions' lock is waited for (bounded).
int32_t RemoveDocument(const std::string& hub, const std::string& workflow, const std::string& docName);

}  // namespace notifier
