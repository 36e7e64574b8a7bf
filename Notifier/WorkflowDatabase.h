// The tables of one workflow of a hub: its state table, its queue table and its
// document information table. A WorkflowDatabase is built for one operation from
// a workflow name and a hub path and dropped at its end, which closes the queue
// table and releases its engine context. Every member returns a result code of
// ResultCodes.h and raises nothing.
//
// One object is used by one thread at a time; objects on different threads share
// nothing (each has its own engine context), and a workflow name that is not a
// plain file-name component reaches no table (every member fails).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "Notifier/EngineContext.h"
#include "Notifier/HubTables.h"

namespace notifier {

// The row of a workflow's state table. Only PipeStatus and Version serve a result.
struct WorkflowInfo {
  std::string Creator;
  int32_t PipeStatus = 0;
  double Created = 0;
  double ChangedBy = 0;
  int32_t TState = 0;
  int32_t Spawned = 0;
  int32_t Version = tables::kLayoutVersion;
};

// Reads the first row of an open state table into `info`, as ReadWorkflowRecord
// does once the table is open: WorkflowTableFailed when the table is empty; the
// engine's errors pass through.
int32_t readStateRow(xb::Table& table, WorkflowInfo& info);

// How long Open waits for the workflow's submissions to be unlocked.
inline constexpr int64_t kSubmissionWaitMs = 30000;
// The pause between two looks at the submissions' lock file.
inline constexpr int64_t kSubmissionPollMs = 100;
// Tries and pause of the state, queue and document information opens.
inline constexpr int kWorkflowOpenAttempts = 2;
inline constexpr int64_t kWorkflowOpenPauseMs = 500;

class WorkflowDatabase {
 public:
  WorkflowDatabase(std::string workflow, std::string hub);
  ~WorkflowDatabase();
  WorkflowDatabase(const WorkflowDatabase&) = delete;
  WorkflowDatabase& operator=(const WorkflowDatabase&) = delete;

  // Reads the first row of the state table into `info` (fields the row lacks keep
  // the caller's values). Fails at once when the state table's lock file is held,
  // when the hub path is empty, when the table cannot be opened in two tries or
  // is empty: WorkflowTableFailed.
  int32_t ReadWorkflowRecord(WorkflowInfo& info);

  // Opens the queue table for a change: waits while the submissions are locked
  // (at most kSubmissionWaitMs on the clock, or until RequestAbort), reads the
  // state table and opens the queue table only when its Version is the known
  // layout. Success, WorkflowTableFailed (also when the wait ran out), WrongVersion.
  int32_t Open();
  // Closes the queue table when it is open; Success.
  int32_t CloseQueueTable();

  // Blanks every row of the document in DocInfo.DBF and in the queue table, each
  // under its record lock. WorkflowTableFailed when a table cannot be opened or a
  // row of the document could not be locked (the rows that could are blanked).
  int32_t RemoveDocumentRows(const std::string& docName);

  // Success when DocInfo.DBF holds a row of the document, NoDocInfoRow when not,
  // WorkflowTableFailed when the table cannot be read.
  int32_t ReadDocInfo(const std::string& docName);

  // Ends a Submission wait of Open early (it then fails); any thread may call it.
  void RequestAbort() { abort_ = true; }

  bool hubSet() const { return !hub_.empty(); }
  bool queueOpen() const { return queue_ != nullptr; }

 private:
  int32_t readWorkflowRecord(WorkflowInfo& info);
  int32_t open();
  bool waitForSubmissions();
  int32_t blankRows(EngineContext& context, const std::string& path, const char* field, const std::string& docName,
                    bool& allLocked);

  std::string workflow_;
  std::string hub_;
  std::optional<std::string> statePath_;
  std::optional<std::string> stateLockBase_;
  std::optional<std::string> queuePath_;
  std::optional<std::string> docInfoPath_;
  std::optional<std::string> submissionBase_;
  std::atomic<bool> abort_{false};

  EngineContext context_;  // holds the queue table between Open and CloseQueueTable
  xb::Table* queue_ = nullptr;
};

}  // namespace notifier
