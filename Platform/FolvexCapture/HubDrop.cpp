#include "Platform/FolvexCapture/HubDrop.h"

#include <algorithm>
#include <map>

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

bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return rt::equalsNoCase(text.substr(text.size() - end.size()), end);
}

// The page number of a file named D_n X, or 0 when the name is not one.
long pageNumberOf(const Drop& drop, const std::string& name) {
  const std::string prefix = drop.document + "_";
  if (name.size() <= prefix.size() + drop.extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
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

}  // namespace

std::vector<Drop> completeDrops(const std::string& folder) {
  std::vector<Drop> drops;
  for (const sys::DirEntry& entry : sys::listFolder(folder, "*" + std::string(kMarkerExtension))) {
    if (entry.isFolder() || !endsWithNoCase(entry.name, kMarkerExtension)) continue;
    const std::string base = entry.name.substr(0, entry.name.size() - kMarkerExtension.size());
    Drop drop;
    drop.folder = folder;
    drop.extension = sys::extensionOf(base);
    drop.document = base.substr(0, base.size() - drop.extension.size());
    if (drop.extension.empty() || !sys::isPlainName(drop.document)) continue;
    drop.marker = sys::joinPath(folder, entry.name);
    drop.ticket = sys::joinPath(folder, base + std::string(kTicketExtension));
    try {
      if (sys::readFile(drop.marker).compare(0, kMarkerText.size(), kMarkerText) != 0) continue;
    } catch (const rt::Error&) {
      continue;  // gone or unreadable since the listing: the next pass looks again
    }
    drops.push_back(std::move(drop));
  }
  return drops;
}

DropPages dropPages(const Drop& drop) {
  std::map<long, std::vector<std::string>> byNumber;
  for (const sys::DirEntry& entry : sys::listFolder(drop.folder)) {
    if (entry.isFolder()) continue;
    if (const long n = pageNumberOf(drop, entry.name); n > 0) {
      byNumber[n].push_back(sys::joinPath(drop.folder, entry.name));
    }
  }
  DropPages pages;
  if (byNumber.empty()) {
    pages.problems.push_back("The job holds no page image.");
    return pages;
  }
  long expected = 1;
  for (const auto& [n, files] : byNumber) {
    for (; expected < n; ++expected) pages.problems.push_back("Page " + std::to_string(expected) + " is missing.");
    if (files.size() > 1) pages.problems.push_back("Page " + std::to_string(n) + " is given more than once.");
    pages.files.push_back(files.front());
    expected = n + 1;
  }
  return pages;
}

std::vector<std::string> dropFiles(const Drop& drop) {
  std::vector<std::string> files;
  for (const sys::DirEntry& entry : sys::listFolder(drop.folder)) {
    if (entry.isFolder()) continue;
    const std::string path = sys::joinPath(drop.folder, entry.name);
    if (path == drop.ticket || path == drop.marker || pageNumberOf(drop, entry.name) > 0) files.push_back(path);
  }
  return files;
}

JobTicket readTicket(const std::string& path) {
  if (!sys::fileExists(path)) rt::raise(rt::err::FileNotFound, "", "The job ticket " + path + " is missing.");
  auto value = [&](const char* key) {
    return sys::getProfileString(kTicketSection, key, "", kTicketValueLength, path);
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
