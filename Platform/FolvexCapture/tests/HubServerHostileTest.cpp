// The hub server against drops made by an attacker or an unlucky client: links
// and special files in every place a drop or the hub can hold them, names the
// tables cannot hold, page numbers far beyond the pages, failures of any kind
// while a page is read, and a log that cannot take the document's row.
#include "Platform/FolvexCapture/HubServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/Imaging/tests/DamagedTiff.h"
#include "Platform/Runtime/Error.h"
#include "Platform/System/Clock.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Faults.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Machine.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/XBaseError.h"

namespace folvex::hub {
namespace {

class HubServerHostileTest : public ::testing::Test {
 protected:
  explicit HubServerHostileTest(ServerOptions options = {}) {
    server_ = std::make_unique<HubServer>(hub_, std::move(options));
    createWorkflow(server_->paths(), {"WF1"}, "test");
    wf_ = workflowFolders(server_->paths(), "WF1");
    sys::writeFile(sys::joinPath(outside_, "victim"), "outside data");
  }

  std::string in(const std::string& name) const { return sys::joinPath(wf_.watchedFolder, name); }
  // Written as any client may write it, not through the file layer.
  void put(const std::string& name, const std::string& data) {
    std::ofstream(in(name), std::ios::binary) << data;
    ASSERT_TRUE(sys::fileExists(in(name))) << name;
  }
  void link(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  }
  void ticket(const std::string& doc) { put(doc + ".jpg.job", "[Metadata]\r\nTitle=\"T\"\r\n"); }
  void marker(const std::string& doc) { put(doc + ".jpg.end", "END FILE\r\n"); }
  void drop(const std::string& doc) {
    ticket(doc);
    put(doc + "_00001.jpg", samples::jpeg());
    marker(doc);
  }
  std::string output(const std::string& doc) const { return sys::joinPath(wf_.outputFolder, doc + ".pdf"); }
  std::string queue() const { return server_->paths().queueTable("WF1"); }
  std::string queueIndex() const { return sys::joinPath(server_->paths().workflowFolder("WF1"), "WF1.CDX"); }
  // The ActiveDoc.DBF statuses by document.
  std::map<std::string, int32_t> active() const { return statuses(server_->paths().activeDoc()); }
  // What the server writes on its output during `work`.
  static std::string outputOf(const std::function<void()>& work) {
    ::testing::internal::CaptureStderr();
    work();
    return ::testing::internal::GetCapturedStderr();
  }
  static int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // The FinishedDoc.DBF rows: status by document, and the error texts of each.
  std::map<std::string, int32_t> finished() const { return statuses(server_->paths().finishedDoc()); }
  static std::map<std::string, int32_t> statuses(const std::string& log) {
    std::map<std::string, int32_t> rows;
    auto table = xb::Table::open(log);
    for (bool on = table->top(); on; on = table->skip()) {
      if (!table->getText("DOCNAME").empty()) rows[table->getText("DOCNAME")] = wholeNumber(*table, table->fieldIndex("STATUS"));
    }
    return rows;
  }
  std::vector<std::string> events(const std::string& doc) const {
    std::vector<std::string> messages;
    auto table = xb::Table::open(server_->paths().docEvent());
    for (bool on = table->top(); on; on = table->skip()) {
      if (table->getText("DOCNAME") == doc && wholeNumber(*table, table->fieldIndex("TYPE")) == eventtype::Error)
        messages.push_back(table->getText("MESSAGE"));
    }
    return messages;
  }
  int eventsHolding(const std::string& text) const {
    int count = 0;
    auto table = xb::Table::open(server_->paths().docEvent());
    for (bool on = table->top(); on; on = table->skip()) {
      if (table->getText("MESSAGE").find(text) != std::string::npos) ++count;
    }
    return count;
  }
  void expectOutsideUntouched() const {
    EXPECT_EQ(sys::readFile(sys::joinPath(outside_, "victim")), "outside data");
  }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  std::string hub_ = sys::createWorkingFolder("hub");
  std::string outside_ = sys::createWorkingFolder("outside");
  std::unique_ptr<HubServer> server_;
  Workflow wf_;
};

// A link (or a special file) wherever a drop or the hub holds a file or a folder
// ends the job with errors naming why; nothing it points to is read, written or
// deleted, and the server goes on with the next job.
TEST_F(HubServerHostileTest, LinksAndSpecialFilesEndTheJobWithErrorsAndTouchNothingOutside) {
  const std::string docs = sys::joinPath(server_->paths().workflowFolder("WF1"), "DOCS");
  const std::string victim = sys::joinPath(outside_, "victim");
  sys::createFolders(sys::joinPath(outside_, "OC2"));
  sys::writeFile(sys::joinPath(outside_, "OC2/victim"), "outside data");
  struct Case {
    std::string doc;
    std::function<void()> arrange;
    std::string error;  // a part of the error text
  };
  const std::vector<Case> cases = {
      {"OC1", [&] { drop("OC1"); sys::createFolders(docs); link(outside_, sys::joinPath(docs, "OC1")); }, "is a link"},
      {"OC3", [&] { ticket("OC3"); link(victim, in("OC3_00001.jpg")); marker("OC3"); }, "Page 1 (OC3_00001.jpg) is a link."},
      {"OC4", [&] { ticket("OC4"); ::mkfifo(in("OC4_00001.jpg").c_str(), 0600); marker("OC4"); }, "Image OC4_00001.jpg"},
      {"OC5", [&] { ticket("OC5"); link("/dev/zero", in("OC5_00001.jpg")); marker("OC5"); }, "is a link"},
      {"OC6", [&] { link(victim, in("OC6.jpg.job")); put("OC6_00001.jpg", samples::jpeg()); marker("OC6"); }, "job ticket"},
      {"OC7", [&] { ticket("OC7"); put("OC7_00001.jpg", samples::jpeg()); link(victim, in("OC7.jpg.end")); }, "The end marker OC7.jpg.end is a link."},
      {"OC8", [&] { ticket("OC8"); put("OC8_00001.jpg", samples::jpeg()); ::mkfifo(in("OC8.jpg.end").c_str(), 0600); }, "cannot be read"},
      {"OC9", [&] { drop("OC9"); link(victim, output("OC9")); }, "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    c.arrange();
    server_->runOnce();
    EXPECT_EQ(finished()[c.doc], docstatus::FinishedWithErrors);
    const std::vector<std::string> errors = events(c.doc);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    EXPECT_TRUE(!sys::fileExists(output(c.doc)) || (sys::attributes(output(c.doc)) & sys::attr::Link));
    expectOutsideUntouched();
    EXPECT_EQ(sys::readFile(sys::joinPath(outside_, "OC2/victim")), "outside data");
  }
  // A DOCS folder that is a link is refused as well.
  sys::deleteFile(sys::joinPath(docs, "OC1"));
  sys::removeFolder(docs);
  link(outside_, docs);
  drop("OC2");
  server_->runOnce();
  EXPECT_EQ(finished()["OC2"], docstatus::FinishedWithErrors);
  EXPECT_EQ(sys::listFolder(sys::joinPath(outside_, "OC2")).size(), 1u);
  expectOutsideUntouched();

  // The server goes on: the next good job converts.
  sys::deleteFile(docs);
  drop("OC10");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC10"], docstatus::Finished);
  EXPECT_TRUE(sys::fileExists(output("OC10")));
}

// Someone with write access to the hub swaps DOCS for a link while a document
// is in progress: its steps read and delete nothing through it.
TEST_F(HubServerHostileTest, AFolderSwappedForALinkMidwayIsNotFollowed) {
  server_->setStepwise(true);
  drop("OC1");
  server_->runOnce();  // taken: DOCS/OC1 holds the drop
  const std::string docs = sys::joinPath(server_->paths().workflowFolder("WF1"), "DOCS");
  const std::string moved = sys::joinPath(outside_, "DOCS");
  sys::moveFile(docs, moved);
  sys::writeFile(sys::joinPath(moved, "OC1/victim"), "outside data");
  link(moved, docs);
  while (server_->inProgress() > 0) server_->runOnce();
  EXPECT_EQ(finished()["OC1"], docstatus::FinishedWithErrors);
  EXPECT_FALSE(sys::fileExists(output("OC1")));
  EXPECT_EQ(sys::listFolder(sys::joinPath(moved, "OC1")).size(), 4u);
  EXPECT_EQ(sys::readFile(sys::joinPath(moved, "OC1/victim")), "outside data");
}

TEST_F(HubServerHostileTest, PageNumbersBeyondThePagesPresentAreOneError) {
  ticket("OC1");
  put("OC1_999999999.jpg", samples::jpeg());
  marker("OC1");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC1"], docstatus::FinishedWithErrors);
  EXPECT_EQ(events("OC1"), std::vector<std::string>{"Pages 1 to 999999998 are missing."});
}

// A name the tables cannot hold as it stands would be cut or changed there, so a
// reader could never find the document again: refused at the drop, once.
TEST_F(HubServerHostileTest, NamesTheTablesCannotHoldAreRefusedAtTheDrop) {
  int refused = 0;
  for (const std::string& doc : {std::string(241, 'A'), std::string("OC\xD0\x96"), std::string("OC1 ")}) {
    SCOPED_TRACE(doc);
    drop(doc);
    EXPECT_EQ(server_->runOnce(), 0);
    EXPECT_EQ(eventsHolding("The name does not fit the hub's tables: "), ++refused);
    EXPECT_FALSE(sys::fileExists(in(doc + ".jpg.end")));
    EXPECT_TRUE(sys::fileExists(in(doc + ".jpg.job")));
    EXPECT_TRUE(sys::fileExists(in(doc + "_00001.jpg")));
    EXPECT_FALSE(sys::fileExists(output(doc)));
  }
  EXPECT_TRUE(finished().empty());
  const uint32_t rows = xb::Table::open(server_->paths().docEvent())->recCount();
  server_->runOnce();
  EXPECT_EQ(xb::Table::open(server_->paths().docEvent())->recCount(), rows);
}

// The longest names the tables hold fit the output folder too: the PDF is written
// (through a temporary file whose name is cut to fit beside it) and nothing is left.
TEST_F(HubServerHostileTest, TheLongestNamesTheTablesHoldConvert) {
  std::string accented;
  for (int i = 0; i < 120; ++i) accented += "\xC3\xA9";  // U+00E9
  // 232 characters: its ticket's name fills the queue's 240.
  const std::vector<std::string> names = {std::string(232, 'A'), accented};
  for (const std::string& doc : names) drop(doc);
  EXPECT_EQ(server_->runOnce(), 2);
  EXPECT_EQ(finished(), (std::map<std::string, int32_t>{{names[0], 252}, {names[1], 252}}));
  std::vector<std::string> written;
  for (const sys::DirEntry& entry : sys::listFolder(wf_.outputFolder)) written.push_back(entry.name);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{names[0] + ".pdf", names[1] + ".pdf"}));
}

// A job whose ActiveDoc.DBF row cannot be written goes back to the watched folder,
// whole, and the next pass takes it.
TEST_F(HubServerHostileTest, AJobThatCannotBeLoggedGoesBackAndIsTakenLater) {
  clock_->setAutoAdvance(true);  // the log's lock retries pause on the clock
  drop("OC1");
  {
    std::unique_ptr<xb::Table> held = xb::Table::open(server_->paths().activeDoc());
    ASSERT_TRUE(held->lockAll());
    EXPECT_EQ(server_->runOnce(), 0);
  }
  EXPECT_EQ(sys::listFolder(wf_.watchedFolder).size(), 3u);
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC1"));
  EXPECT_FALSE(sys::pathExists(server_->paths().docFolder("WF1", "OC1")));
  clock_->advance(1000);  // the pause before the job is tried again
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
}

// Rows of a job's name that another writer's lock kept from being written or
// blanked never hold that name for ever: a job whose DocInfo row could not be
// written after its queue row was, and a queue row a reader held locked as its
// document ended, go at a later pass, and the next job of that name is taken.
TEST_F(HubServerHostileTest, ANameHeldByALockedRowIsFreedOnceTheLockGoes) {
  clock_->setAutoAdvance(true);  // the tables' lock retries pause on the clock
  drop("OC1");
  {
    std::unique_ptr<xb::Table> held = xb::Table::open(server_->paths().docInfoTable("WF1"));
    ASSERT_TRUE(held->lockAll());
    EXPECT_EQ(server_->runOnce(), 0);
  }
  EXPECT_EQ(sys::listFolder(wf_.watchedFolder).size(), 3u) << "the drop is back whole";
  for (int pass = 0; pass < 3 && finished().count("OC1") == 0; ++pass) server_->runOnce();
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC1"));

  server_->setStepwise(true);
  drop("OC2");
  server_->runOnce();  // taken
  {
    std::unique_ptr<xb::Table> held = xb::Table::open(server_->paths().queueTable("WF1"));
    uint32_t row = 0;
    for (bool on = held->top(); on; on = held->skip()) {
      if (held->getText("DOCNAME") == "OC2") row = held->recNo();
    }
    ASSERT_NE(row, 0u);
    ASSERT_TRUE(held->lockRecord(row));
    for (int pass = 0; pass < 5 && finished().count("OC2") == 0; ++pass) server_->runOnce();
  }
  EXPECT_EQ(finished()["OC2"], docstatus::Finished);
  server_->runOnce();
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC2"));
  drop("OC2");
  for (int pass = 0; pass < 3 && sys::fileExists(in("OC2.jpg.end")); ++pass) server_->runOnce();
  EXPECT_FALSE(sys::fileExists(in("OC2.jpg.end"))) << "the next job of that name is taken";
}

ServerOptions failingPages() {
  ServerOptions options;
  options.onPage = [](const std::string& page) {
    const std::string name = sys::fileNameOf(page);
    if (name == "OC1_00001.jpg") throw std::bad_alloc();
    if (name == "OC2_00001.jpg") throw std::runtime_error("broken");
    if (name == "OC3_00001.jpg") throw 3;
  };
  return options;
}

class HubServerFailingPageTest : public HubServerHostileTest {
 protected:
  HubServerFailingPageTest() : HubServerHostileTest(failingPages()) {}
};

TEST_F(HubServerFailingPageTest, AnyFailureOfAJobEndsItWithErrorsAndTheServerGoesOn) {
  for (const char* doc : {"OC1", "OC2", "OC3", "OC4"}) drop(doc);
  EXPECT_EQ(server_->runOnce(), 4);
  EXPECT_EQ(finished(), (std::map<std::string, int32_t>{{"OC1", 508}, {"OC2", 508}, {"OC3", 508}, {"OC4", 252}}));
  EXPECT_EQ(events("OC1"), std::vector<std::string>{"Image OC1_00001.jpg: Out of memory."});
  EXPECT_EQ(events("OC2"), std::vector<std::string>{"Image OC2_00001.jpg: Unexpected failure: broken"});
  EXPECT_EQ(events("OC3"), std::vector<std::string>{"Image OC3_00001.jpg: Unexpected failure."});
  EXPECT_TRUE(sys::fileExists(output("OC4")));
}

// A queue index that no longer opens is named on the output and rebuilt from the
// table under the workflow's lock; the job is taken as if nothing had happened.
TEST_F(HubServerHostileTest, ADamagedQueueIndexIsNamedAndRebuilt) {
  std::ofstream(queueIndex(), std::ios::binary | std::ios::trunc) << std::string(1024, '\x5A');
  drop("OC1");
  std::string said;
  said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 1); });
  EXPECT_NE(said.find("The table " + queue()), std::string::npos) << said;
  EXPECT_NE(said.find("rebuilt from the table"), std::string::npos) << said;
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  auto table = xb::Table::open(queue());
  EXPECT_TRUE(table->unusableTags().empty());
  for (const char* tag : {"QueueTag", "DocTag", "FStatTag", "TimeTag"}) EXPECT_TRUE(table->tag(tag)) << tag;
}

