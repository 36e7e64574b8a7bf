// Jobs dropped into a workflow's watched folder. A drop of the document D with
// the image extension X is the ticket "D X.job", the page copies "D_n X" (n the
// page number, "00001" or "1" for a single multi-page file) and last the end
// marker "D X.end" holding "END FILE": a drop counts as complete only once its
// end marker holds that line, so a drop still being written is left alone.
#pragma once

#include <string>
#include <vector>

namespace folvex::hub {

struct Drop {
  std::string folder;
  std::string document;   // D, one plain name
  std::string extension;  // X with its point
  std::string ticket;     // path of D X.job
  std::string marker;     // path of D X.end
};

// The complete drops of a folder, in listing order.
std::vector<Drop> completeDrops(const std::string& folder);

// The page copies of a drop, in page order, with the problems that keep the
// document from being converted (a page number missing or given twice).
struct DropPages {
  std::vector<std::string> files;
  std::vector<std::string> problems;
};
DropPages dropPages(const Drop& drop);

// Every file of the drop: the ticket, the marker and the files named D_... X.
std::vector<std::string> dropFiles(const Drop& drop);

// What the server takes from the ticket's "[Metadata]" section.
struct JobTicket {
  std::string title, subject, author, keywords;
  std::string outputFolder;  // as the client wrote it; the workflow's own folder is used
};
// Reads the ticket; raises 53 when it is missing.
JobTicket readTicket(const std::string& path);

}  // namespace folvex::hub
