// The runner's string table: the wrapper's log lines and messages.
#include "Tools/ZudRunner-OC5/ZudRunnerStrings.h"

#include "Platform/Runtime/StringTable.h"

namespace zud {

// Turns a string id into its text for log lines and messages. Some texts carry a leading or
// trailing space because callers join them with names and numbers: "Page " + "3" + " added to
// document." gives "Page 3 added to document.". Trimming an entry would run the words of a log
// line together.
const std::string& loadText(int32_t id) {
  // Built on the first call and kept until the program ends, so later calls only look up. The ids
  // must match the constants in namespace text.
  static const rt::StringTable table{
      {9, "added"},
      {10, " added to document."},
      {11, "An error has occurred: "},
      {18, "Batch deleted"},
      {19, "BatchDef published."},
      {20, "BatchDef:"},
      {21, "BatchInfo:"},
      {28, "Change batch "},
      {30, "Changing Batch State."},
      {31, "Closing Script"},
      {32, "Controller script upgrade failed:"},
      {33, "Controller setup failed:"},
      {34, "Could not find releasesetup matching document and batch to delete!"},
      {35, "Could not publish (try publishing in Orvane Admin)"},
      {37, "Deleting batch"},
      {38, "Determining batch def from batch name..."},
      {39, "Determining doc def from doc name..."},
      {41, "Document #"},
      {42, "Document Def:"},
      {45, "ERROR: Could not lock batch"},
      {46, "Executing ActionEvent() for script upgrade."},
      {47, "Finding active batch."},
      {49, "Getting document"},
      {56, " INPROGRESS"},
      {61, "Logging in."},
      {63, "Moving batch "},
      {65, "Opening admin session."},
      {66, "Opening Script"},
      {67, "Page "},
      {71, "Publish BATCHDEF: "},
      {72, "READY "},
      {76, "Running Script (releasing a DOC)"},
      {77, "Running UI"},
      {81, " SUSPENDED"},
      {83, "Unlocking batch"},
  };
  return table.load(id);
}

}  // namespace zud
