// The hub server on a busy hub: clients write drops while two servers poll a
// watched folder that holds thousands of other files. A listing of a large folder
// taken while a drop is written may hold its marker without the files written
// before it; no drop may be lost or converted twice for that. (A test of its own:
// under the sanitizers it runs for a minute or so.)
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/Table.h"

namespace folvex::hub {
namespace {

TEST(HubServerBusyTest, DropsWrittenWhileTwoServersPollAreEachConvertedOnce) {
  auto clock = std::make_shared<sys::VirtualClock>();
  clock->setAutoAdvance(true);  // lock retries pause on the clock
  sys::ScopedClock scoped(clock);
  const std::string hubFolder = sys::createWorkingFolder("hub");
  auto first = std::make_unique<HubServer>(hubFolder, ServerOptions{.station = "ST1"});
  auto second = std::make_unique<HubServer>(hubFolder, ServerOptions{.station = "ST2"});
  createWorkflow(first->paths(), {"WF1"}, "test");
  const Workflow wf = workflowFolders(first->paths(), "WF1");

  // Other files of the folder: what clients and people leave there over the years.
  constexpr int kOthers = 12000;
  for (int i = 0; i < kOthers; ++i) std::ofstream(sys::joinPath(wf.watchedFolder, "other" + std::to_string(i) + ".dat")) << "x";

  constexpr int kDrops = 400;
  std::atomic<bool> written{false};
  std::thread client([&] {
    const std::string page = samples::jpeg();
    // Written as a client on another machine writes them, one file after the other.
    for (int i = 0; i < kDrops; ++i) {
      const std::string doc = sys::joinPath(wf.watchedFolder, "OC" + std::to_string(i));
      std::ofstream(doc + ".jpg.job", std::ios::binary) << "[Metadata]\r\nTitle=\"T\"\r\n";
      std::ofstream(doc + "_00001.jpg", std::ios::binary) << page;
      std::ofstream(doc + ".jpg.end", std::ios::binary) << "END FILE\r\n";
    }
    written = true;
  });
  // A job the other server holds is left for a later pass, so once the client is
  // done both go on until no marker is left (within a bound, so a fault ends the test).
  auto markersLeft = [&] { return !sys::listFolder(wf.watchedFolder, "*.end").empty(); };
  auto poll = [&](HubServer& server) {
    return std::thread([&] {
      for (int after = 0; after < 200;) {
        const bool clientDone = written.load();
        server.runOnce();
        if (clientDone && (++after, !markersLeft() && server.inProgress() == 0)) break;
      }
    });
  };
  std::thread one = poll(*first);
  std::thread two = poll(*second);
  client.join();
  one.join();
  two.join();

  std::map<std::string, int> finished;
  int withErrors = 0;
  auto table = xb::Table::open(first->paths().finishedDoc());
  for (bool on = table->top(); on; on = table->skip()) {
    ++finished[table->getText("DOCNAME")];
    if (wholeNumber(*table, table->fieldIndex("STATUS")) != docstatus::Finished) ++withErrors;
  }
  EXPECT_EQ(withErrors, 0);
  EXPECT_EQ(finished.size(), static_cast<size_t>(kDrops));
  for (const auto& [doc, times] : finished) EXPECT_EQ(times, 1) << doc;
  int pdfs = 0;
  for (const sys::DirEntry& entry : sys::listFolder(wf.outputFolder)) pdfs += sys::extensionOf(entry.name) == ".pdf";
  EXPECT_EQ(pdfs, kDrops);
  for (const auto& [doc, times] : finished) EXPECT_TRUE(sys::fileExists(sys::joinPath(wf.outputFolder, doc + ".pdf"))) << doc;
  // Nothing of any drop is left behind: only the other files.
  EXPECT_EQ(sys::listFolder(wf.watchedFolder).size(), static_cast<size_t>(kOthers));
}

}  // namespace
}  // namespace folvex::hub
