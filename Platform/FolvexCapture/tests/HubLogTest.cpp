#include "Platform/FolvexCapture/HubLog.h"

#include <gtest/gtest.h>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubSetup.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Folders.h"

namespace folvex::hub {
namespace {

TEST(HubLogTest, ErrorListsHoldOnlyWholeRecordNumbers) {
  EXPECT_EQ(joinErrorList({}), "");
  EXPECT_EQ(joinErrorList({12, 15}), "12|15");
  // 100000 written 40 times takes 279 characters; the field holds 240.
  const std::string list = joinErrorList(std::vector<uint32_t>(40, 100000));
  EXPECT_EQ(list.size(), 34u * 7 - 1);
  EXPECT_EQ(list.substr(list.size() - 7), "|100000");
}

class SystemLogTest : public ::testing::Test {
 protected:
  SystemLogTest() { createHubTree(paths_); createStationTable(paths_, "ST1"); }

  std::string field(uint32_t row, DocLogField f) {
    std::unique_ptr<xb::Table> t = xb::Table::open(paths_.activeDoc());
    t->go(row);
    return t->getText(docLogFields()[f].name);
  }

  sys::ScopedClock clock_{std::make_shared<sys::VirtualClock>()};
  HubPaths paths_{sys::createWorkingFolder("hub")};
  SystemLog log_{paths_, "MACHINE1", "ST1", "test"};
};

// A client that deletes the document while it is converted blanks its row; the
// server must then write nothing more for it, and no other document's row.
TEST_F(SystemLogTest, ARowBlankedByAClientIsLeftAlone) {
  const uint32_t row = log_.submit("OC1", "WF1", "test");
  EXPECT_EQ(field(row, D_STATUS), "253");
  {
    std::unique_ptr<xb::Table> t = xb::Table::open(paths_.activeDoc());
    t->go(row);
    t->blank();
    t->flush();
  }
  EXPECT_FALSE(log_.setStatus(row, "OC1", docstatus::Active));
  EXPECT_FALSE(log_.finish(row, "OC1", docstatus::Finished, ""));
  EXPECT_EQ(xb::Table::open(paths_.finishedDoc())->recCount(), 0u);

  // The free row goes to the next document, which the old one's calls cannot touch.
  EXPECT_EQ(log_.submit("OC2", "WF1", "test"), row);
  EXPECT_FALSE(log_.markHung(row, "OC1", ""));
  EXPECT_EQ(field(row, D_DOCNAME), "OC2");
  EXPECT_EQ(field(row, D_MACHINE), "MACHINE1");
}

TEST_F(SystemLogTest, EventsGoToTheDocumentLogAndTheStationsTable) {
  EXPECT_EQ(log_.event("OC1", "WF1", eventtype::Error, "first"), 1u);
  EXPECT_EQ(log_.event("OC1", "WF1", eventtype::Information, "second"), 2u);
  std::unique_ptr<xb::Table> station = xb::Table::open(paths_.stationTable("ST1"));
  ASSERT_EQ(station->recCount(), 2u);
  station->go(1);
  EXPECT_EQ(station->getText("MESSAGE"), "first");
  EXPECT_EQ(station->getInteger("TYPE"), eventtype::Error);
  EXPECT_EQ(station->getText("CREATOR"), "test");
}

}  // namespace
}  // namespace folvex::hub