// A write of the queue's index that fails after its row reached the table (the
// disk fills up between the two files) leaves a row that no index holds. The
// server says which table failed, clears the row, and takes the job once the
// index can be written again, instead of waiting on the row for ever.
TEST_F(HubServerHostileTest, AQueueRowThatNoIndexHoldsIsNeverWaitedOn) {
  drop("OC1");
  {
    sys::ScopedFault full(sys::Fault::DiskFull, queueIndex());
    const std::string said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 0); });
    EXPECT_NE(said.find("The table " + queue()), std::string::npos) << said;
    EXPECT_TRUE(sys::fileExists(in("OC1.jpg.end")));  // back for a later pass
  }
  clock_->advance(1000);  // the pause before the job is tried again
  const std::string said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 1); });
  EXPECT_EQ(said.find("waits"), std::string::npos) << said;
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC1"));

  // A row written to the table alone (by any writer) holds nothing up either.
  {
    sys::ScopedFault full(sys::Fault::DiskFull, queueIndex());
    auto table = xb::Table::open(queue());
    table->append();
    table->setText("DocName", "OC2");
    EXPECT_THROW(table->flush(), rt::Error);
  }
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC2"));
}

// Workflow.ini lies in the shared hub: a FIFO in its place must not block the
// server, nor a link to an endless device fill its memory. The workflow is
// passed over with a message naming the file, and taken again once it is whole.
TEST_F(HubServerHostileTest, AWorkflowSettingsFileThatIsNoRegularFileIsPassedOver) {
  const std::string settings = server_->paths().workflowSettings("WF1");
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [&] { link("/dev/zero", settings); }},
      {"a link to a file outside", [&] { link(sys::joinPath(outside_, "victim"), settings); }},
      {"a file too large", [&] { std::ofstream(settings) << std::string(kMaxWorkflowSettingsBytes + 1, ';'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    drop("OC1");
    std::string said;
    std::future<void> pass = std::async(std::launch::async, [&] { said = outputOf([&] { server_->runOnce(); }); });
    if (pass.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // A reader blocked in the FIFO's open gets its end of file, and the pass ends.
      const int writer = ::open(settings.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      pass.wait();
      FAIL() << "the pass did not end";
    }
    EXPECT_NE(said.find("The workflow WF1 is passed over: The workflow settings " + settings), std::string::npos)
        << said;
    EXPECT_TRUE(sys::fileExists(in("OC1.jpg.end")));
    expectOutsideUntouched();
    // Whole again (the defaults): the workflow takes the job.
    ::unlink(settings.c_str());
    EXPECT_EQ(server_->runOnce(), 1);
    EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  }
}

// A reader holds a log locked beyond the lock bound just as a document ends: the
// PDF is written and the document ends as it should, in a later pass when it
// must wait; nothing is reported that did not fail.
TEST_F(HubServerHostileTest, ALogLockedWhenAJobEndsIsRetriedAndReportedAsItIs) {
  clock_->setAutoAdvance(true);  // the log's lock retries pause on the clock
  drop("OC1");
  {
    std::unique_ptr<xb::Table> held = xb::Table::open(server_->paths().finishedDoc());
    ASSERT_TRUE(held->lockAll());
    const std::string said = outputOf([&] {
      EXPECT_EQ(server_->runOnce(), 0);
      EXPECT_EQ(active()["OC1"], docstatus::Finished);  // ended, waiting for the finished log
      EXPECT_TRUE(sys::fileExists(output("OC1")));
      EXPECT_EQ(server_->runOnce(), 0);  // still held: tried again, not given up
    });
    EXPECT_EQ(occurrences(said, "Document OC1 of WF1 is not finished yet: "), 1) << said;
  }
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_TRUE(active().empty());
  EXPECT_TRUE(sys::fileExists(output("OC1")));
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC1"));

  drop("OC2");
  std::string said;
  {
    std::unique_ptr<xb::Table> held = xb::Table::open(server_->paths().docEvent());
    ASSERT_TRUE(held->lockAll());
    said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 1); });
  }
  EXPECT_EQ(finished()["OC2"], docstatus::Finished);
  EXPECT_TRUE(sys::fileExists(output("OC2")));
  EXPECT_EQ(said.find("cannot be written"), std::string::npos) << said;
  EXPECT_NE(said.find("is written, but its event cannot be logged"), std::string::npos) << said;
}

