#include "Notifier/DocumentDeletion.h"

#include "Notifier/HubTree.h"
#include "Notifier/NewLog.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/WorkflowDatabase.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace notifier {
namespace {

constexpr uint32_t kClearedAttributes = sys::attr::ReadOnly | sys::attr::Hidden | sys::attr::System;

bool isLink(const std::string& path) {
  try {
    return (sys::attributes(path) & sys::attr::Link) != 0;
  } catch (const rt::Error&) {
    return false;  // missing: nothing to follow
  }
}

// Deletes one file; a link is deleted as itself and its target keeps its
// attributes (changing them would reach through the link).
bool deleteOneFile(const std::string& path, uint32_t attributes) {
  try {
    if (!(attributes & sys::attr::Link) && (attributes & kClearedAttributes))
      sys::setAttributes(path, sys::attr::Normal);
    sys::deleteFile(path);
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

// True when none of the folders from the hub down to the document's folder is a
// symbolic link, so that removing the document's folder stays inside the hub.
bool noLinkBelowHub(const std::string& hub, const std::string& workflow) {
  std::string path = hub::workflowsFolder(hub);
  for (const std::string& part : {workflow, std::string("DOCS")}) {
    if (isLink(path)) return false;
    path = sys::joinPath(path, part);
  }
  return !isLink(path);
}

// Removes the document's folder: its contents, then the folder itself. A link in
// its place is removed as itself. True when nothing of it is left.
bool removeDocumentFolder(const std::string& folder) {
  if (isLink(folder)) return deleteOneFile(folder, sys::attr::Link);
  if (!sys::pathExists(folder)) return true;
  if (DeleteFolderTree(folder, "*.*", true)) {
    try {
      sys::removeFolder(folder);
    } catch (const rt::Error&) {
      // Checked below.
    }
  }
  return !sys::pathExists(folder) && !isLink(folder);
}

// Blanks the document's row of the active log, when it has one. A hub without
// an active log has no row of it; a log that cannot be read is a failure.
bool blankActiveLogRow(const std::string& hub, const std::string& workflow, const std::string& docName) {
  RecordBlock<DocRecordData> row;
  const int32_t found = FindActiveDoc(workflow, docName, row, hub);
  if (found == result::NoActiveDocRow) return true;
  if (found == result::LogTableFailed && !sys::pathExists(hub::activeDocPath(hub))) return true;
  if (found != result::Success || !row) return false;
  return BlankActiveDocRows(std::to_string(row[0].RecordNum), workflow, docName, hub) == result::Success;
}

}  // namespace

bool DeleteFolderTree(const std::string& folder, const std::string& mask, bool recurse) {
  std::string listed = folder;
  std::string pattern = mask;
  if (mask.empty()) {
    // The folder alone is the pattern: its own entry in its parent.
    listed = sys::parentFolder(folder);
    pattern = sys::fileNameOf(folder);
  }
  bool allDeleted = true;
  for (const sys::DirEntry& entry : sys::listFolder(listed, pattern)) {
    const std::string path = sys::joinPath(listed, entry.name);
    if (entry.isFolder()) {
      // The folder alone (no mask) names itself: never recurse into it again.
      if (!recurse || mask.empty()) continue;
      DeleteFolderTree(path, mask, recurse);
      try {
        sys::removeFolder(path);
      } catch (const rt::Error&) {
        // A subfolder that stays leaves its parent non-empty; the caller sees that.
      }
    } else if (!deleteOneFile(path, entry.attributes)) {
      allDeleted = false;
    }
  }
  return allDeleted;
}

int32_t RemoveDocument(const std::string& hub, const std::string& workflow, const std::string& docName) {
  // Both names become components of the folder that is removed with everything in it.
  const auto folder = hub::docFolderPath(hub, workflow, docName);
  if (!folder) return NE_HUBACCESSERROR;

  WorkflowDatabase database(workflow, hub);
  if (database.Open() != result::Success || database.RemoveDocumentRows(docName) != result::Success)
    return NE_HUBACCESSERROR;
  database.CloseQueueTable();

  bool removed = false;
  try {
    removed = noLinkBelowHub(hub, workflow) && removeDocumentFolder(*folder);
  } catch (const rt::Error&) {
    removed = false;
  }
  const bool blanked = blankActiveLogRow(hub, workflow, docName);
  return removed && blanked ? NE_SUCCESS : NE_HUBACCESSERROR;
}

}  // namespace notifier
