// How the hub server ends the documents it takes on. A real server ends a job
// finished, or finished with errors, and sometimes leaves it hung; clients that
// follow a job through the logs must also cope with a document filed under
// another workflow, one that vanishes, and a status they do not know. Each of
// these can be asked of the server, for every document or for one by name
// (HubServer::setOutcome, qorhubserver --outcome ...).
//
// Every document goes pending (253) and active (255) first; `ending` says what
// follows. Rows are written as a real server writes them: an active row with its
// status, then, for a finished document, a FinishedDoc.DBF row written before the
// active row is blanked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folvex::hub {

enum class Ending {
  // The pages are converted into "<document>.pdf" in the workflow's output folder;
  // the active row shows finished (252), then the document moves to the finished
  // log. A page that cannot be read or a PDF that cannot be written ends it
  // finished with errors (508) instead, without a PDF.
  Finished,
  // As Finished (the PDF is written), but it ends finished with errors (508): the
  // active row shows 508 with the error list, then the finished log gets it.
  FinishedWithErrors,
  // The active row turns hung (251) with the error list and stays; so do the
  // document's queue and DocInfo rows and its folder, until a client deletes it.
  Hung,
  // Every row and file of the document goes (active row blanked, queue and DocInfo
  // rows blanked, its folder removed); it is in neither log. No PDF.
  Vanishes,
  // The active row takes the raw STATUS `status` and keeps it; the server leaves
  // the document alone from then on. 255 keeps it active and 253 pending for good;
  // 0 or a code the logs do not define (254) is a status readers do not know (the
  // Notifier reads such a code as 0).
  Stays,
  // As Finished, but the finished log's row holds the raw STATUS `status`.
  FinishedWithStatus,
};

struct Outcome {
  Ending ending = Ending::Finished;
  // The DocEvent.DBF messages of FinishedWithErrors and Hung, in order (their
  // record numbers make the row's ERRORS); none given: one standard message.
  std::vector<std::string> errors{};
  // The raw STATUS of Stays and FinishedWithStatus.
  int32_t status = 0;
  // Not empty: the document is filed under this workflow instead of the one whose
  // watched folder it came from (rows, folder and PDF all of that workflow). The
  // workflow is created where missing, with the output folder of the one the job
  // came from.
  std::string workflow{};
};

// The program's names of the endings: "finished", "errors", "hung", "vanishes",
// "stays", "finished-status". None for any other text.
std::optional<Ending> endingNamed(std::string_view name);

}  // namespace folvex::hub
