// The system log readers on fixture hubs: counts, rows by submission position and
// by record number, event rows from a list, a document's active row and the
// blanking of its rows.
#include "Notifier/NewLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "Notifier/ResultCodes.h"
#include "Notifier/SearchKey.h"
#include "Notifier/tests/HubFixture.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/XBase/Fixture.h"

namespace notifier {
namespace {

using test::DocLogRow;
using test::EventRow;
using test::HubFixture;

// The start lies half a day after the submission, so 45001.25 gives 45001.75. Both are exact in
// binary and survive the trip through text. A submitted value of 0 makes a row that the active
// count leaves out.
DocLogRow doc(std::string name, double submitted, std::string workflow = "WF1", int32_t status = 255) {
  return DocLogRow{.docName = std::move(name), .submitter = "alice", .workflow = std::move(workflow),
                   .machine = "SCAN01", .start = submitted + 0.5, .finish = 0, .submitted = submitted,
                   .status = status, .errors = "3|4"};
}

// Takes a record number without being a document, which sets record numbers apart from submission
// positions.
DocLogRow blankDoc() { return DocLogRow{.blank = true}; }

// The fields other than message and type are fixed, so tests tell event rows apart by their
// message.
EventRow event(std::string message, int32_t type = 1) {
  return EventRow{.dateTime = 45000.75, .docName = "OC42", .machine = "SCAN01", .creator = "agent",
                  .type = type, .message = std::move(message), .workflow = "WF1"};
}

// Starts each test with a hub that has its folders but no tables. A test writes just the tables it
// needs, and leaving one out is how the missing-table cases are made.
class NewLogTest : public ::testing::Test {
 protected:
  // The clock moves by itself, so waits for a locked row or table can run out without the test
  // stepping in.
  NewLogTest() : clock_(std::make_shared<sys::VirtualClock>()), scoped_(clock_) { clock_->setAutoAdvance(true, 100); }

  // Gives the names in record order with "" for a blanked row, so a result shows which record
  // numbers were blanked.
  std::vector<std::string> activeNames() {
    auto t = xb::Table::open(hub_.at("SYSTEMLOG/ActiveDoc.DBF"));
    std::vector<std::string> names;
    for (bool on = t->top(); on; on = t->skip()) names.push_back(t->getText("DOCNAME"));
    return names;
  }

