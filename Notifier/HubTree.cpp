#include "Notifier/HubTree.h"

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace notifier::hub {

std::string below(std::string_view hub, std::string_view parts) {
  std::string path(hub);
  path += '/';
  path += parts;
  return path;
}

std::string workflowsFolder(std::string_view hub) { return below(hub, "WORKFLOWS"); }
std::string systemLogFolder(std::string_view hub) { return below(hub, "SYSTEMLOG"); }
std::string configsFolder(std::string_view hub) { return below(hub, "CONFIGS"); }
std::string dictionariesFolder(std::string_view hub) { return below(hub, "DICTIONARIES"); }

bool isPlainName(std::string_view name) { return sys::isPlainName(name); }

namespace {
std::optional<std::string> inWorkflow(std::string_view hub, std::string_view wf, std::string_view rest) {
  if (!isPlainName(wf)) return std::nullopt;
  std::string parts = "WORKFLOWS/";
  parts += wf;
  parts += rest;
  return below(hub, parts);
}
}  // namespace

std::optional<std::string> stateTablePath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "_STATE.DBF");
}

std::optional<std::string> stateLockBase(std::string_view hub, std::string_view wf) { return inWorkflow(hub, wf, ""); }

std::optional<std::string> queueTablePath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/" + std::string(wf) + ".DBF");
}

std::optional<std::string> docInfoPath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/DocInfo.DBF");
}

std::optional<std::string> submissionLockBase(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/Submission");
}

std::optional<std::string> docFolderPath(std::string_view hub, std::string_view wf, std::string_view document) {
  if (!isPlainName(document)) return std::nullopt;
  return inWorkflow(hub, wf, "/DOCS/" + std::string(document));
}

std::string activeDocPath(std::string_view hub) { return below(hub, "SYSTEMLOG/ActiveDoc.DBF"); }
std::string finishedDocPath(std::string_view hub) { return below(hub, "SYSTEMLOG/FinishedDoc.DBF"); }
std::string docEventPath(std::string_view hub) { return below(hub, "SYSTEMLOG/DocEvent.DBF"); }

std::optional<std::string> stationTablePath(std::string_view hub, std::string_view station) {
  if (!isPlainName(station)) return std::nullopt;
  return below(hub, "SYSTEMLOG/" + std::string(station) + ".DBF");
}

bool IsLockFilePresent(const std::string& base) {
  const std::string lockFile = base + ".LCK";
  try {
    sys::deleteFile(lockFile);
  } catch (const rt::Error&) {
    // Missing, or held open by its writer: the existence test below tells which.
  }
  return sys::pathExists(lockFile);
}

}  // namespace notifier::hub
