#include "Platform/Forms/FileListBox.h"

#include "Platform/Runtime/Text.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace forms {

FileListBox::FileListBox() { setSorted(true); }

void FileListBox::Refresh() {
  std::vector<std::string> patterns = rt::split(pattern_, ";");
  std::vector<sys::DirEntry> entries = path_.empty() ? std::vector<sys::DirEntry>{} : sys::listFolder(path_, "*");
  Clear();
  for (const sys::DirEntry& e : entries) {
    if (e.isFolder()) continue;
    if ((e.attributes & sys::attr::Hidden) && !hidden_) continue;
    if ((e.attributes & sys::attr::System) && !system_) continue;
    for (const std::string& p : patterns) {
      if (sys::matchesWildcard(rt::trim(p), e.name)) {
        AddItem(e.name);
        break;
      }
    }
  }
}

void FileListBox::setPath(const std::string& path) {
  std::string previous = path_;
  path_ = path;
  try {
    Refresh();
  } catch (...) {
    path_ = previous;
    throw;
  }
  fire(PathChange);
}

void FileListBox::setPattern(const std::string& pattern) {
  pattern_ = pattern;
  Refresh();
  fire(PatternChange);
}

void FileListBox::setHidden(bool on) {
  hidden_ = on;
  Refresh();
}

void FileListBox::setSystem(bool on) {
  system_ = on;
  Refresh();
}

const MemberTable& FileListBox::members() const {
  static const MemberTable table = [] {
    MemberTable t;
    MemberBuilder<FileListBox> b(t);
    addListBoxMembers(b);
    b.prop("Path", [](FileListBox& c) { return c.Path(); },
           [](FileListBox& c, const rt::Variant& v) { c.setPath(rt::CStr(v)); });
    b.prop("Pattern", [](FileListBox& c) { return c.Pattern(); },
           [](FileListBox& c, const rt::Variant& v) { c.setPattern(rt::CStr(v)); });
    b.prop("Hidden", [](FileListBox& c) { return c.Hidden(); },
           [](FileListBox& c, const rt::Variant& v) { c.setHidden(rt::CBool(v)); });
    b.prop("System", [](FileListBox& c) { return c.System(); },
           [](FileListBox& c, const rt::Variant& v) { c.setSystem(rt::CBool(v)); });
    b.readOnly("FileName", [](FileListBox& c) { return c.FileName(); });
    return t;
  }();
  return table;
}

}  // namespace forms