  std::shared_ptr<sys::VirtualClock> clock_;
  // Must follow clock_, which its initializer uses. Members are destroyed in reverse order, so the
  // hub goes before the clock is put back.
  sys::ScopedClock scoped_;
  HubFixture hub_;
};

// ---- Counts ----

TEST_F(NewLogTest, CountsActiveBySubmissionAndOthersByRecords) {
  // Of the four active records just A and B count: the blank row and C, submitted at 0, are not in
  // the submission order. The finished count takes the blank row too, hence 3.
  hub_.activeDocs({doc("A", 45002), blankDoc(), doc("B", 45001), doc("C", 0)})
      .finishedDocs({doc("F1", 45000), blankDoc(), doc("F2", 45001)})
      .station("SCAN01", {event("one"), event("two")});
  EXPECT_EQ(CountActiveDocs(hub_.path()), 2);
  EXPECT_EQ(CountFinishedDocs(hub_.path()), 3);
  EXPECT_EQ(CountStationEvents("SCAN01", hub_.path()), 2);
  EXPECT_EQ(CountStationEvents("scan01", hub_.path()), 2) << "table names ignore letter case";
}

TEST_F(NewLogTest, CountsAreZeroOnFailure) {
  hub_.activeDocs({doc("A", 45000)}).docEvents({event("x")});
  // No finished table was written. The count gives 0 here as for an empty table, so a caller
  // cannot tell failure from emptiness.
  EXPECT_EQ(CountFinishedDocs(hub_.path()), 0);
  EXPECT_EQ(CountStationEvents("NONE", hub_.path()), 0);
  for (const char* station : {"", "..", "../SYSTEMLOG/DocEvent", "SYSTEMLOG/DocEvent"})
    EXPECT_EQ(CountStationEvents(station, hub_.path()), 0) << station;
  // The same table is counted when asked for by its plain name, which shows that the names above
  // were refused for their form.
  EXPECT_EQ(CountStationEvents("DocEvent", hub_.path()), 1);

  auto other = xb::Table::open(hub_.at("SYSTEMLOG/ActiveDoc.DBF"));
  // One record held by another opener is enough to refuse a lock on the whole table, and the count
  // then falls back to 0.
  ASSERT_TRUE(other->lockRecord(1));
  EXPECT_EQ(CountActiveDocs(hub_.path()), 0) << "the whole-table lock is refused";
}

// With no index there is no submission order to count by, so the blank row counts as well.
TEST_F(NewLogTest, ActiveCountWithoutTagsCountsRecords) {
  hub_.activeDocs({doc("A", 45000), blankDoc()}, /*withTags=*/false);
  EXPECT_EQ(CountActiveDocs(hub_.path()), 2);
}

// ---- Rows by position and by record number ----

TEST_F(NewLogTest, ActivePositionsFollowSubmissionOrderNotRecordNumbers) {
  // By submission time the order is EARLY (record 3), MIDDLE (record 4), LATE (record 1). The
  // blank record 2 has no position.
  hub_.activeDocs({doc("LATE", 45003), blankDoc(), doc("EARLY", 45001), doc("MIDDLE", 45002)});
  int32_t last = 3;
  RecordBlock<DocRecordData> block;
  ASSERT_EQ(ReadActiveDocs(1, last, block, hub_.path()), result::Success);
  ASSERT_EQ(block.size(), 3u);
  EXPECT_STREQ(block[0].DocName, "EARLY");
  EXPECT_EQ(block[0].RecordNum, 3);
  EXPECT_STREQ(block[1].DocName, "MIDDLE");
  EXPECT_EQ(block[1].RecordNum, 4);
  EXPECT_STREQ(block[2].DocName, "LATE");
  EXPECT_EQ(block[2].RecordNum, 1);

  // last is both input and output, so it is set again before each call. Position 2 alone gives one
  // row, and the block's former three rows are replaced.
  last = 2;
  ASSERT_EQ(ReadActiveDocs(2, last, block, hub_.path()), result::Success);
  ASSERT_EQ(block.size(), 1u);
  EXPECT_STREQ(block[0].DocName, "MIDDLE");
}

TEST_F(NewLogTest, ActiveRowsCarryEveryField) {
  hub_.activeDocs({doc("OC42", 45001.25, "WF1", 508)});
  int32_t last = 1;
  RecordBlock<DocRecordData> block;
  ASSERT_EQ(ReadActiveDocs(1, last, block, hub_.path()), result::Success);
  const DocRecordData& r = block[0];
  EXPECT_STREQ(r.DocName, "OC42");
  EXPECT_STREQ(r.Workflow, "WF1");
  EXPECT_STREQ(r.TaskCreator, "alice");
  EXPECT_STREQ(r.Machine, "SCAN01");
  EXPECT_EQ(r.Status, 508);
  // The three times differ from one another, so a reader that mixed up the time fields would fail
  // here.
  EXPECT_DOUBLE_EQ(r.SubmitTime, 45001.25);
  EXPECT_DOUBLE_EQ(r.StartTime, 45001.75);
  EXPECT_DOUBLE_EQ(r.FinishedTime, 0);
  EXPECT_STREQ(r.ErrorList, "3|4");
}

TEST_F(NewLogTest, RowRangesBeyondTheEnd) {
  hub_.activeDocs({doc("A", 45001), blankDoc(), doc("B", 45002)})
      .finishedDocs({doc("F1", 1), doc("F2", 2), blankDoc(), doc("F4", 4)});
  RecordBlock<DocRecordData> block;

  // The table has three records but two submitted rows, so position 3 is already past the end. For
  // active documents a first row past the end is a bad range.
  int32_t last = 3;
  EXPECT_EQ(ReadActiveDocs(3, last, block, hub_.path()), result::BadRowRange) << "two submitted rows";

  last = 5;
  // Rows 2 to 5 were asked for and the order ends at 2, so last comes back as 2 and the block
  // holds the single row B.
  EXPECT_EQ(ReadActiveDocs(2, last, block, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(last, 2);
  EXPECT_STREQ(block[0].DocName, "B") << "the rows read stay in the block";

  last = 5;
  // Finished rows go by record number. A first row past the end gives RowBeyondEnd here, unlike
  // the active reader, and last becomes 4, which is less than first.
  EXPECT_EQ(ReadFinishedDocs(5, last, block, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(last, 4);

  last = 6;
  // Records 2, 3 and 4 are read, so block[1] is the blank record 3.
  EXPECT_EQ(ReadFinishedDocs(2, last, block, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(last, 4);
  EXPECT_STREQ(block[0].DocName, "F2");
  EXPECT_STREQ(block[1].DocName, "") << "blank rows are records too";
  EXPECT_EQ(block[1].RecordNum, 3);
  EXPECT_STREQ(block[2].DocName, "F4");
}

TEST_F(NewLogTest, BadRanges) {
  hub_.activeDocs({doc("A", 45001)}).finishedDocs({doc("F1", 1)}).station("S", {event("m")});
  struct Case {
    int32_t first, last;
  } cases[] = {{0, 1}, {-1, 1}, {2, 1}};
  // Zero, a negative first row, and a first row after the last are refused by all three readers.
  // last keeps its value and the block stays empty, so a caller sees no partial result.
  for (const Case& c : cases) {
    RecordBlock<DocRecordData> docs;
    RecordBlock<StationRecordData> events;
    int32_t last = c.last;
    EXPECT_EQ(ReadActiveDocs(c.first, last, docs, hub_.path()), result::BadRowRange);
    EXPECT_EQ(ReadFinishedDocs(c.first, last, docs, hub_.path()), result::BadRowRange);
    EXPECT_EQ(ReadStationEvents("S", c.first, last, events, hub_.path()), result::BadRowRange);
    EXPECT_EQ(last, c.last);
    EXPECT_FALSE(docs);
  }
}

TEST_F(NewLogTest, HugeRangeAsksNoMoreMemoryThanTheTableHolds) {
  hub_.finishedDocs({doc("F1", 1), doc("F2", 2)}).activeDocs({doc("A", 45001)});
  RecordBlock<DocRecordData> block;
  // Sizing the block from the range asked for would need room for over two billion rows. The size
  // has to follow what the table holds.
  int32_t last = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(ReadFinishedDocs(1, last, block, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(last, 2);
  EXPECT_LE(block.size(), 2u);

  last = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(ReadActiveDocs(1, last, block, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(block.size(), 1u);
}

TEST_F(NewLogTest, StationRowsAndTheirNames) {
  const std::string creator64(64, 'c');
  // The second row leaves its time, document, machine and workflow at their defaults. Its creator
  // has 64 characters, one more than the reader's field can hold beside the closing zero.
  hub_.station("SCAN01", {event("first", 2), EventRow{.creator = creator64, .type = 3, .message = "second"}});
  RecordBlock<StationRecordData> block;
  int32_t last = 2;
  ASSERT_EQ(ReadStationEvents("SCAN01", 1, last, block, hub_.path()), result::Success);
  EXPECT_STREQ(block[0].Message, "first");
  EXPECT_STREQ(block[0].Machine, "SCAN01");
  EXPECT_EQ(block[0].Type, 2);
  EXPECT_DOUBLE_EQ(block[0].RecordTime, 45000.75);
  EXPECT_EQ(block[1].RecordNum, 2);
  EXPECT_EQ(std::string(block[1].Creator), creator64.substr(0, 63)) << "cut to leave room for the zero";

  // A station name never leads the path to another table.
  hub_.docEvents({event("secret")});
  // The first name would lead to the DocEvent table, which now exists, so a reader that joined it
  // unchecked would succeed.
  for (const char* station : {"../SYSTEMLOG/DocEvent", "/etc/passwd", "..", ""}) {
    last = 1;
    EXPECT_EQ(ReadStationEvents(station, 1, last, block, hub_.path()), result::LogTableFailed) << station;
  }
}

TEST_F(NewLogTest, MissingTablesFailTheReaders) {
  RecordBlock<DocRecordData> docs;
  RecordBlock<StationRecordData> events;
  // The hub has its SYSTEMLOG folder but no tables. Each reader reports that as a table failure,
  // not as an empty result.
  int32_t last = 1, count = 0;
  EXPECT_EQ(ReadActiveDocs(1, last, docs, hub_.path()), result::LogTableFailed);
  EXPECT_EQ(ReadFinishedDocs(1, last, docs, hub_.path()), result::LogTableFailed);
  EXPECT_EQ(ReadStationEvents("SCAN01", 1, last, events, hub_.path()), result::LogTableFailed);
  EXPECT_EQ(ReadDocEvents("1", events, count, hub_.path()), result::LogTableFailed);
  EXPECT_EQ(FindActiveDoc("WF1", "OC42", docs, hub_.path()), result::LogTableFailed);
  EXPECT_EQ(BlankActiveDocRows("1", "WF1", "OC42", hub_.path()), result::LogTableFailed);
}

TEST_F(NewLogTest, EmptyHubPathLooksAtTheRoot) {
  // An empty hub path gives /SYSTEMLOG at the root of the machine. Should that folder exist, the
  // result would depend on its contents.
  if (sys::pathExists("/SYSTEMLOG")) GTEST_SKIP() << "this machine has a /SYSTEMLOG";
  RecordBlock<DocRecordData> docs;
  int32_t last = 1;
  EXPECT_EQ(ReadActiveDocs(1, last, docs, ""), result::LogTableFailed);
  EXPECT_EQ(CountActiveDocs(""), 0);
}

TEST_F(NewLogTest, HubPathWithTrailingSeparatorAndOtherLetterCase) {
  hub_.activeDocs({doc("A", 45001)});
  std::filesystem::rename(hub_.at("SYSTEMLOG"), hub_.at("systemlog"));
  std::filesystem::rename(hub_.at("systemlog/ActiveDoc.DBF"), hub_.at("systemlog/activedoc.dbf"));
  // The index is renamed along with its table, so both have to be found without regard to letter
  // case.
  std::filesystem::rename(hub_.at("systemlog/ActiveDoc.CDX"), hub_.at("systemlog/activedoc.cdx"));
  RecordBlock<DocRecordData> docs;
  int32_t last = 1;
  // The added separator makes a doubled one in the path, which has to lead to the same table.
  EXPECT_EQ(ReadActiveDocs(1, last, docs, hub_.path() + "/"), result::Success);
  EXPECT_STREQ(docs[0].DocName, "A");
}

// ---- Event rows from a list ----

TEST_F(NewLogTest, DocEventListReadsItsRecordsInListOrder) {
  std::vector<EventRow> rows;
  // Message numbers equal record numbers, so a message tells which record was read.
  for (int i = 1; i <= 15; ++i) rows.push_back(event("message " + std::to_string(i)));
  hub_.docEvents(rows);

  RecordBlock<StationRecordData> block;
  // Starts at a value no call should give back, so a count left unset would show.
  int32_t count = -1;
  // The empty item between the two bars is skipped without an error, and rows come in list order,
  // not record order.
  EXPECT_EQ(ReadDocEvents("15||12", block, count, hub_.path()), result::Success);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(block[0].Message, "message 15");
  EXPECT_STREQ(block[1].Message, "message 12");

  // "abc" names no record, which makes the result RowBeyondEnd, but the row read before it stays
  // in the block and is counted.
  EXPECT_EQ(ReadDocEvents("12|abc", block, count, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(block[0].Message, "message 12");

  // "3x" is read as 3 by its leading digits. 99 lies beyond the 15 records, and 0 and -2 name
  // none, yet reading goes on to 4, so two rows come back with RowBeyondEnd.
  EXPECT_EQ(ReadDocEvents("3x|99|0|-2|4", block, count, hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(block[0].Message, "message 3");
  EXPECT_STREQ(block[1].Message, "message 4");

  // A list without a single item is a bad range, and count is set to 0 so that the former 2 does
  // not linger.
  for (const char* empty : {"", "|", "||"}) {
    EXPECT_EQ(ReadDocEvents(empty, block, count, hub_.path()), result::BadRowRange) << empty;
    EXPECT_EQ(count, 0);
  }
}

// ---- A document's active row ----

TEST_F(NewLogTest, FindActiveDocMatchesWholeNamesInTheWorkflow) {
  // Record 1 begins with the wanted name, record 2 has it in another workflow, and record 4 is a
  // shorter beginning of it. Just record 3 matches both names in full.
  hub_.activeDocs({doc("OC420", 45001), doc("OC42", 45002, "WF2"), doc("OC42", 45003), doc("OC4", 45004)});
  RecordBlock<DocRecordData> block;
  ASSERT_EQ(FindActiveDoc("WF1", "OC42", block, hub_.path()), result::Success);
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].RecordNum, 3);
  EXPECT_STREQ(block[0].Workflow, "WF1");

  EXPECT_EQ(FindActiveDoc("WF3", "OC42", block, hub_.path()), result::NoActiveDocRow);
  EXPECT_EQ(FindActiveDoc("WF", "OC42", block, hub_.path()), result::NoActiveDocRow);
  EXPECT_EQ(FindActiveDoc("WF1", "OC", block, hub_.path()), result::NoActiveDocRow);
  // 256 characters are one more than a search key may have. The result tells this apart from a
  // document that has no row.
  EXPECT_EQ(FindActiveDoc("WF1", std::string(256, 'x'), block, hub_.path()), result::SearchKeyFailed);
}

// A key is its value padded to the field's width, never beyond 236 characters,
// with widths counted in characters of the table's code page; a longer value is
// kept whole up to 255 characters.
TEST(SearchKeyTest, AKeyIsPaddedToItsFieldButNoFurtherThan236) {
  const std::string dir = sys::createWorkingFolder("searchkey");
  {
    // The inner block closes the table before its folder is removed below.
    auto table = xb::TableFixture({{"SHORT", 'C', 10}, {"WIDE", 'C', 250}}).write(dir + "/KEYS.DBF");
    struct Case {
      const char* field;
      std::string value;
      std::optional<std::string> key;
    };
    // "Ärger" takes six bytes in UTF-8 but five characters, so it gets five blanks to fill the
    // width of 10. In WIDE, "OC42" gets 232 blanks and stops at 236 although the field is 250
    // wide, while 240 characters are already past that limit and get none.
    const Case cases[] = {
        {"SHORT", "OC42", "OC42      "},
        {"SHORT", "Ärger", "Ärger     "},
        {"SHORT", std::string(12, 'x'), std::string(12, 'x')},
        {"WIDE", "OC42", "OC42" + std::string(232, ' ')},
        {"WIDE", std::string(240, 'x'), std::string(240, 'x')},
        {"WIDE", std::string(255, 'x'), std::string(255, 'x')},
        {"WIDE", std::string(256, 'x'), std::nullopt},
        {"NOSUCH", "OC42", std::nullopt},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value.size()));
      EXPECT_EQ(MakeFieldKey(*table, c.field, c.value), c.key);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST_F(NewLogTest, QuotesInNamesCannotWidenTheSearch) {
  hub_.activeDocs({doc("OC42", 45001), doc("it's \"quoted\"", 45002)});
  RecordBlock<DocRecordData> block;
  // Pasted into a filter expression, these would close the quoted text and add a condition that is
  // true for other rows. Each is tried as document and as workflow.
  for (const char* name : {"\" .OR. .T. .OR. \"", "' .OR. DOCNAME = 'OC42", "OC42\" .OR. \"\" = \""}) {
    EXPECT_EQ(FindActiveDoc("WF1", name, block, hub_.path()), result::NoActiveDocRow) << name;
    EXPECT_EQ(FindActiveDoc(name, "OC42", block, hub_.path()), result::NoActiveDocRow) << name;
  }
  // A name that really contains both kinds of quote must still be found, so refusing quotes
  // outright would not do.
  ASSERT_EQ(FindActiveDoc("WF1", "it's \"quoted\"", block, hub_.path()), result::Success);
  EXPECT_EQ(block[0].RecordNum, 2);
}

// ---- Blanking a document's active rows ----

TEST_F(NewLogTest, BlankActiveDocRowsBlanksTheListedRowsOfTheDocument) {
  hub_.activeDocs({doc("OC1", 45001), doc("OC42", 45002), doc("OC3", 45003), doc("OC42", 45004)});
  // Records 2 and 4 are blanked. The empty item, 0 and "x" are passed over and the result is still
  // Success, unlike the event list reader, which reports an item such as "abc".
  EXPECT_EQ(BlankActiveDocRows("2||4|0|x", "WF1", "OC42", hub_.path()), result::Success);
  EXPECT_EQ(activeNames(), (std::vector<std::string>{"OC1", "", "OC3", ""}));
  EXPECT_EQ(CountActiveDocs(hub_.path()), 2) << "blanked rows leave the submission order";
}

TEST_F(NewLogTest, UnreachableRecordBlanksNothingElse) {
  hub_.activeDocs({doc("OC1", 45001), doc("OC42", 45002)});
  EXPECT_EQ(BlankActiveDocRows("9", "WF1", "OC42", hub_.path()), result::RowBeyondEnd);
  // Record 9 does not exist, but the call goes on to record 2 and blanks it. The result still
  // tells of the record it could not reach.
  EXPECT_EQ(BlankActiveDocRows("9|2", "WF1", "OC42", hub_.path()), result::RowBeyondEnd);
  EXPECT_EQ(activeNames(), (std::vector<std::string>{"OC1", ""}));
}

// Record numbers may be out of date when they are used, so each row is compared with both names
// before it is blanked. Record 2 holds another document and record 3 the same name in WF2.
// Skipping them is no failure.
TEST_F(NewLogTest, RowNowHoldingAnotherDocumentIsLeftAlone) {
  hub_.activeDocs({doc("OC1", 45001), doc("OC7", 45002), doc("OC42", 45003, "WF2")});
  EXPECT_EQ(BlankActiveDocRows("2|3", "WF1", "OC42", hub_.path()), result::Success);
  EXPECT_EQ(activeNames(), (std::vector<std::string>{"OC1", "OC7", "OC42"}));
}

TEST_F(NewLogTest, LockedRowIsReportedAndKept) {
  hub_.activeDocs({doc("OC42", 45001), doc("OC42", 45002)});
  auto other = xb::Table::open(hub_.at("SYSTEMLOG/ActiveDoc.DBF"));
  // The lock lasts as long as other does, so it still holds during the call below.
  ASSERT_TRUE(other->lockRecord(1));
  EXPECT_EQ(BlankActiveDocRows("1|2", "WF1", "OC42", hub_.path()), result::LogTableFailed);
  // The locked record 1 does not stop the work on record 2. After a failure some of the listed
  // rows may therefore already be blank.
  EXPECT_EQ(activeNames(), (std::vector<std::string>{"OC42", ""}));
}

}  // namespace
}  // namespace notifier
