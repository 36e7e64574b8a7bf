// Paths of the hub server's files: the hub folder, "/" and the parts of the
// tree (HubFormat.h). A name that comes from outside (a workflow, a station, a
// document taken from a file name) becomes a path component only when it is one
// plain name; the builders refuse any other with error 5, so that no name leads a
// path out of its folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/System/FileSystem.h"

namespace folvex::hub {

class HubPaths {
 public:
  explicit HubPaths(std::string hub) : hub_(std::move(hub)) {}
  const std::string& hub() const { return hub_; }

  std::string workflows() const;
  std::string systemLog() const;
  std::string configs() const;
  std::string dictionaries() const;

  std::string stateTable(std::string_view workflow) const;  // WORKFLOWS/<wf>_STATE.DBF
  std::string stateLock(std::string_view workflow) const;   // WORKFLOWS/<wf>.LCK
  std::string workflowFolder(std::string_view workflow) const;
  std::string queueTable(std::string_view workflow) const;  // WORKFLOWS/<wf>/<wf>.DBF
  std::string docInfoTable(std::string_view workflow) const;
  std::string submissionLock(std::string_view workflow) const;
  std::string workflowSettings(std::string_view workflow) const;  // WORKFLOWS/<wf>/Workflow.ini
  std::string docFolder(std::string_view workflow, std::string_view document) const;

  std::string activeDoc() const;
  std::string finishedDoc() const;
  std::string docEvent() const;
  std::string stationTable(std::string_view station) const;  // SYSTEMLOG/<station>.DBF
  std::string stationMark(std::string_view station) const;   // CONFIGS/<station>.ID

 private:
  std::string hub_;
};

// A lock file held while the server writes a group of tables: readers that meet
// it know the tables are being written (they can delete a stale one, not a held
// one). Created and locked on construction (70, saying the path is held by
// another server or client of the hub, when another writer holds it:
// at once, or after waiting at most `waitMs` on the clock for the writer to let
// it go), released and removed at the end of the scope.
class HeldLockFile {
 public:
  explicit HeldLockFile(const std::string& path, int64_t waitMs = 0);
  ~HeldLockFile();
  HeldLockFile(const HeldLockFile&) = delete;
  HeldLockFile& operator=(const HeldLockFile&) = delete;

 private:
  std::unique_ptr<sys::LockedFile> file_;
};

// Raises 5 unless `name` can stand as one plain path component.
void requirePlainName(std::string_view name, std::string_view what);

}  // namespace folvex::hub
