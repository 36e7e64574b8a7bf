// Station records: the row they expose, the event types, and a record a client
// creates by program identifier.
#include "Notifier/CaptureStationRecord.h"

#include <gtest/gtest.h>

#include "Notifier/NotifierTypes.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"

namespace notifier {
namespace {

// The creator is one character longer than its field can hold, to show the cut, and the machine is
// filled although the record has no property for it.
RecordBlock<StationRecordData> oneRow(int32_t type) {
  RecordBlock<StationRecordData> block(1);
  block[0].RecordTime = 45000.25;
  putText(block[0].DocName, "OC42");
  putText(block[0].Machine, "SCAN01");
  block[0].Type = type;
  putText(block[0].Creator, std::string(64, 'c'));
  block[0].RecordNum = 3;
  putText(block[0].Message, "Page 2 could not be read");
  putText(block[0].Workflow, "WF1");
  return block;
}

TEST(CaptureStationRecordTest, PropertiesShowTheRow) {
  rt::Ref<ICaptureStationRecord> r = newCaptureStationRecord(oneRow(SL_ERROR));
  EXPECT_EQ(r->get_DocName(), "OC42");
  EXPECT_EQ(r->get_Type(), SL_ERROR);
  // 64 characters went in and 63 come out: putText cuts a long text to fit instead of failing.
  EXPECT_EQ(r->get_Creator(), std::string(63, 'c'));
  EXPECT_EQ(r->get_RecordNum(), 3);
  EXPECT_EQ(r->get_Message(), "Page 2 could not be read");
  EXPECT_EQ(r->get_Workflow(), "WF1");
  EXPECT_EQ(r->get_RecordTime().days, 45000.25);
  EXPECT_EQ(rt::getProperty(r.get(), "Message").asString(), "Page 2 could not be read");
  // The row does hold a machine, so the error comes from the missing property, not from an empty
  // column.
  EXPECT_THROW(rt::getProperty(r.get(), "Machine"), rt::Error) << "the machine has no property";
}

// Types 1 to 5 pass through unchanged. The cases just outside, 0 and 6, and the negative -3 give
// 0, so a caller never sees a number that is not in the list.
TEST(CaptureStationRecordTest, TypesOutsideTheListGiveZero) {
  struct Case {
    int32_t type, expected;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 0}, {6, 0}, {-3, 0}};
  for (const Case& c : cases) EXPECT_EQ(newCaptureStationRecord(oneRow(c.type))->get_Type(), c.expected) << c.type;
}

TEST(CaptureStationRecordTest, PropertiesHaveTheDispatchIdsOneToSevenInOrder) {
  rt::Ref<ICaptureStationRecord> r = newCaptureStationRecord(oneRow(1));
  const char* names[] = {"DocName", "Type", "Creator", "RecordNum", "Message", "Workflow", "RecordTime"};
  int32_t id = 1;
  // Position in the array gives the expected id, from DocName at 1 to RecordTime at 7, so the
  // order of the names matters.
  for (const char* name : names) EXPECT_EQ(r->idOfName(name), id++) << name;
}

// Such a record has no row behind it, so 0 for the type here means no event, the same answer as
// for an unknown type.
TEST(CaptureStationRecordTest, RecordMadeByAClientHasNoRowAndAnswersEmpty) {
  rt::Ref<ICaptureStationRecord> r = rt::CreateObjectAs<ICaptureStationRecord>(kProgIdCaptureStationRecord);
  EXPECT_EQ(r->get_DocName(), "");
  EXPECT_EQ(r->get_Type(), 0);
  EXPECT_EQ(r->get_Creator(), "");
  EXPECT_EQ(r->get_RecordNum(), 0);
  EXPECT_EQ(r->get_Message(), "");
  EXPECT_EQ(r->get_Workflow(), "");
  EXPECT_EQ(r->get_RecordTime().days, 0);
  EXPECT_EQ(rt::getProperty(r.get(), "Type").asLong(), 0);
}

}  // namespace
}  // namespace notifier
