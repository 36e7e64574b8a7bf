// The queue upkeep of one workflow over a long life: documents taken on and ended
// by the hub's own enqueue and dequeue, a few in the queue at any time. The queue
// table's rows are reused and its tags stay whole and shallow, so writes are never
// refused. 20,000 documents, the hub's long life (some minutes in the sanitizer
// build); HUB_QUEUE_DOCUMENTS sets another count for a quick run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/tests/TempDir.h"

namespace folvex::hub {
namespace {

std::string documentName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "OC%08d", i);
  return name;
}

TEST(HubQueueRun, ThousandsOfDocumentsThroughOneWorkflow) {
  xb::test::TempDir dir;
  const HubPaths hub(dir.path());
  createHubTree(hub);
  createWorkflow(hub, {"WF1"}, "test");
  const char* asked = std::getenv("HUB_QUEUE_DOCUMENTS");
  const int kDocuments = asked ? std::atoi(asked) : 20000;
  constexpr int kInQueue = 8;
  ASSERT_GT(kDocuments, 2 * kInQueue);
  std::deque<std::string> queued;
  for (int i = 0; i < kDocuments; ++i) {
    QueueEntry e{"WF1", documentName(i), "ticket" + std::to_string(i) + ".xml", dir.path() + "/IN",
                 "WORKFLOWS/WF1/" + documentName(i), "PC1", "STATION1"};
    {
      HeldLockFile submissions(hub.submissionLock("WF1"));
      ASSERT_NO_THROW(enqueueDocument(hub, e)) << "document " << i;
    }
    queued.push_back(e.document);
    if (queued.size() > kInQueue) {
      ASSERT_NO_THROW(dequeueDocument(hub, "WF1", queued.front(), "STATION1")) << "document " << i;
      queued.pop_front();
    }
  }
  EXPECT_TRUE(queueHolds(hub, "WF1", queued.back()));
  EXPECT_TRUE(queueHolds(hub, "WF1", queued.front()));
  EXPECT_FALSE(queueHolds(hub, "WF1", documentName(kDocuments - kInQueue - 1)));
  EXPECT_FALSE(queueHolds(hub, "WF1", documentName(0)));

  // Every tag holds each record once, in key order, and is at most one level deeper
  // than the same keys built whole.
  auto table = xb::Table::open(hub.queueTable("WF1"));
  // The rows of ended documents are taken again: the table holds about as many rows
  // as documents in the queue at once, however many went through it.
  EXPECT_LE(table->recCount(), static_cast<uint32_t>(kInQueue + 1));
  const std::string cdxPath = xb::companionPath(hub.queueTable("WF1"), ".CDX");
  const xb::File cdx = xb::File::openShared(cdxPath);
  const xb::PageSource source = [&cdx](uint64_t offset, size_t length) { return cdx.readAt(offset, length); };
  for (const xb::TagInfo& info : xb::readDirectory(source, cdx.size())) {
    SCOPED_TRACE(info.name);
    const xb::TagRef ref = table->tag(info.name);
    const std::vector<xb::KeyEntry> keys = table->tagKeys(ref);
    std::vector<uint32_t> records;
    for (const xb::KeyEntry& k : keys) records.push_back(k.recNo);
    std::sort(records.begin(), records.end());
    ASSERT_EQ(records.size(), static_cast<size_t>(table->recCount()));
    for (size_t n = 0; n < records.size(); ++n) ASSERT_EQ(records[n], n + 1);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), xb::keyLess));
    const char trail = info.name == "DOCTAG" || info.name == "QUEUETAG" ? ' ' : '\0';
    EXPECT_LE(xb::tagDepth(source, cdx.size(), info.header, trail), xb::wholeDepth(keys, info.header.keyLength, trail) + 1);
  }
  // The keys are those of the records: the documents still queued by name, the rest blank.
  const xb::TagRef docTag = table->tag("DocTag");
  table->selectTag(docTag);
  std::vector<std::string> names;
  for (bool on = table->top(); on; on = table->skip())
    if (!table->getText("DocName").empty()) names.push_back(table->getText("DocName"));
  EXPECT_EQ(names, std::vector<std::string>(queued.begin(), queued.end()));
}

}  // namespace
}  // namespace folvex::hub