// What the page hook of the next fixture does: someone changing the hub midway.
std::function<void(const std::string&)> whileConverting;

class HubServerMidwayTest : public HubServerHostileTest {
 protected:
  HubServerMidwayTest()
      : HubServerHostileTest(ServerOptions{.onPage = [](const std::string& page) {
          if (whileConverting) std::exchange(whileConverting, nullptr)(page);
        }}) {}
  ~HubServerMidwayTest() override { whileConverting = nullptr; }
  // The document's one error, whole on the output; its event row holds as much of
  // it as the message field takes.
  void expectError(const std::string& doc, const std::string& said, const std::string& error) const {
    EXPECT_EQ(said, "Document " + doc + " of WF1: " + error + "\n");
    const std::vector<std::string> errors = events(doc);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_GE(errors[0].size(), std::min<size_t>(error.size(), 200));
    EXPECT_EQ(error.rfind(errors[0], 0), 0u) << errors[0];
  }
  std::vector<std::string> namesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const sys::DirEntry& entry : sys::listFolder(folder)) names.push_back(entry.name);
    return names;
  }
};

// The output folder swapped for a link while a job runs: the job's PDF (and the
// temporary file it is written as) goes into the folder the job pinned, never
// where the link points; a later job refuses the link, naming it.
TEST_F(HubServerMidwayTest, AnOutputFolderSwappedForALinkDuringAJobDoesNotRedirectIt) {
  const std::string kept = sys::joinPath(outside_, "kept");
  const std::string other = sys::joinPath(outside_, "other");
  sys::createFolders(other);
  whileConverting = [&](const std::string&) {
    sys::moveFile(wf_.outputFolder, kept);
    link(other, wf_.outputFolder);
  };
  drop("OC1");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_EQ(namesIn(kept), std::vector<std::string>{"OC1.pdf"});
  EXPECT_TRUE(namesIn(other).empty());

  drop("OC2");
  const std::string said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 1); });
  EXPECT_EQ(finished()["OC2"], docstatus::FinishedWithErrors);
  expectError("OC2", said,
              "The PDF " + output("OC2") + " cannot be written: The output folder " + wf_.outputFolder + " is a link.");
  EXPECT_TRUE(namesIn(other).empty());
  EXPECT_EQ(namesIn(kept), std::vector<std::string>{"OC1.pdf"});
}

