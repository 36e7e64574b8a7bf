// Jobs dropped into a workflow's watched folder. A drop of the document D with
// the image extension X is the ticket "D X.job", the page copies "D_n X" (n the
// page number, "00001" or "1" for a single multi-page file) and last the end
// marker "D X.end" holding "END FILE": a drop counts as complete only once its
// end marker holds that line, so a drop still being written is left alone.
//
// Everything in a drop comes from outside: a marker, a ticket or a page is read
// only when it is a regular file, never through a link, and with a size bound
// (the file layer refuses the rest with 75 at once).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/System/FileSystem.h"

namespace folvex::hub {

// The most the server reads of a marker or a ticket, and of one page image.
inline constexpr int64_t kMaxMarkerBytes = 4096;
inline constexpr int64_t kMaxTicketBytes = 64 * 1024;
inline constexpr int64_t kMaxPageBytes = 256 * 1024 * 1024;

struct Drop {
  std::string folder;
  std::string document;   // D, one plain name
  std::string extension;  // X with its point
  std::string ticket;     // path of D X.job
  std::string marker;     // path of D X.end
  std::vector<std::string> files;  // every file of the drop as listed, the marker among them
  // Why the drop cannot be taken as it stands (its marker is a link or not a
  // regular file); empty for a drop that can.
  std::string refusal;
};

// The complete drops of a folder, in listing order, with their files: the folder
// is listed for the markers, and, when it holds any, once more for the files of
// their drops, however many drops it holds. A marker that is not a regular file,
// or whose document is not one plain name, gives a drop with a refusal.
std::vector<Drop> completeDrops(const std::string& folder);
// The same with the markers taken from `listing`, a listing of the folder taken
// earlier (perhaps while a client wrote): the files are never taken from it.
std::vector<Drop> completeDrops(const std::string& folder, const std::vector<sys::DirEntry>& listing);
// True when `name` is the name of an end marker ("D X.end", letter case ignored).
bool isEndMarker(const std::string& name);
// True when the drop's files hold its ticket.
bool holdsTicket(const Drop& drop);

// The page copies of a drop, in page order, with the problems that keep the
// document from being converted: a page that is not a regular file, a page
// number given twice, and the missing page numbers in one row.
struct DropPages {
  std::vector<std::string> files;
  std::vector<std::string> problems;
};
DropPages dropPages(const Drop& drop);

// Every file of the drop: the ticket, the marker and the files named D_... X.
const std::vector<std::string>& dropFiles(const Drop& drop);

// What the server takes from the ticket's "[Metadata]" section.
struct JobTicket {
  std::string title, subject, author, keywords;
  std::string outputFolder;  // as the client wrote it; the workflow's own folder is used
};
// Reads the ticket; raises 53 when it is missing, 75 when it is not a regular
// file or larger than kMaxTicketBytes.
JobTicket readTicket(const std::string& path);

}  // namespace folvex::hub
