#include "Notifier/WorkflowDatabase.h"

#include "Notifier/HubTree.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/SearchKey.h"
#include "Platform/System/Clock.h"

namespace notifier {

using namespace tables;

WorkflowDatabase::WorkflowDatabase(std::string workflow, std::string hub)
    : workflow_(std::move(workflow)),
      hub_(std::move(hub)),
      statePath_(hub::stateTablePath(hub_, workflow_)),
      stateLockBase_(hub::stateLockBase(hub_, workflow_)),
      queuePath_(hub::queueTablePath(hub_, workflow_)),
      docInfoPath_(hub::docInfoPath(hub_, workflow_)),
      submissionBase_(hub::submissionLockBase(hub_, workflow_)) {}

WorkflowDatabase::~WorkflowDatabase() { CloseQueueTable(); }

// ---- State read ----

int32_t WorkflowDatabase::ReadWorkflowRecord(WorkflowInfo& info) {
  try {
    return readWorkflowRecord(info);
  } catch (const std::exception&) {
    return result::WorkflowTableFailed;
  }
}

int32_t WorkflowDatabase::readWorkflowRecord(WorkflowInfo& info) {
  if (!hubSet() || !statePath_) return result::WorkflowTableFailed;
  EngineContext context;
  // A held lock file means the server is writing the state: refuse at once.
  if (hub::IsLockFilePresent(*stateLockBase_)) return result::WorkflowTableFailed;
  xb::Table* table = context.openWithRetry(*statePath_, kWorkflowOpenAttempts, kWorkflowOpenPauseMs);
  if (!table) return result::WorkflowTableFailed;
  return readStateRow(*table, info);
}

int32_t readStateRow(xb::Table& table, WorkflowInfo& info) {
  const std::vector<int> f = bindFields(table, stateFields());
  if (!table.go(1)) return result::WorkflowTableFailed;

  info.Creator = table.getText(f[S_Creator]);
  info.PipeStatus = wholeNumber(table, f[S_PipeStatus]);
  info.Created = table.getNumber(f[S_Created]);
  info.ChangedBy = table.getNumber(f[S_ChangedBy]);
  info.TState = wholeNumber(table, f[S_TState]);
  info.Spawned = wholeNumber(table, f[S_Spawned]);
  info.Version = wholeNumber(table, f[S_Version]);
  return result::Success;
}

// ---- Queue open ----

int32_t WorkflowDatabase::Open() {
  try {
    const int32_t r = open();
    if (r != result::Success) CloseQueueTable();
    return r;
  } catch (const std::exception&) {
    CloseQueueTable();
    return result::WorkflowTableFailed;
  }
}

int32_t WorkflowDatabase::open() {
  if (!hubSet() || !queuePath_) return result::WorkflowTableFailed;
  CloseQueueTable();
  if (!waitForSubmissions()) return result::WorkflowTableFailed;

  WorkflowInfo info;
  info.Version = kLayoutVersion;
  const int32_t r = readWorkflowRecord(info);
  if (r != result::Success) return r;
  // Tables of another layout are not ours to change.
  if (info.Version != kLayoutVersion) return result::WrongVersion;

  queue_ = context_.openWithRetry(*queuePath_, kWorkflowOpenAttempts, kWorkflowOpenPauseMs);
  if (!queue_) return result::WorkflowTableFailed;
  bindFields(*queue_, queueFields());
  bindTags(*queue_, queueTags());
  return result::Success;
}

bool WorkflowDatabase::waitForSubmissions() {
  // The server holds Submission.LCK while it takes in a document. The wait is
  // bounded so that a lock file left held by a hung writer cannot stop the
  // caller (and everything waiting on it) for ever.
  sys::Clock& clock = sys::clock();
  const int64_t start = clock.tickMs();
  while (hub::IsLockFilePresent(*submissionBase_)) {
    if (abort_) return false;
    if (clock.tickMs() - start >= kSubmissionWaitMs) return false;
    clock.pause(kSubmissionPollMs);
  }
  return true;
}

int32_t WorkflowDatabase::CloseQueueTable() {
  if (queue_) context_.close(queue_);
  queue_ = nullptr;
  return result::Success;
}

// ---- Row removal ----

int32_t WorkflowDatabase::RemoveDocumentRows(const std::string& docName) {
  try {
    if (!docInfoPath_ || !queuePath_) return result::WorkflowTableFailed;
    EngineContext context;
    bool allLocked = true;
    if (blankRows(context, *docInfoPath_, "DocName", docName, allLocked) != result::Success ||
        blankRows(context, *queuePath_, "DocName", docName, allLocked) != result::Success)
      return result::WorkflowTableFailed;
    // A row that could not be locked still holds the document: the removal failed.
    return allLocked ? result::Success : result::WorkflowTableFailed;
  } catch (const std::exception&) {
    return result::WorkflowTableFailed;
  }
}

// Blanks the rows of the document in one table, each under its lock; a row whose
// lock is refused is left and clears `allLocked`. WorkflowTableFailed when the
// table cannot be opened or the key cannot be built.
int32_t WorkflowDatabase::blankRows(EngineContext& context, const std::string& path, const char* field,
                                    const std::string& docName, bool& allLocked) {
  xb::Table* table = context.open(path);
  if (!table) return result::WorkflowTableFailed;
  const std::optional<std::string> key = MakeFieldKey(*table, field, docName);
  if (!key) {
    context.close(table);
    return result::WorkflowTableFailed;
  }
  xb::Query query = keyQuery(*table, field, *key);
  // The table lock keeps writers out while the rows go; when another process holds
  // a row's lock the table lock is refused and each row is locked on its own.
  table->lockAll();
  for (bool on = query.top(); on; on = query.skip()) {
    if (table->lockRecord(table->recNo())) table->blank();
    else allLocked = false;
  }
  table->flush();
  table->unlock();
  context.close(table);
  return result::Success;
}

// ---- Document information ----

int32_t WorkflowDatabase::ReadDocInfo(const std::string& docName) {
  try {
    if (!hubSet() || !docInfoPath_) return result::WorkflowTableFailed;
    EngineContext context;
    xb::Table* table = context.openWithRetry(*docInfoPath_, kWorkflowOpenAttempts, kWorkflowOpenPauseMs);
    if (!table) return result::WorkflowTableFailed;
    bindFields(*table, docInfoFields());
    const std::optional<std::string> key = MakeFieldKey(*table, "DocName", docName);
    if (!key) return result::WorkflowTableFailed;
    xb::Query query = keyQuery(*table, "DocName", *key);
    return query.top() ? result::Success : result::NoDocInfoRow;
  } catch (const std::exception&) {
    return result::WorkflowTableFailed;
  }
}

}  // namespace notifier