// An output folder that is a link when the server starts is its operator's
// choice, and used; pointed elsewhere while the server runs, it is refused.
TEST_F(HubServerMidwayTest, AnOutputFolderThatIsALinkAtTheStartIsUsedUntilItIsPointedElsewhere) {
  const std::string chosen = sys::joinPath(outside_, "chosen");
  const std::string other = sys::joinPath(outside_, "other");
  sys::createFolders(chosen);
  sys::createFolders(other);
  sys::removeFolder(wf_.outputFolder);
  link(chosen, wf_.outputFolder);
  server_.reset();
  server_ = std::make_unique<HubServer>(hub_);
  drop("OC1");
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(namesIn(chosen), std::vector<std::string>{"OC1.pdf"});

  ::unlink(wf_.outputFolder.c_str());
  link(other, wf_.outputFolder);
  drop("OC2");
  const std::string said = outputOf([&] { EXPECT_EQ(server_->runOnce(), 1); });
  EXPECT_EQ(finished()["OC2"], docstatus::FinishedWithErrors);
  expectError("OC2", said,
              "The PDF " + output("OC2") + " cannot be written: The output folder " + wf_.outputFolder +
                  " is a link to another folder than when the server started.");
  EXPECT_TRUE(namesIn(other).empty());
}

// A log table of the hub replaced by a link to a table elsewhere is never written
// through: the server refuses it, naming the table.
TEST_F(HubServerHostileTest, ALogTableReplacedByALinkIsRefusedAndNamed) {
  const std::string docEvent = server_->paths().docEvent();
  const std::string elsewhere = sys::joinPath(outside_, "DocEvent.DBF");
  sys::copyFile(docEvent, elsewhere);
  const std::string before = sys::readFile(elsewhere);
  sys::deleteFile(docEvent);
  link(elsewhere, docEvent);
  drop("OC1");
  put("OC1_00002.jpg", "not an image");  // an error to log
  const std::string said = outputOf([&] { server_->runOnce(); });
  EXPECT_NE(said.find("Path/File access error: " + docEvent + " is a link"), std::string::npos) << said;
  EXPECT_EQ(sys::readFile(elsewhere), before);
  EXPECT_THROW(xb::Table::open(docEvent), rt::Error);
}

