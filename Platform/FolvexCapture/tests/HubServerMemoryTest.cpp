// The memory a job of many grey pages takes: each page is decoded, compressed
// and its decoded samples let go before the next, so the peak of the process
// does not grow with the number of pages.
//
// The job runs in a child (this test program started again with the child's
// test alone), which reports the peak of its resident memory (VmHWM). The child
// runs with the address sanitizer's quarantine off where the build has one:
// freed buffers held back for checking would count as memory in use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"

namespace folvex::hub {
namespace {

constexpr const char* kChildHub = "QOR_MEMORY_CHILD_HUB";
constexpr int64_t kChildTimeoutMs = 240000;

// The peak resident memory of this process in KiB, from /proc.
int64_t peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// The child: converts the drop waiting in the hub it is given, then reports its peak.
TEST(HubServerMemoryChild, ConvertsTheWaitingJob) {
  const char* hub = std::getenv(kChildHub);
  if (!hub) GTEST_SKIP() << "run by HubServerMemoryTest only";
  HubServer server(hub);
  EXPECT_EQ(server.runOnce(), 1);
  std::ofstream(sys::joinPath(hub, "peak.txt")) << peakKiB();
}

class HubServerMemoryTest : public ::testing::Test {
 protected:
  // The peak memory in KiB of a child converting one document of `pages` grey
  // letter pages (300 dpi, 8.4 MB of samples each).
  int64_t peakOfJob(int pages) {
    const std::string hub = sys::createWorkingFolder("hub");
    {
      HubServer setup(hub);
      createWorkflow(setup.paths(), {"WF1"}, "test");
    }
    const Workflow wf = workflowFolders(HubPaths(hub), "WF1");
    const std::string in = wf.watchedFolder;
    sys::writeFile(sys::joinPath(in, "OC1.tif.job"), "[Metadata]\r\nTitle=\"T\"\r\n");
    for (int n = 1; n <= pages; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "OC1_%05d.tif", n);
      sys::writeFile(sys::joinPath(in, name), page_);
    }
    sys::writeFile(sys::joinPath(in, "OC1.tif.end"), "END FILE\r\n");

    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    const std::string saved = asan;
    asan += (asan.empty() ? "" : ":") + std::string("quarantine_size_mb=0:detect_leaks=0");
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ::setenv(kChildHub, hub.c_str(), 1);
    const std::shared_ptr<sys::Process> child =
        sys::Process::start({sys::runningProgramPath(), "--gtest_filter=HubServerMemoryChild.*"});
    ::unsetenv(kChildHub);
    if (saved.empty()) ::unsetenv("ASAN_OPTIONS");
    else ::setenv("ASAN_OPTIONS", saved.c_str(), 1);
    if (!child->wait(kChildTimeoutMs)) {
      child->kill();
      ADD_FAILURE() << "the child did not end";
      return -1;
    }
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_TRUE(sys::fileExists(sys::joinPath(wf.outputFolder, "OC1.pdf")));
    std::ifstream peak(sys::joinPath(hub, "peak.txt"));
    int64_t kib = -1;
    peak >> kib;
    return kib;
  }

  const std::string page_ = samples::tiff(1, samples::TiffCoding::Gray, {2550, 3300, 300});
};

TEST_F(HubServerMemoryTest, FortyGreyPagesPeakAsHighAsOne) {
  const int64_t one = peakOfJob(1);
  const int64_t forty = peakOfJob(40);
  ASSERT_GT(one, 0);
  ASSERT_GT(forty, 0);
  // Keeping each page's decoded size would add 39 x 8.4 MB; what each page
  // keeps compressed is a few kilobytes.
  EXPECT_LT(forty - one, 64 * 1024) << "one page: " << one << " KiB, forty pages: " << forty << " KiB";
}

}  // namespace
}  // namespace folvex::hub
