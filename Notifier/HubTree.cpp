#include "Notifier/HubTree.h"

#include <initializer_list>

#include "Platform/FolvexCapture/HubFormat.h"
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

std::string workflowsFolder(std::string_view hub) { return below(hub, folvex::hub::kWorkflowsFolder); }
std::string systemLogFolder(std::string_view hub) { return below(hub, folvex::hub::kSystemLogFolder); }
std::string configsFolder(std::string_view hub) { return below(hub, folvex::hub::kConfigsFolder); }
std::string dictionariesFolder(std::string_view hub) { return below(hub, folvex::hub::kDictionariesFolder); }

bool isPlainName(std::string_view name) { return sys::isPlainName(name); }

namespace {
namespace fmt = folvex::hub;

// The parts joined by "/".
std::string joined(std::initializer_list<std::string_view> list) {
  std::string text;
  for (std::string_view part : list) {
    if (!text.empty()) text += '/';
    text += part;
  }
  return text;
}

std::optional<std::string> inWorkflow(std::string_view hub, std::string_view wf, std::string_view rest) {
  if (!isPlainName(wf)) return std::nullopt;
  std::string parts(fmt::kWorkflowsFolder);
  parts += '/';
  parts += wf;
  parts += rest;
  return below(hub, parts);
}
}  // namespace

std::optional<std::string> stateTablePath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, fmt::kStateSuffix);
}

std::optional<std::string> stateLockBase(std::string_view hub, std::string_view wf) { return inWorkflow(hub, wf, ""); }

std::optional<std::string> queueTablePath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/" + std::string(wf) + std::string(fmt::kTableExtension));
}

std::optional<std::string> docInfoPath(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/" + std::string(fmt::kDocInfoTable));
}

std::optional<std::string> submissionLockBase(std::string_view hub, std::string_view wf) {
  return inWorkflow(hub, wf, "/" + std::string(fmt::kSubmissionLockBase));
}

std::optional<std::string> docFolderPath(std::string_view hub, std::string_view wf, std::string_view document) {
  if (!isPlainName(document)) return std::nullopt;
  return inWorkflow(hub, wf, "/" + joined({fmt::kDocsFolder, document}));
}

std::string activeDocPath(std::string_view hub) {
  return below(hub, joined({fmt::kSystemLogFolder, fmt::kActiveDocTable}));
}
std::string finishedDocPath(std::string_view hub) {
  return below(hub, joined({fmt::kSystemLogFolder, fmt::kFinishedDocTable}));
}
std::string docEventPath(std::string_view hub) {
  return below(hub, joined({fmt::kSystemLogFolder, fmt::kDocEventTable}));
}

std::optional<std::string> stationTablePath(std::string_view hub, std::string_view station) {
  if (!isPlainName(station)) return std::nullopt;
  return below(hub, joined({fmt::kSystemLogFolder, std::string(station) + std::string(fmt::kTableExtension)}));
}

bool IsLockFilePresent(const std::string& base) {
  const std::string lockFile = base + std::string(folvex::hub::kLockExtension);
  try {
    sys::deleteFile(lockFile);
  } catch (const rt::Error&) {
    // Missing, or held open by its writer: the existence test below tells which.
  }
  return sys::pathExists(lockFile);
}

}  // namespace notifier::hub