// A TIFF of `pages` grey pages of width x height whose directories all share one
// small strip: a few kilobytes that describe as many pages and pixels as they like.
std::string sharedStripTiff(int pages, uint32_t width, uint32_t height) {
  std::string bytes = "II*";
  bytes += '\0';
  auto u16 = [&](uint32_t v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8 & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  constexpr uint32_t kEntries = 9, kIfdBytes = 2 + kEntries * 12 + 4;
  const uint32_t strip = 8 + static_cast<uint32_t>(pages) * kIfdBytes;
  u32(8);
  for (int page = 0; page < pages; ++page) {
    u16(kEntries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
      u16(tag), u16(type), u32(1), u32(value);
    };
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, strip);
    entry(277, 3, 1);
    entry(278, 4, height);
    entry(279, 4, width * height);
    u32(page + 1 < pages ? 8 + static_cast<uint32_t>(page + 1) * kIfdBytes : 0);
  }
  return bytes + std::string(static_cast<size_t>(width) * height, '\x80');
}

// The pages and pixels of a drop are counted from the files' headers before any
// page is decoded: beyond the bounds of one document, the job ends with errors
// naming the bound, whatever its files' few bytes would cost to decode.
TEST_F(HubServerHostileTest, ADropBeyondTheBoundsOfOneDocumentIsRefusedBeforeDecoding) {
  struct Case {
    std::string doc;
    std::vector<std::string> files;
    int32_t status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"OC1", {sharedStripTiff(2001, 16, 16)}, 508,
       "The job holds more than 2000 pages, more than one document may hold."},
      {"OC2", {sharedStripTiff(1000, 16, 16), sharedStripTiff(1001, 16, 16)}, 508,
       "The job holds more than 2000 pages, more than one document may hold."},
      // Uncompressed data that cannot hold them: decoding would refuse them for that.
      {"OC3", {sharedStripTiff(65, 8192, 8192).substr(0, 65 * 114 + 8 + 64)}, 508,
       "The pages of the job hold more than 4294967296 pixels, more than one document may hold."},
      {"OC4", {sharedStripTiff(1999, 8, 8), samples::jpeg()}, 252, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    ticket(c.doc);
    for (size_t n = 0; n < c.files.size(); ++n) put(c.doc + "_0000" + std::to_string(n + 1) + ".jpg", c.files[n]);
    marker(c.doc);
    EXPECT_EQ(server_->runOnce(), 1);
    EXPECT_EQ(finished()[c.doc], c.status);
    EXPECT_EQ(events(c.doc), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    EXPECT_EQ(sys::fileExists(output(c.doc)), c.error.empty());
  }
}

// Files cut short, as a client that wrote its marker before the last bytes of a
// page reached the disk leaves them: a multi-page TIFF whose directory chain runs
// past its end, a Group 4 strip cut to a third. The job ends with errors naming
// the file and its page, and no PDF of the pages before the cut.
TEST_F(HubServerHostileTest, ATiffCutShortEndsItsJobWithErrorsNamingTheFileAndPage) {
  struct Case {
    std::string doc;
    std::string file;
    std::string error;  // its beginning
  };
  const std::vector<Case> cases = {
      {"OC1", img::test::fivePagesCutTo(0.5),
       "Image OC1_00001.jpg: The image file is damaged or cannot be decoded. (TIFF page 3 is damaged: its "
       "directory lies beyond the file's end or cannot be read)"},
      {"OC2", img::test::letterPageCutToAThird(),
       "Image OC2_00001.jpg: The image file is damaged or cannot be decoded. (TIFF page 1 is damaged: Premature EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    ticket(c.doc);
    put(c.doc + "_00001.jpg", c.file);  // a page's kind is told by its bytes
    marker(c.doc);
    EXPECT_EQ(server_->runOnce(), 1);
    EXPECT_EQ(finished()[c.doc], 508);
    const std::vector<std::string> said = events(c.doc);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].substr(0, c.error.size()), c.error);
    EXPECT_FALSE(sys::fileExists(output(c.doc)));
  }
}

