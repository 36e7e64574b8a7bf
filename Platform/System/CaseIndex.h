// Finding a name in a folder without regard to letter case, at a cost that does
// not grow with the folder.
//
// The hub's folders fill up over the years (tens of thousands of PDFs in an output
// folder) and nearly every name the servers and the pack look up there does not
// exist yet as written, so listing the folder for each lookup made every document
// slower than the one before. Instead each folder gets one index of its names,
// listed once and kept true by a watch of the folder's changes (which the kernel
// reports for every writer on this machine, whatever process it is). A folder on a
// file system whose changes may come from other machines (a network share), or one
// that cannot be watched, is listed for each lookup as before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sys {

// The entry of `folder` whose name equals `name` without regard to letter case
// (the runtime's text comparison); when several do, the first in byte order.
// Nothing when there is none, or when the folder cannot be read.
std::optional<std::string> findNameNoCase(const std::string& folder, const std::string& name);

// How many times the file layer has listed a folder in this process (for these
// lookups and for the wildcard listings); the tests count them to show that a
// lookup's cost does not depend on the folder's size.
uint64_t folderListings();
namespace detail {
void countFolderListing();
}

}  // namespace sys
