#include "Platform/System/HelpService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"

namespace sys {
namespace {

class DesktopHelpTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = createWorkingFolder("help"); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The viewer runs on its own; wait (bounded) until it has left its note.
  std::string noteOfViewer(const std::string& note) {
    for (int i = 0; i < 500 && !fileExists(note); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fileExists(note) ? readFile(note) : std::string("(viewer left no note)");
  }

  std::string dir;
};

TEST_F(DesktopHelpTest, TheViewerGetsTheAbsolutePathAsOneArgumentWithoutAShell) {
  std::string note = joinPath(dir, "argument");
  // A stand-in viewer that writes its one file argument (the first after the
  // program's own name) to the note, then renames it into place.
  DesktopHelp viewer({"/bin/sh", "-c", "printf %s \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", note});

  std::string oldFolder = currentFolder();
  setCurrentFolder(dir);
  bool started = viewer.show({HelpRequest::HtmlHelp, "-a b;$(echo x).chm", 15});
  setCurrentFolder(oldFolder);

  ASSERT_TRUE(started);
  EXPECT_EQ(noteOfViewer(note), joinPath(dir, "-a b;$(echo x).chm"));
}

TEST(HelpService, AViewerThatCannotBeStartedIsReported) {
  DesktopHelp missing({"/nonexistent/help-viewer"});
  EXPECT_FALSE(missing.show({HelpRequest::WinHelp, "/x.hlp", 0}));
}

TEST(HelpService, TheInstalledServiceReceivesTheRequests) {
  RecordingHelp recorder;
  setHelp(&recorder);
  EXPECT_TRUE(help().show({HelpRequest::WinHelp, "a.hlp", 7}));
  recorder.setAvailable(false);
  EXPECT_FALSE(help().show({HelpRequest::HtmlHelp, "b.chm", 0}));
  setHelp(nullptr);

  auto seen = recorder.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, HelpRequest::WinHelp);
  EXPECT_EQ(seen[0].file, "a.hlp");
  EXPECT_EQ(seen[0].contextId, 7);
  EXPECT_EQ(seen[1].kind, HelpRequest::HtmlHelp);
}

}  // namespace
}  // namespace sys