// A stop request (SIGTERM to the program) between two pages of a long document:
// the pass ends there, and the job goes back whole to the watched folder for a
// later pass, no row of it left behind; nothing is lost.
TEST_F(HubServerHostileTest, AStopBetweenThePagesOfADocumentLeavesItForALaterPass) {
  ticket("OC1");
  put("OC1_00001.jpg", samples::tiff(4, samples::TiffCoding::Rgb));
  put("OC1_00002.jpg", samples::jpeg());
  marker("OC1");
  std::vector<sys::DirEntry> dropped = sys::listFolder(wf_.watchedFolder);
  const std::string docFolder = server_->paths().docFolder("WF1", "OC1");
  int asked = 0;
  // Once the job is taken (and so is being converted), the server is asked to stop.
  const auto stop = [&] {
    ++asked;
    return sys::pathExists(docFolder);
  };
  const std::string said = outputOf([&] { EXPECT_EQ(server_->runOnce(stop), 0); });
  EXPECT_EQ(asked, 2);  // before the job, then after its first page, not after every page
  EXPECT_EQ(said, "Document OC1 of WF1 goes back to " + wf_.watchedFolder + " for a later pass: the server stops.\n");
  std::vector<sys::DirEntry> back = sys::listFolder(wf_.watchedFolder);
  ASSERT_EQ(back.size(), dropped.size());
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].name, dropped[i].name);
  EXPECT_FALSE(sys::pathExists(docFolder));
  EXPECT_FALSE(sys::fileExists(output("OC1")));
  EXPECT_TRUE(active().empty());
  EXPECT_TRUE(finished().empty());
  EXPECT_FALSE(queueHolds(server_->paths(), "WF1", "OC1"));

  // A later pass (or a server started again) takes it whole.
  server_.reset();
  server_ = std::make_unique<HubServer>(hub_);
  EXPECT_EQ(server_->runOnce(), 1);
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_TRUE(events("OC1").empty());
  EXPECT_TRUE(sys::listFolder(wf_.watchedFolder).empty());
}

