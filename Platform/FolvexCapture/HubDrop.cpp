#include "Platform/FolvexCapture/HubDrop.h"

#include <algorithm>
#include <map>
#include <optional>

#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/Profile.h"

namespace folvex::hub {

namespace {

constexpr std::string_view kMarkerExtension = ".end";
constexpr std::string_view kTicketExtension = ".job";
constexpr std::string_view kMarkerText = "END FILE";
constexpr const char* kTicketSection = "Metadata";
constexpr int32_t kTicketValueLength = 4096;
constexpr size_t kMaxPageDigits = 9;
constexpr size_t kMaxListedGaps = 20;  // missing page ranges named in the one row

bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return rt::equalsNoCase(text.substr(text.size() - end.size()), end);
}

// The page number of a file named D_n X (letter case ignored, as for the ticket
// and the marker), or 0 when the name is not one.
long pageNumberOf(const Drop& drop, const std::string& name) {
  const std::string prefix = drop.document + "_";
  if (name.size() <= prefix.size() + drop.extension.size() ||
      !rt::equalsNoCase(std::string_view(name).substr(0, prefix.size()), prefix) ||
      !endsWithNoCase(name, drop.extension)) {
    return 0;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - drop.extension.size());
  if (digits.empty() || digits.size() > kMaxPageDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  return std::stol(digits);
}

// The key that groups a drop's files: its document and its extension (letter case ignored).
std::string dropKey(std::string_view document, std::string_view extension) {
  return rt::lcase(document) + '\0' + rt::lcase(extension);
}

// Of the drops a file's key names, the one whose name the file spells exactly
// (two drops whose names differ only in letter case keep their own files), else the first.
size_t dropOfFile(const std::vector<Drop>& drops, const std::vector<size_t>& candidates, const std::string& name) {
  for (const size_t index : candidates) {
    if (name.compare(0, drops[index].document.size(), drops[index].document) == 0) return index;
  }
  return candidates.front();
}

// The key of the drop a file may belong to (ticket, marker or page), or none.
std::string keyOfFile(const std::string& name) {
  for (std::string_view own : {kMarkerExtension, kTicketExtension}) {
    if (endsWithNoCase(name, own)) {
      const std::string base = name.substr(0, name.size() - own.size());
      const std::string extension = sys::extensionOf(base);
      return dropKey(std::string_view(base).substr(0, base.size() - extension.size()), extension);
    }
  }
  const std::string extension = sys::extensionOf(name);
  const size_t underscore = name.rfind('_', name.size() - extension.size());
  if (extension.empty() || underscore == std::string::npos) return {};
  return dropKey(std::string_view(name).substr(0, underscore), extension);
}

// A drop whose marker is read; none when it is not complete (yet), or gone.
std::optional<Drop> dropOfMarker(const std::string& folder, const sys::DirEntry& entry) {
  const std::string base = entry.name.substr(0, entry.name.size() - kMarkerExtension.size());
  Drop drop;
  drop.folder = folder;
  drop.extension = sys::extensionOf(base);
  drop.document = base.substr(0, base.size() - drop.extension.size());
  drop.marker = sys::joinPath(folder, entry.name);
  drop.ticket = sys::joinPath(folder, base + std::string(kTicketExtension));
  if (entry.attributes & sys::attr::Link) {
    drop.refusal = "The end marker " + entry.name + " is a link.";
    return drop;
  }
  try {
    if (sys::readFile(drop.marker, kMaxMarkerBytes).compare(0, kMarkerText.size(), kMarkerText) != 0) {
      return std::nullopt;
    }
  } catch (const rt::Error& e) {
    // Gone since the listing: the next pass looks again. Not a regular file, or
    // larger than any marker: it never becomes one.
    if (e.number() != rt::err::PathFileAccess) return std::nullopt;
    drop.refusal = "The end marker " + entry.name + " cannot be read: " + e.description();
    return drop;
  }
  // A complete marker whose name makes no drop is never taken: said, not passed over in silence.
  if (drop.extension.empty()) {
    drop.refusal = "The end marker " + entry.name + " names no image extension.";
  } else if (!sys::isPlainName(drop.document)) {
    drop.refusal = "The end marker " + entry.name + " names no plain document name.";
  }
  return drop;
}

bool isLink(const std::string& path) {
  try {
    return (sys::attributes(path) & sys::attr::Link) != 0;
  } catch (const rt::Error&) {
    return false;  // gone: reading it reports that
  }
}

}  // namespace

std::vector<Drop> completeDrops(const std::string& folder) { return completeDrops(folder, sys::listFolder(folder)); }

std::vector<Drop> completeDrops(const std::string& folder, const std::vector<sys::DirEntry>& listing) {
  std::vector<Drop> drops;
  std::map<std::string, std::vector<size_t>> byKey;
  for (const sys::DirEntry& entry : listing) {
    if (entry.isFolder() || !endsWithNoCase(entry.name, kMarkerExtension)) continue;
    std::optional<Drop> drop = dropOfMarker(folder, entry);
    if (!drop) continue;
    byKey[dropKey(drop->document, drop->extension)].push_back(drops.size());
    drops.push_back(std::move(*drop));
  }
  if (drops.empty()) return drops;
  // The files are looked up again: a listing taken while a client writes a drop
  // may hold its marker without the files written before it, but every file of a
  // drop whose marker was seen existed before this listing began.
  for (const sys::DirEntry& entry : sys::listFolder(folder)) {
    if (entry.isFolder()) continue;
    const auto found = byKey.find(keyOfFile(entry.name));
    if (found == byKey.end()) continue;
    Drop& drop = drops[dropOfFile(drops, found->second, entry.name)];
    const std::string path = sys::joinPath(folder, entry.name);
    if (rt::equalsNoCase(path, drop.ticket) || path == drop.marker || pageNumberOf(drop, entry.name) > 0) {
      drop.files.push_back(path);
    }
  }
  return drops;
}

bool isEndMarker(const std::string& name) { return endsWithNoCase(name, kMarkerExtension); }

bool holdsTicket(const Drop& drop) {
  return std::any_of(drop.files.begin(), drop.files.end(),
                     [&](const std::string& file) { return rt::equalsNoCase(file, drop.ticket); });
}

DropPages dropPages(const Drop& drop) {
  std::map<long, std::vector<std::string>> byNumber;
  for (const std::string& file : drop.files) {
    if (const long n = pageNumberOf(drop, sys::fileNameOf(file)); n > 0) byNumber[n].push_back(file);
  }
  DropPages pages;
  if (byNumber.empty()) {
    pages.problems.push_back("The job holds no page image.");
    return pages;
  }
  // The gaps, as ranges: a page numbered far beyond the pages present costs one range.
  std::vector<std::pair<long, long>> gaps;
  long expected = 1;
  for (const auto& [n, files] : byNumber) {
    if (expected < n) gaps.emplace_back(expected, n - 1);
    if (files.size() > 1) pages.problems.push_back("Page " + std::to_string(n) + " is given more than once.");
    const std::string& file = files.front();
    if (isLink(file)) {
      pages.problems.push_back("Page " + std::to_string(n) + " (" + sys::fileNameOf(file) + ") is a link.");
    } else {
      pages.files.push_back(file);
    }
    expected = n + 1;
  }
  if (!gaps.empty()) {
    const bool one = gaps.size() == 1 && gaps[0].first == gaps[0].second;
    std::string text = one ? "Page " : "Pages ";
    for (size_t i = 0; i < gaps.size() && i < kMaxListedGaps; ++i) {
      if (i > 0) text += ", ";
      text += std::to_string(gaps[i].first);
      if (gaps[i].second != gaps[i].first) text += " to " + std::to_string(gaps[i].second);
    }
    if (gaps.size() > kMaxListedGaps) text += " and more";
    pages.problems.push_back(text + (one ? " is missing." : " are missing."));
  }
  return pages;
}

const std::vector<std::string>& dropFiles(const Drop& drop) { return drop.files; }

JobTicket readTicket(const std::string& path) {
  std::string bytes;
  try {
    bytes = sys::readFile(path, kMaxTicketBytes);
  } catch (const rt::Error& e) {
    if (e.number() == rt::err::FileNotFound) rt::raise(rt::err::FileNotFound, "", "The job ticket " + path + " is missing.");
    rt::raise(e.number(), "", "The job ticket " + path + " cannot be read: " + e.description());
  }
  auto value = [&](const char* key) {
    return rt::left(sys::profileValueIn(bytes, kTicketSection, key).value_or(""), kTicketValueLength - 1);
  };
  JobTicket ticket;
  ticket.title = value("Title");
  ticket.subject = value("Subject");
  ticket.author = value("Author");
  ticket.keywords = value("Keywords");
  ticket.outputFolder = value("OutputFolder");
  return ticket;
}

}  // namespace folvex::hub
