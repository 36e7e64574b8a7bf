#include "Platform/FolvexCapture/HubFormat.h"

#include "Platform/Runtime/Text.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/Profile.h"

#include "Platform/XBase/XBaseError.h"

namespace folvex::hub {

std::string workflowFolderSetting(const std::string& workflowFolder, std::string_view key) {
  constexpr int32_t kSettingLength = 1023;
  const std::string path = sys::joinPath(workflowFolder, kWorkflowSettingsFile);
  // The settings lie in the shared hub, where anyone may put anything in their
  // place: read as every file from outside (a regular file only, never through a
  // link, without blocking, with a bound). A missing file gives the defaults.
  std::string bytes;
  try {
    bytes = sys::readFile(path, kMaxWorkflowSettingsBytes);
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::FileNotFound) {
      rt::raise(e.number(), "", "The workflow settings " + path + " cannot be read" +
                                    (e.description().empty() ? std::string(".") : ": " + e.description()));
    }
  }
  const std::string value =
      rt::left(sys::profileValueIn(bytes, std::string(kFoldersSection), std::string(key)).value_or(""), kSettingLength);
  if (value.empty()) return sys::joinPath(workflowFolder, key == kWatchedKey ? "IN" : "OUT");
  return sys::isAbsolute(value) ? value : sys::joinPath(workflowFolder, value);
}

const std::vector<xb::FieldDef>& stateFields() {
  static const std::vector<xb::FieldDef> f = {
      {"Creator", 'C', 64},  {"PipeStatus", 'N', 5}, {"Created", 'N', 19, 8}, {"ChangedBy", 'N', 19, 8},
      {"TState", 'N', 5},    {"Spawned", 'N', 5},    {"Version", 'N', 9},
  };
  return f;
}

const std::vector<xb::FieldDef>& queueFields() {
  static const std::vector<xb::FieldDef> f = {
      {"DateTime", 'N', 19, 9}, {"Priority", 'N', 5},    {"QueueName", 'C', 64},  {"Instance", 'N', 5},
      {"OrgPath", 'C', 240},    {"FileName", 'C', 240},  {"DocName", 'C', 240},   {"ConfigFile", 'C', 240},
      {"FileStatus", 'N', 5},   {"AgentName", 'C', 64},  {"AgentInst", 'N', 5},   {"Computer", 'C', 32},
      {"Creator", 'C', 32},     {"Retries", 'N', 5},     {"SortString", 'C', 240}, {"CommitFail", 'N', 5},
      {"PingLast", 'N', 19, 9}, {"PingNew", 'N', 19, 9},
  };
  return f;
}

const std::vector<xb::TagDef>& queueTags() {
  static const std::vector<xb::TagDef> t = {
      {"QueueTag", "QueueName", "", false},
      {"DocTag", "DocName", "", false},
      {"FStatTag", "FileStatus", "", false},
      {"TimeTag", "DateTime", "", false},
  };
  return t;
}

const std::vector<xb::FieldDef>& docInfoFields() {
  static const std::vector<xb::FieldDef> f = {
      {"DocName", 'C', 240}, {"DocOwner", 'C', 32}, {"LockOwner", 'C', 64}, {"RootPath", 'C', 240},
      {"Status", 'N', 8},    {"HasFailed", 'N', 8}, {"Copy", 'N', 5},       {"Complete", 'N', 5},
      {"DocTime", 'N', 19, 8}, {"Station", 'C', 32},
  };
  return f;
}

const std::vector<xb::FieldDef>& docLogFields() {
  static const std::vector<xb::FieldDef> f = {
      {"DOCNAME", 'C', 240},    {"SUBMITTER", 'C', 32},    {"WORKFLOW", 'C', 240},
      {"MACHINE", 'C', 17},     {"START", 'N', 19, 8},     {"FINISH", 'N', 19, 8},
      {"SUBMITTED", 'N', 19, 8}, {"STATUS", 'N', 5},       {"ERRORS", 'C', 240},
  };
  return f;
}

const std::vector<xb::TagDef>& activeDocTags() {
  static const std::vector<xb::TagDef> t = {
      {"SUBMITTAG", "SUBMITTED", "SUBMITTED > 0", false},
      {"DOCTAG", "DOCNAME", "", false},
      {"WFTAG", "WORKFLOW", "", false},
      {"BLANK", "MACHINE", "MACHINE = '       '", false},
  };
  return t;
}

const std::vector<xb::TagDef>& finishedDocTags() {
  static const std::vector<xb::TagDef> t = {{"SUBMITTAG", "SUBMITTED", "SUBMITTED > 0", false}};
  return t;
}

const std::vector<xb::FieldDef>& eventLogFields() {
  static const std::vector<xb::FieldDef> f = {
      {"DATETIME", 'N', 19, 8}, {"DOCNAME", 'C', 240}, {"MACHINE", 'C', 17},   {"CREATOR", 'C', 64},
      {"TYPE", 'N', 4},         {"MESSAGE", 'C', 240}, {"WORKFLOW", 'C', 240},
  };
  return f;
}

const std::vector<xb::TagDef>& eventLogTags() {
  static const std::vector<xb::TagDef> t = {{"BLANK", "MACHINE", "MACHINE = 'QORLOGBLANK'", false}};
  return t;
}

std::vector<int> bindFields(const xb::Table& table, const std::vector<xb::FieldDef>& layout) {
  std::vector<int> bound;
  bound.reserve(layout.size());
  for (const xb::FieldDef& f : layout) {
    const int i = table.fieldIndex(f.name);
    if (i < 0) xb::fail(xb::err::NoSuchField, "No field \"" + f.name + "\" in " + table.path());
    bound.push_back(i);
  }
  return bound;
}

std::vector<xb::TagRef> bindTags(const xb::Table& table, const std::vector<xb::TagDef>& tags) {
  std::vector<xb::TagRef> bound;
  bound.reserve(tags.size());
  for (const xb::TagDef& t : tags) bound.push_back(table.tag(t.name));
  return bound;
}

int32_t wholeNumber(const xb::Table& table, int field) {
  // The widths of these fields (at most nine digits) keep the value inside 32 bits.
  return static_cast<int32_t>(table.getInteger(field));
}

bool fitsTextField(std::string_view utf8, int width) {
  const std::string ansi = rt::toAnsi(utf8);
  return !ansi.empty() && ansi.size() <= static_cast<size_t>(width) && ansi.back() != ' ' &&
         rt::fromAnsi(ansi) == utf8;
}

}  // namespace folvex::hub
