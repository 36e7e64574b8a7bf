// The log readers while another process writes the tables, as the conversion
// server does: a forked writer appends submitted rows, blanks earlier ones and
// appends events, while this process counts and reads. Every row read must be a
// whole row the writer wrote (or a blank one), and every result one a reader may
// give for a table that changes under it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Notifier/NewLog.h"
#include "Notifier/ResultCodes.h"
#include "Notifier/tests/HubFixture.h"

namespace notifier {
namespace {

using test::DocLogRow;
using test::EventRow;
using test::HubFixture;

constexpr int kRows = 150;

// The writer: row k is "DOC<k>" submitted at 45000 + k with status 255 and the
// error list "<k>"; every third row blanks the row written two steps before.
[[noreturn]] void writeInChild(const std::string& hub) {
  int status = 0;
  try {
    auto active = xb::Table::open(hub + "/SYSTEMLOG/ActiveDoc.DBF");
    auto events = xb::Table::open(hub + "/SYSTEMLOG/SCAN01.DBF");
    for (int k = 1; k <= kRows; ++k) {
      active->append();
      active->setText("DOCNAME", "DOC" + std::to_string(k));
      active->setText("WORKFLOW", "WF1");
      active->setNumber("SUBMITTED", 45000 + k);
      active->setNumber("STATUS", 255);
      active->setText("ERRORS", std::to_string(k));
      active->flush();
      if (k % 3 == 0 && active->go(static_cast<uint32_t>(k - 2))) {
        active->blank();
        active->flush();
      }
      events->append();
      events->setText("DOCNAME", "DOC" + std::to_string(k));
      events->setText("MESSAGE", "event " + std::to_string(k));
      events->setNumber("TYPE", 1);
      events->flush();
    }
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

// A row the writer could have left: blank, or DOC<k> with all of its own values.
::testing::AssertionResult wholeDocRow(const DocRecordData& r) {
  const std::string name = r.DocName;
  if (name.empty() && r.SubmitTime == 0 && r.Status == 0) return ::testing::AssertionSuccess();
  if (name.rfind("DOC", 0) != 0) return ::testing::AssertionFailure() << "foreign row " << name;
  const int k = std::stoi(name.substr(3));
  if (r.SubmitTime != 45000 + k || r.Status != 255 || std::string(r.ErrorList) != std::to_string(k) ||
      std::string(r.Workflow) != "WF1" || r.RecordNum != k)
    return ::testing::AssertionFailure() << "torn row " << name << " at record " << r.RecordNum;
  return ::testing::AssertionSuccess();
}

TEST(ConcurrentWriterTest, ReadersSeeWholeRowsWhileAnotherProcessWrites) {
  HubFixture hub;
  hub.activeDocs({}).station("SCAN01", {});

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) writeInChild(hub.path());

  const std::set<int32_t> allowed = {result::Success, result::RowBeyondEnd, result::BadRowRange};
  int reads = 0;
  int status = 0;
  for (;;) {
    const bool done = ::waitpid(child, &status, WNOHANG) == child;

    const int32_t count = CountActiveDocs(hub.path());
    EXPECT_GE(count, 0);
    EXPECT_LE(count, kRows);

    RecordBlock<DocRecordData> docs;
    int32_t last = kRows;
    const int32_t r = ReadActiveDocs(1, last, docs, hub.path());
    EXPECT_TRUE(allowed.count(r)) << std::hex << r;
    if (r == result::Success || r == result::RowBeyondEnd) {
      double previous = 0;
      for (int32_t i = 0; i < last; ++i) {
        EXPECT_TRUE(wholeDocRow(docs[static_cast<size_t>(i)]));
        // A row blanked after the order was read shows blank; the others keep submission order.
        if (docs[static_cast<size_t>(i)].SubmitTime == 0) continue;
        EXPECT_GT(docs[static_cast<size_t>(i)].SubmitTime, previous);
        previous = docs[static_cast<size_t>(i)].SubmitTime;
      }
    }

    RecordBlock<StationRecordData> events;
    last = kRows;
    const int32_t e = ReadStationEvents("SCAN01", 1, last, events, hub.path());
    EXPECT_TRUE(allowed.count(e)) << std::hex << e;
    for (int32_t i = 0; i < last && (e == result::Success || e == result::RowBeyondEnd); ++i)
      EXPECT_EQ(std::string(events[static_cast<size_t>(i)].Message), "event " + std::to_string(i + 1));

    ++reads;
    if (done) break;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer failed";
  EXPECT_GT(reads, 1);
  RecordProperty("reads", reads);

  // After the writer: DOC1..DOC150 with every third row's predecessor-but-one blanked.
  EXPECT_EQ(CountActiveDocs(hub.path()), kRows - kRows / 3);
  EXPECT_EQ(CountStationEvents("SCAN01", hub.path()), kRows);
}

}  // namespace
}  // namespace notifier