// A stepwise server keeps the document's state in the tables: stopped midway, the
// document stays active and the next pass converts it from its first page.
TEST_F(HubServerHostileTest, AStepwiseServerStoppedBetweenPagesConvertsTheDocumentLater) {
  server_->setStepwise(true);
  ticket("OC1");
  put("OC1_00001.jpg", samples::tiff(3, samples::TiffCoding::Rgb));
  marker("OC1");
  server_->runOnce();  // taken
  server_->runOnce();  // active
  outputOf([&] { EXPECT_EQ(server_->runOnce([] { return true; }), 0); });
  outputOf([&] { EXPECT_EQ(server_->runOnce([n = 0]() mutable { return ++n > 1; }), 0); });
  EXPECT_EQ(active()["OC1"], docstatus::Active);
  EXPECT_FALSE(sys::fileExists(output("OC1")));
  while (server_->inProgress() > 0) server_->runOnce();
  EXPECT_EQ(finished()["OC1"], docstatus::Finished);
  EXPECT_TRUE(events("OC1").empty());
}

// Names come from outside: a newline or a terminal's escape sequence in a drop's
// name shows escaped in every line of the server's output and every message of
// its logs, so no name forges a line or commands a terminal. A drop the server
// will not take is said once, with why.
TEST_F(HubServerHostileTest, NamesWithControlCharactersAreShownEscapedAndEveryRefusalIsSaid) {
  const std::string forged = "OC1\nWritten PAYROLL.pdf\x1b[2J";
  ticket(forged);
  put(forged + "_00001.jpg", "not an image");
  marker(forged);
  drop("OC2\xc2\x9b");  // a C1 control: no Windows-1252 character, so the tables cannot hold it
  ticket("..");
  put(".._00001.jpg", samples::jpeg());
  marker("..");
  const std::string said = outputOf([&] { server_->runOnce(); });
  for (const std::string line : {
           "Document OC1\\nWritten PAYROLL.pdf\\x1B[2J of WF1: Image OC1\\nWritten PAYROLL.pdf\\x1B[2J_00001.jpg: "
           "The file is not a supported image type (JPEG, PNG, TIFF or BMP).\n",
           "Job OC2\\u009B.jpg.end of WF1 refused: The name does not fit the hub's tables: OC2\\u009B.jpg.end\n",
           "Job ...jpg.end of WF1 refused: The end marker ...jpg.end names no plain document name.\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
  }
  EXPECT_EQ(occurrences(said, "\n"), 3) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos);
  EXPECT_EQ(finished()[forged], docstatus::FinishedWithErrors);  // the table holds the name as it is
  auto table = xb::Table::open(server_->paths().docEvent());
  for (bool on = table->top(); on; on = table->skip()) {
    const std::string message = table->getText("MESSAGE");
    EXPECT_EQ(message.find_first_of("\n\x1b"), std::string::npos) << message;
  }
  EXPECT_EQ(eventsHolding("Written PAYROLL.pdf\\x1B[2J_00001.jpg: The file is not"), 1);
  EXPECT_EQ(eventsHolding("The end marker ...jpg.end names no plain document name."), 1);
  // Said once: the markers are gone, the clients' other files stay.
  EXPECT_EQ(outputOf([&] { server_->runOnce(); }), "");
  EXPECT_TRUE(sys::fileExists(in("...jpg.job")));
}

