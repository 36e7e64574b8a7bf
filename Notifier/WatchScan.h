// One scan of a watched hub folder: compares each table's last-write time with
// the time seen at the previous scan and reports the tables that changed. The
// stamps start empty, so the first scan reports every table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/System/Clock.h"
#include "Platform/System/DirectoryWatch.h"

namespace notifier {

class EngineContext;
struct WorkflowInfo;

// The last-write time of one table at the previous scan, by name: the workflow's
// name for a state table, the file name for a log table. Names compare exactly,
// letter case included, so a table renamed only in letter case is a new table.
struct FileStamp {
  sys::WallTime lastWrite{};
  std::string name;
};

// What a scan reports; the watch fires the matching event to the sinks.
class ScanEvents {
 public:
  virtual ~ScanEvents() = default;
  virtual void workflowStatusChanged(const std::string& workflow, int32_t status) = 0;
  virtual void activeDocLogChanged() = 0;
  virtual void finishedDocLogChanged() = 0;
  virtual void stationLogChanged(const std::string& fileName) = 0;
};

// Stamps of one watch, in the order they were last seen. Used by the watch's own
// thread only, and emptied by a stop once that thread has ended.
class StampList {
 public:
  // True when `newTime` differs from the time of `name`'s stamp (the zero time
  // when there is none).
  bool differs(const std::string& name, sys::WallTime newTime) const;
  // Takes out the stamp of `name` and puts it back at the end with `newTime`.
  void record(const std::string& name, sys::WallTime newTime);
  // differs(), then record(): true when the time changed.
  bool update(const std::string& name, sys::WallTime newTime);
  void clear() { stamps_.clear(); }
  const std::vector<FileStamp>& stamps() const { return stamps_; }

 private:
  std::vector<FileStamp> stamps_;
};

// WORKFLOWS, for the workflow watch: every changed state table ("<wf>_STATE.DBF")
// whose state can be read is reported with the workflow state of its PipeStatus,
// in listing order. A table that cannot be read (the server holds its lock file
// while it writes it) keeps its old time, so the next scan reads it again and its
// change is not lost.
//
// A watch turns several hundred times a second while writers are busy, so a
// turn must cost little: the scan keeps the list of state tables and keeps them
// open between turns. A turn that is told which entries changed looks at those
// tables alone: each state table named, and each table that could not be read at
// the turn before (its writer's lock file given back ends the next wait); the
// lock files named update the list of lock files. Otherwise (told that all may have
// changed, a state table named that the list does not hold, a listed one gone)
// a turn reads the folder's names (a full listing only when the set of state
// tables changed) and takes the last-write time of each known table. Either way
// it reads only the tables whose time changed, each from its open table (opened
// again when another file was put in its place). Used by the watch's thread
// alone; its end closes the tables.
class WorkflowScan {
 public:
  // `hub`: the hub path the watch was started on (its lock files' names).
  explicit WorkflowScan(std::string hub);
  ~WorkflowScan();
  WorkflowScan(const WorkflowScan&) = delete;
  WorkflowScan& operator=(const WorkflowScan&) = delete;

  void scan(const std::string& folder, StampList& stamps, const sys::FolderChanges& changes, ScanEvents& events);

 private:
  struct StateTable;
  struct LockFile;

  // The tables a turn told `changes` looks at, with their times; false when the
  // turn must look at every table instead.
  bool changedTables(const std::string& folder, const sys::FolderChanges& changes, std::vector<size_t>& at,
                     std::vector<sys::WallTime>& times);
  void scanAll(const std::string& folder, StampList& stamps, ScanEvents& events);
  // Reads `table` when its time differs from its stamp and reports its state.
  void report(StateTable& table, sys::WallTime time, const std::string& folder, StampList& stamps, ScanEvents& events);
  void relist(const std::string& folder, std::vector<sys::WallTime>& times);
  int32_t read(StateTable& table, const std::string& folder, WorkflowInfo& info);
  void close(StateTable& table);

  std::string hub_;
  std::vector<std::unique_ptr<StateTable>> tables_;  // in listing order
  std::vector<std::string> listed_;                   // their file names, sorted as std::sort does
  std::vector<LockFile> locks_;                       // the folder's lock files, as last seen
  bool listedOnce_ = false;                           // tables_ holds the folder's state tables
  std::unique_ptr<EngineContext> context_;            // holds the open tables
  size_t open_ = 0;                                   // how many
};

// SYSTEMLOG: a changed ActiveDoc.DBF or FinishedDoc.DBF is reported as such, a
// changed DocEvent.DBF not at all, any other changed table as a station's log.
void scanLogs(const std::string& folder, StampList& stamps, ScanEvents& events);

}  // namespace notifier
