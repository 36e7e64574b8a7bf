// Builds a workgroup hub for tests: the folder tree with the tables the server
// keeps, written by the xBase engine, with the rows, tags, lock files and
// document folders a test chooses.
//
//   notifier::test::HubFixture hub;
//   hub.workflow({.name = "WF1", .docInfoDocs = {"OC42"}, .docFolders = {"OC42"}})
//      .activeDocs({{.docName = "OC42", .workflow = "WF1", .submitted = 45000.5, .status = 255}});
//   ReadActiveDocs(1, last, block, hub.path());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Notifier/HubTables.h"
#include "Platform/System/FileSystem.h"

namespace notifier::test {

// One row of ActiveDoc.DBF or FinishedDoc.DBF; `blank` writes a blank row.
struct DocLogRow {
  std::string docName{};
  std::string submitter{};
  std::string workflow{};
  std::string machine{};
  double start = 0;
  double finish = 0;
  double submitted = 0;
  int32_t status = 0;
  std::string errors{};
  bool blank = false;
};

// One row of DocEvent.DBF or a station's table; `blank` writes a blank row.
struct EventRow {
  double dateTime = 0;
  std::string docName{};
  std::string machine{};
  std::string creator{};
  int32_t type = 0;
  std::string message{};
  std::string workflow{};
  bool blank = false;
};

// One workflow: its state table, queue table, DocInfo.DBF and document folders.
struct WorkflowSpec {
  std::string name{};
  int32_t pipeStatus = 2;
  int32_t version = tables::kLayoutVersion;
  bool stateRow = true;                  // false: an empty state table
  std::vector<std::string> queueDocs{};    // one queue row per entry, by DocName
  std::vector<std::string> docInfoDocs{};  // one DocInfo.DBF row per entry
  std::vector<std::string> docFolders{};   // DOCS/<name> folders, each with one file
};

class HubFixture {
 public:
  // A fresh private hub folder with WORKFLOWS, SYSTEMLOG, CONFIGS and DICTIONARIES.
  HubFixture();
  ~HubFixture();  // removes the folder
  HubFixture(const HubFixture&) = delete;
  HubFixture& operator=(const HubFixture&) = delete;

  const std::string& path() const { return path_; }
  // A path below the hub ("SYSTEMLOG/ActiveDoc.DBF").
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  HubFixture& workflow(const WorkflowSpec& def);
  // The system log tables; `withTags` false writes them without an index.
  HubFixture& activeDocs(const std::vector<DocLogRow>& rows, bool withTags = true);
  HubFixture& finishedDocs(const std::vector<DocLogRow>& rows);
  HubFixture& docEvents(const std::vector<EventRow>& rows);
  HubFixture& station(const std::string& name, const std::vector<EventRow>& rows);
  // A file below the hub (a stale lock file, a font set), its folders created.
  HubFixture& file(const std::string& relative, const std::string& data = {});
  // A lock file held open by its writer until the returned object ends.
  std::unique_ptr<sys::LockedFile> holdLockFile(const std::string& relative) const;

 private:
  std::string path_{};
};

}  // namespace notifier::test