// Bytes that are no UTF-8 in a drop's name (a lone 0x9B reads to a terminal as the
// start of a command; a lead byte cut short) show as their escaped value, and the
// characters around them as they are.
TEST_F(HubServerHostileTest, NameBytesThatAreNoUtf8AreShownEscaped) {
  drop("OC3\x9b[2J");
  drop("OC4\xc2");
  drop("\xc3\xa9t\xc3\xa9\xe2\x82");
  const std::string said = outputOf([&] { server_->runOnce(); });
  for (const std::string line : {
           "Job OC3\\x9B[2J.jpg.end of WF1 refused: The name does not fit the hub's tables: OC3\\x9B[2J.jpg.end\n",
           "Job OC4\\xC2.jpg.end of WF1 refused: The name does not fit the hub's tables: OC4\\xC2.jpg.end\n",
           "Job \xc3\xa9t\xc3\xa9\\xE2\\x82.jpg.end of WF1 refused: The name does not fit the hub's tables: "
           "\xc3\xa9t\xc3\xa9\\xE2\\x82.jpg.end\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;
  }
  EXPECT_EQ(occurrences(said, "\n"), 3) << said;
  EXPECT_EQ(said.find_first_of("\x9b\xc2\x82"), std::string::npos) << said;
}

// Two servers on one hub with one station would step each other's documents:
// the second is refused at its start, while the first lives, naming the station.
TEST_F(HubServerHostileTest, ASecondServerOfTheSameStationIsRefused) {
  ServerOptions same;
  same.station = sys::computerName();
  try {
    HubServer second(hub_, same);
    FAIL() << "a second server of one station started";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 70);
    EXPECT_NE(e.description().find("The station " + same.station + " is served by another server"), std::string::npos)
        << e.description();
  }
  ServerOptions other;
  other.station = "OTHER";
  EXPECT_NO_THROW(HubServer(hub_, other));
  server_.reset();
  EXPECT_NO_THROW(HubServer(hub_, same));  // free again once the first has gone
}

// A link planted where a missing table of the hub belongs (the table of a station
// not yet started) must not make the server create a table outside the hub: the
// start is refused, naming the table, and nothing is written where it points.
TEST_F(HubServerHostileTest, ATableIsNeverCreatedThroughALink) {
  const std::string target = sys::joinPath(outside_, "ST2.DBF");
  link(target, server_->paths().stationTable("ST2"));
  ServerOptions st2;
  st2.station = "ST2";
  try {
    HubServer second(hub_, st2);
    FAIL() << "the server started on a linked table";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 75);
    EXPECT_NE(e.description().find(server_->paths().stationTable("ST2")), std::string::npos) << e.description();
  }
  EXPECT_FALSE(std::filesystem::exists(target));
  expectOutsideUntouched();
}

// A server killed while it wrote a PDF leaves the new file beside the target;
// the next start of its station removes what it left, and only that.
TEST_F(HubServerHostileTest, ARestartRemovesTheTemporaryFilesOfItsOwnStation) {
  const std::string station = sys::computerName();
  const std::vector<std::string> own = {".OC1.pdf.qortmp-" + station + "-0badcafe"};
  const std::vector<std::string> others = {".OC2.pdf.qortmp-OTHER-0badcafe", ".OC3.pdf.qortmp-0badcafe",
                                           ".OC4.pdf.qortmp-" + station + "-B-0badcafe", "OC5.pdf"};
  for (const std::string& name : own) sys::writeFile(sys::joinPath(wf_.outputFolder, name), "half a PDF");
  for (const std::string& name : others) sys::writeFile(sys::joinPath(wf_.outputFolder, name), "another's");
  server_.reset();
  server_ = std::make_unique<HubServer>(hub_);
  for (const std::string& name : own) EXPECT_FALSE(sys::fileExists(sys::joinPath(wf_.outputFolder, name))) << name;
  for (const std::string& name : others) EXPECT_TRUE(sys::fileExists(sys::joinPath(wf_.outputFolder, name))) << name;
}

// Another server holds the workflow's Submission lock for a while: the jobs it
// keeps from this one are told once each, as information, not once a pass.
TEST_F(HubServerHostileTest, AJobAnotherServerHoldsIsToldOnce) {
  drop("OC1");
  drop("OC2");
  std::string said;
  {
    HeldLockFile other(server_->paths().submissionLock("WF1"));
    said = outputOf([&] {
      for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(server_->runOnce(), 0);
    });
  }
  EXPECT_EQ(occurrences(said, "Information: job OC1 of WF1"), 1) << said;
  EXPECT_EQ(occurrences(said, "Information: job OC2 of WF1"), 1) << said;
  EXPECT_EQ(said.find("cannot be taken"), std::string::npos) << said;
  EXPECT_EQ(server_->runOnce(), 2);
}

}  // namespace
}  // namespace folvex::hub
