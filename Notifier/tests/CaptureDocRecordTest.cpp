// Document records: the row they expose, the status mapping, the block each owns
// and frees once, and a record a client creates by program identifier.
#include "Notifier/CaptureDocRecord.h"

#include <gtest/gtest.h>

#include "Notifier/NewLog.h"
#include "Notifier/NotifierTypes.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"

namespace notifier {
namespace {

// Gives each column that has a property its own value, so a getter wired to the wrong field shows
// up. The creator has a letter outside ASCII, and the three times are exact in binary (45001.5,
// 45001.75, 45002), which lets the tests compare doubles with plain equality.
RecordBlock<DocRecordData> oneRow(int32_t status) {
  RecordBlock<DocRecordData> block(1);
  putText(block[0].DocName, "OC42");
  putText(block[0].Workflow, "WF1");
  putText(block[0].TaskCreator, "Zoë");
  putText(block[0].Machine, "SCAN01");
  putText(block[0].ErrorList, "12|15");
  block[0].Status = status;
  block[0].RecordNum = 7;
  block[0].SubmitTime = 45001.5;
  block[0].StartTime = 45001.75;
  block[0].FinishedTime = 45002;
  return block;
}

// The block holds the raw code 255, but the getter must answer the mapped state. The late-bound
// part asks for "docname" in lower case, so the lookup by name has to ignore case.
TEST(CaptureDocRecordTest, PropertiesShowTheRow) {
  rt::Ref<ICaptureDocRecord> r = newCaptureDocRecord(oneRow(255));
  EXPECT_EQ(r->get_DocName(), "OC42");
  EXPECT_EQ(r->get_Workflow(), "WF1");
  EXPECT_EQ(r->get_TaskCreator(), "Zoë");
  EXPECT_EQ(r->get_Machine(), "SCAN01");
  EXPECT_EQ(r->get_Status(), DS_ACTIVE);
  EXPECT_EQ(r->get_RecordNum(), 7);
  EXPECT_EQ(r->get_SubmitTime().days, 45001.5);
  EXPECT_EQ(r->get_StartTime().days, 45001.75);
  EXPECT_EQ(r->get_FinishedTime().days, 45002);
  EXPECT_EQ(r->get_ErrorList(), "12|15");

  // Late-bound, as hosts read it.
  EXPECT_EQ(rt::getProperty(r.get(), "docname").asString(), "OC42");
  EXPECT_EQ(rt::getProperty(r.get(), "Status").asLong(), DS_ACTIVE);
  EXPECT_EQ(r->idOfName("ErrorList"), dispid_docrecord::ErrorList);
}

// The mapping goes by exact value, not by range: 254 lies between two known codes and still gives
// 0, as do 0 and -1.
TEST(CaptureDocRecordTest, StatusCodesMapToDocumentStates) {
  struct Case {
    int32_t code, status;
  } cases[] = {{253, 1}, {255, 2}, {252, 3}, {508, 4}, {251, 5}, {254, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(newCaptureDocRecord(oneRow(c.code))->get_Status(), c.status) << c.code;
}

TEST(CaptureDocRecordTest, PropertiesHaveTheDispatchIdsOneToTenInOrder) {
  rt::Ref<ICaptureDocRecord> r = newCaptureDocRecord(oneRow(255));
  const char* names[] = {"DocName",   "Workflow",   "TaskCreator", "Machine",      "Status",
                         "RecordNum", "SubmitTime", "StartTime",   "FinishedTime", "ErrorList"};
  int32_t id = 1;
  // The id steps on after each comparison, so DocName is checked against 1 and ErrorList against
  // 10.
  for (const char* name : names) EXPECT_EQ(r->idOfName(name), id++) << name;
}

TEST(CaptureDocRecordTest, EachRecordFreesItsOwnBlockOnce) {
  test::HubFixture hub;
  hub.activeDocs({{.docName = "OC42", .workflow = "WF1", .submitted = 45001, .status = 252}, {.blank = true}});
  // Taken as a baseline because the count is not this test's own; only differences from it are
  // checked.
  const int64_t before = liveRecordBlocks();
  rt::Ref<ICaptureDocRecord> a, b;
  for (rt::Ref<ICaptureDocRecord>* out : {&a, &b}) {
    RecordBlock<DocRecordData> block;
    int32_t last = 1;
    ASSERT_EQ(ReadActiveDocs(1, last, block, hub.path()), result::Success);
    *out = newCaptureDocRecord(std::move(block));
    // The move handed ownership to the record, so the local block is empty and frees nothing at
    // the end of its scope.
    EXPECT_FALSE(block);
  }
  EXPECT_EQ(liveRecordBlocks(), before + 2) << "two reads, two blocks";
  EXPECT_EQ(a->get_DocName(), "OC42");
  EXPECT_EQ(b->get_Status(), DS_FINISHED);

  // A second reference to the same record, not a copy: dropping `a` leaves the count at before +
  // 2, and only dropping the alias frees that block.
  rt::Ref<ICaptureDocRecord> alias = a;
  a.reset();
  EXPECT_EQ(liveRecordBlocks(), before + 2) << "still referenced";
  alias.reset();
  EXPECT_EQ(liveRecordBlocks(), before + 1);
  b.reset();
  EXPECT_EQ(liveRecordBlocks(), before);
}

// Unlike a record made by a client, this one owns a block; its single row is just never filled.
TEST(CaptureDocRecordTest, BlankRowGivesEmptyTexts) {
  RecordBlock<DocRecordData> block(1);
  rt::Ref<ICaptureDocRecord> r = newCaptureDocRecord(std::move(block));
  EXPECT_EQ(r->get_DocName(), "");
  EXPECT_EQ(r->get_Status(), 0);
}

// No block stands behind this record, so each getter must cope with its absence and give an empty
// text or zero.
TEST(CaptureDocRecordTest, RecordMadeByAClientHasNoRowAndAnswersEmpty) {
  rt::Ref<ICaptureDocRecord> r = rt::CreateObjectAs<ICaptureDocRecord>(kProgIdCaptureDocRecord);
  EXPECT_EQ(r->get_DocName(), "");
  EXPECT_EQ(r->get_Workflow(), "");
  EXPECT_EQ(r->get_TaskCreator(), "");
  EXPECT_EQ(r->get_Machine(), "");
  EXPECT_EQ(r->get_Status(), 0);
  EXPECT_EQ(r->get_RecordNum(), 0);
  EXPECT_EQ(r->get_SubmitTime().days, 0);
  EXPECT_EQ(r->get_ErrorList(), "");
  EXPECT_EQ(rt::getProperty(r.get(), "FinishedTime").asDate().days, 0);
  EXPECT_TRUE(rt::CreateObjectAs<ICaptureDocRecord>(kProgIdCaptureDocRecord1));
}

}  // namespace
}  // namespace notifier
