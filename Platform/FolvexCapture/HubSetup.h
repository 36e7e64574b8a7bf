// Creating a workgroup hub and its workflows, and reading which workflows take
// jobs. Everything is created only where it is missing, so a server can start on
// a hub that readers or another server already use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubPaths.h"

namespace folvex::hub {

// The folder tree (WORKFLOWS, SYSTEMLOG, CONFIGS, DICTIONARIES) and the system log
// tables ActiveDoc, FinishedDoc and DocEvent with their tags.
void createHubTree(const HubPaths& hub);
// The event table of one station (SYSTEMLOG/<station>.DBF), when missing.
void createStationTable(const HubPaths& hub, const std::string& station);

struct WorkflowSetup {
  std::string name;
  std::string watchedFolder{};  // empty: WORKFLOWS/<wf>/IN
  std::string outputFolder{};   // empty: WORKFLOWS/<wf>/OUT
  int32_t pipeStatus = pipe::Active;
};

// Creates the workflow's tables, folders and settings where missing, and writes
// its state (PipeStatus, layout version) while holding the state lock file.
void createWorkflow(const HubPaths& hub, const WorkflowSetup& setup, const std::string& creator);
// Rewrites the PipeStatus of an existing workflow under its state lock file.
void setPipeStatus(const HubPaths& hub, const std::string& workflow, int32_t pipeStatus);

struct Workflow {
  std::string name;
  std::string watchedFolder;
  std::string outputFolder;
};

// The workflows whose state table reads active with the layout version this
// server writes, and whose queue table exists, in listing order. A workflow whose
// name is not a plain name, or whose state cannot be read, is passed over; so is
// one whose settings cannot be read, and `passedOver` (when given) gets why.
std::vector<Workflow> activeWorkflows(const HubPaths& hub, std::vector<std::string>* passedOver = nullptr);
// The folders of a workflow from its settings (relative ones below its folder).
Workflow workflowFolders(const HubPaths& hub, const std::string& workflow);

}  // namespace folvex::hub
