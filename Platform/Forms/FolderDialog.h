// The folder dialog as a service, in the two forms a client can call it:
//  - the automation form answers a folder object for the chosen item (its
//    Items().Item() answers IsFileSystem and Path), or null when cancelled; it raises
//    when the automation form is not available, so that a client can fall back;
//  - the function form answers the chosen item's file-system path, or nothing when
//    cancelled or when the item is no file-system folder.
// The view installs a service that shows the dialog to a person; the default,
// without a view, answers every request as cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Runtime/Object.h"

namespace forms {

// Dialog flags.
namespace folderFlag {
inline constexpr int32_t ReturnOnlyFileSystemDirs = 1;
inline constexpr int32_t EditBox = 16;
}  // namespace folderFlag

struct FolderRequest {
  int32_t owner = 0;  // the window handle that owns the dialog
  std::string title;  // the text above the folder tree
  int32_t flags = 0;
};

class FolderDialogService {
 public:
  virtual ~FolderDialogService() = default;
  virtual rt::Ref<rt::Object> browseForFolderObject(const FolderRequest& request) = 0;
  virtual std::optional<std::string> browseForFolderPath(const FolderRequest& request) = 0;
};

FolderDialogService& folderDialogs();
FolderDialogService* setFolderDialogs(FolderDialogService* service);

// The folder object of the automation form for one chosen item.
rt::Ref<rt::Object> makeFolderObject(std::string path, bool isFileSystem);

}  // namespace forms
