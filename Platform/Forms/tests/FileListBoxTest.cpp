// File list boxes over a private working folder.
#include "Platform/Forms/FileListBox.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Forms/Form.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace forms {
namespace {

TEST(FileListBoxTest, ListsTheMatchingFilesOfAFolder) {
  std::string dir = sys::createWorkingFolder("filelist");
  for (const char* name : {"b.TIF", "a.tif", "c.txt", "hidden.tif"}) sys::writeFile(sys::joinPath(dir, name), "x");
  sys::setAttributes(sys::joinPath(dir, "hidden.tif"), sys::attr::Hidden);
  sys::createFolder(sys::joinPath(dir, "sub.tif"));
  auto form = rt::make<Form>();
  FileListBox& files = form->add<FileListBox>("fil");
  int pathChanges = 0;
  files.PathChange = [&] { ++pathChanges; };
  files.setPattern("*.tif;*.txt");
  files.setPath(dir);
  std::vector<std::string> names;
  for (int32_t i = 0; i < files.ListCount(); ++i) names.push_back(files.List(i));
  EXPECT_EQ(names, (std::vector<std::string>{"a.tif", "b.TIF", "c.txt"}));
  files.setPattern("*.TIF");
  EXPECT_EQ(files.ListCount(), 2);
  files.setListIndex(1);
  EXPECT_EQ(files.FileName(), "b.TIF");
  EXPECT_THROW(files.setPath(sys::joinPath(dir, "missing")), rt::Error);
  EXPECT_EQ(files.Path(), dir);
  EXPECT_EQ(pathChanges, 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace forms
