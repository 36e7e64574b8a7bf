// A file list box: the files of one folder whose names match Pattern (one or more
// wildcard patterns separated by ";", letter case ignored), sorted by name. Folders
// are never listed; hidden and system files only when asked for.
#pragma once

#include <functional>
#include <string>

#include "Platform/Forms/ListBox.h"

namespace forms {

class FileListBox : public ListBox {
 public:
  FileListBox();
  std::string typeName() const override { return "FileListBox"; }

  const std::string& Path() const { return path_; }
  // Reads the folder (76 when it does not exist) and raises PathChange.
  void setPath(const std::string& path);
  const std::string& Pattern() const { return pattern_; }
  void setPattern(const std::string& pattern);
  bool Hidden() const { return hidden_; }
  void setHidden(bool on);
  bool System() const { return system_; }
  void setSystem(bool on);
  // The selected file's name ("" when none).
  std::string FileName() const { return Text(); }
  // Reads the folder again.
  void Refresh() override;

  Event<void()> PathChange, PatternChange;

 protected:
  const MemberTable& members() const override;

 private:
  std::string path_;
  std::string pattern_ = "*.*";
  bool hidden_ = false;
  bool system_ = false;
};

}  // namespace forms
