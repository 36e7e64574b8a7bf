// A long run through one workflow's queue: thousands of documents taken on and
// ended one after the other. The queue reuses the rows of ended documents, so its
// table and index hold about as many rows as documents in progress however long
// the server runs, and the server still takes jobs at the end. (A test of its
// own: under the sanitizers it runs for a minute or more.)
#include <gtest/gtest.h>

#include <memory>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/HubServer.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/Table.h"

namespace folvex::hub {
namespace {

TEST(HubQueueLongRunTest, ThousandsOfDocumentsPassThroughOneWorkflowsQueue) {
  sys::ScopedClock clock(std::make_shared<sys::VirtualClock>());
  HubServer server(sys::createWorkingFolder("hub"));
  const HubPaths& hub = server.paths();
  createWorkflow(hub, {"WF1"}, "test");
  const Workflow wf = workflowFolders(hub, "WF1");
  const std::string docs = sys::joinPath(hub.workflowFolder("WF1"), "DOCS");

  constexpr int kDocuments = 2200;
  for (int i = 0; i < kDocuments; ++i) {
    SCOPED_TRACE(i);
    const std::string doc = "D" + std::to_string(i);
    {
      HeldLockFile submissions(hub.submissionLock("WF1"));
      ASSERT_FALSE(queueHolds(hub, "WF1", doc));
      enqueueDocument(hub, {"WF1", doc, doc + ".jpg.job", wf.watchedFolder, sys::joinPath(docs, doc),
                            sys::computerName(), sys::computerName()});
      ASSERT_TRUE(queueHolds(hub, "WF1", doc));
    }
    dequeueDocument(hub, "WF1", doc, sys::computerName());
  }
  EXPECT_EQ(xb::Table::open(hub.queueTable("WF1"))->recCount(), 1u);
  EXPECT_EQ(xb::Table::open(hub.docInfoTable("WF1"))->recCount(), 1u);

  sys::writeFile(sys::joinPath(wf.watchedFolder, "OC1.jpg.job"), "[Metadata]\r\nTitle=\"T\"\r\n");
  sys::writeFile(sys::joinPath(wf.watchedFolder, "OC1_00001.jpg"), samples::jpeg());
  sys::writeFile(sys::joinPath(wf.watchedFolder, "OC1.jpg.end"), "END FILE\r\n");
  EXPECT_EQ(server.runOnce(), 1);
  EXPECT_TRUE(sys::fileExists(sys::joinPath(wf.outputFolder, "OC1.pdf")));
}

}  // namespace
}  // namespace folvex::hub
