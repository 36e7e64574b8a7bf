// The hub server's writer of the system log: the rows of ActiveDoc.DBF that
// follow a document while it is converted, its row in FinishedDoc.DBF when it
// ends, and event rows in DocEvent.DBF and in the station's own table.
//
// Each operation opens the tables shared, locks the record it changes for the
// length of the change and closes them again, so that readers on other machines
// see every change at once and never a half-written row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/FolvexCapture/HubPaths.h"

namespace folvex::hub {

class SystemLog {
 public:
  // `machine` fills MACHINE of every row (a row with a blank MACHINE counts as
  // free), `station` names the station's event table, `creator` fills CREATOR.
  SystemLog(HubPaths hub, std::string machine, std::string station, std::string creator);

  // A document row in ActiveDoc.DBF with the status Pending and the time of
  // submission, in a free (blank) row when there is one, else appended. Returns
  // its record number.
  uint32_t submit(const std::string& document, const std::string& workflow, const std::string& submitter);
  // Sets the status of the document's row (the start time too when it becomes
  // Active), and its error list when one is given. False when the row no longer
  // holds the document: a reader deleted it.
  bool setStatus(uint32_t row, const std::string& document, int32_t status,
                 const std::optional<std::string>& errors = std::nullopt);
  // Ends the document: its row first takes the finish time, its ending (finished,
  // or finished with errors) and the error list, so that a server killed from here
  // on finds the document ended; then its row goes to FinishedDoc.DBF with the
  // status, `beforeBlank` runs (the document's folder is removed while the row
  // still names it), and the ActiveDoc.DBF row is blanked. False (and nothing
  // written) when the row no longer holds the document.
  bool finish(uint32_t row, const std::string& document, int32_t status, const std::string& errors,
              const std::function<void()>& beforeBlank = {});
  // Marks the row hung with the error list; false when it no longer holds the document.
  bool markHung(uint32_t row, const std::string& document, const std::string& errors);
  // Blanks the document's row, which frees it (a document that vanishes); false
  // when it no longer holds the document.
  bool remove(uint32_t row, const std::string& document);

  // An event of a document: a row in DocEvent.DBF and one in the station's table,
  // its message printable.
  // Returns the DocEvent.DBF record number, which an error list refers to.
  uint32_t event(const std::string& document, const std::string& workflow, int32_t type, const std::string& message);

  struct Row {
    uint32_t row = 0;
    std::string document;
    std::string workflow;
    int32_t status = 0;
    std::string errors;
    bool ended = false;  // the finish time is set: the document has ended, only its finish is left
  };
  // The ActiveDoc.DBF rows of this machine (its name in MACHINE), in record order:
  // the documents a server of this machine took on and has not ended.
  std::vector<Row> rows() const;
  // The pending row of `document` in `workflow` that this machine wrote, if any: a
  // write reported refused may yet be in the table.
  std::optional<uint32_t> pendingRowOf(const std::string& document, const std::string& workflow) const;

 private:
  HubPaths hub_;
  std::string machine_;
  std::string station_;
  std::string creator_;
};

// `text` as the server shows it in a line of its output or a message of its logs:
// names come from outside, so control characters (C0, DEL, C1) and bytes that are
// no UTF-8 are shown escaped ("\n", "\x1B", "\u009B", "\x9B"): no name can begin a
// line of its own or send a terminal a command.
std::string printable(std::string_view text);
// Writes one line on the server's output, printable.
void say(std::string_view line);

// An error list: record numbers joined with the separator of the document logs,
// as many whole numbers as the ERRORS field holds.
std::string joinErrorList(const std::vector<uint32_t>& records);

}  // namespace folvex::hub
