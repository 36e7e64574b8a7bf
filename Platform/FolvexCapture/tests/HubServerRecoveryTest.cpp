// The hub server never loses a drop to the machine: killed at any step of a pass,
// on a full output disk, or without permission where it writes, it keeps the drop
// and converts it once the cause has gone, each document exactly once.
#include "Platform/FolvexCapture/HubServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/FolvexCapture/HubFormat.h"
#include "Platform/FolvexCapture/HubPaths.h"
#include "Platform/FolvexCapture/HubQueue.h"
#include "Platform/FolvexCapture/SampleImages.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Faults.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Folders.h"
#include "Platform/System/Path.h"
#include "Platform/XBase/Table.h"

namespace folvex::hub {
namespace {

constexpr int kPassEnded = 3;  // a child's exit code when its work ran to the end

// Runs `work` in a forked child and returns its exit code (0: ended by the fault
// layer on the way); -1 when it died otherwise or did not end within a minute.
int inChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      work();
    } catch (...) {
      ::_exit(4);
    }
    ::_exit(kPassEnded);
  }
  if (child < 0) return -1;
  int status = 0;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > bound) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rows of a document log that hold a document: (name, status), in table order.
std::vector<std::pair<std::string, int32_t>> rowsOf(const std::string& log) {
  std::vector<std::pair<std::string, int32_t>> rows;
  auto table = xb::Table::open(log);
  for (bool on = table->top(); on; on = table->skip()) {
    if (!table->getText("DOCNAME").empty()) {
      rows.emplace_back(table->getText("DOCNAME"), wholeNumber(*table, table->fieldIndex("STATUS")));
    }
  }
  return rows;
}

// What the server writes on its output during `work`.
std::string outputOf(const std::function<void()>& work) {
  ::testing::internal::CaptureStderr();
  work();
  return ::testing::internal::GetCapturedStderr();
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!sys::folderExists(folder)) return names;
  for (const sys::DirEntry& entry : sys::listFolder(folder)) names.push_back(entry.name);
  return names;
}

class HubServerRecoveryTest : public ::testing::Test {
 protected:
  HubServerRecoveryTest() { clock_->setAutoAdvance(true); }

  // A fresh hub with the workflow WF1 and the drop D1 in its watched folder.
  void freshHub() {
    hub_ = sys::createWorkingFolder("hub");
    HubServer setup(hub_);
    createWorkflow(setup.paths(), {"WF1"}, "test");
    wf_ = workflowFolders(setup.paths(), "WF1");
    drop("D1");
  }
  void drop(const std::string& doc) {
    sys::writeFile(in(doc + ".jpg.job"), "[Metadata]\r\nTitle=\"T\"\r\n");
    sys::writeFile(in(doc + "_00001.jpg"), samples::jpeg());
    sys::writeFile(in(doc + ".jpg.end"), "END FILE\r\n");
  }
  std::string in(const std::string& name) const { return sys::joinPath(wf_.watchedFolder, name); }
  HubPaths paths() const { return HubPaths(hub_); }
  std::string docs() const { return sys::joinPath(paths().workflowFolder("WF1"), "DOCS"); }

  std::shared_ptr<sys::VirtualClock> clock_ = std::make_shared<sys::VirtualClock>();
  sys::ScopedClock scoped_{clock_};
  std::string hub_;
  Workflow wf_;
};

// A server killed before any one write, creation, rename or removal of a pass over
// one drop (an ordinary pass, and one whose log refuses the document's row, so that
// the drop goes back to the watched folder); the next start and its passes convert
// the document exactly once, and a second drop of the same name after it as well:
// nothing lost, nothing twice, no name blocked, nothing left behind.
TEST_F(HubServerRecoveryTest, AServerKilledAtAnyStepOfAPassLosesNoDocumentAndConvertsNoneTwice) {
  struct Case {
    std::string pass;
    bool logRefused;
    int leastSteps;  // the pass cut at every step it takes
  };
  for (const Case& c : {Case{"an ordinary pass", false, 40}, Case{"a pass whose log refuses the row", true, 15}}) {
    int at = 0;
    for (;; ++at) {
      SCOPED_TRACE(c.pass + " killed at fault check " + std::to_string(at));
      freshHub();
      const int code = inChild([&] {
        HubServer server(hub_);
        std::optional<sys::ScopedFault> refused;
        if (c.logRefused) refused.emplace(sys::Fault::ReadOnlyFolder, paths().activeDoc());
        sys::exitAtFaultCheck(at);
        server.runOnce();
      });
      if (code == kPassEnded) break;
      ASSERT_EQ(code, 0);
      {
        HubServer restarted(hub_);
        restarted.runOnce();
        restarted.runOnce();
        EXPECT_EQ(rowsOf(paths().finishedDoc()), (std::vector<std::pair<std::string, int32_t>>{{"D1", 252}}));
        drop("D1");
        restarted.runOnce();
      }
      EXPECT_EQ(rowsOf(paths().finishedDoc()),
                (std::vector<std::pair<std::string, int32_t>>{{"D1", 252}, {"D1", 252}}));
      EXPECT_TRUE(rowsOf(paths().activeDoc()).empty());
      EXPECT_FALSE(queueHolds(paths(), "WF1", "D1"));
      EXPECT_EQ(namesIn(docs()), std::vector<std::string>{});
      EXPECT_EQ(namesIn(wf_.watchedFolder), std::vector<std::string>{});
      EXPECT_EQ(namesIn(wf_.outputFolder), std::vector<std::string>{"D1.pdf"});
      if (HasFailure()) return;
    }
    EXPECT_GT(at, c.leastSteps) << c.pass;
  }
}

// A drop that brings its server down every time is converted again after the
// first stop, and marked hung at the start after the second.
TEST_F(HubServerRecoveryTest, ADocumentInProgressAtTwoStartsInARowIsHung) {
  freshHub();
  ServerOptions fatal;
  fatal.onPage = [](const std::string&) { ::_exit(0); };
  ASSERT_EQ(inChild([&] { HubServer(hub_, fatal).runOnce(); }), 0);
  EXPECT_EQ(rowsOf(paths().activeDoc()), (std::vector<std::pair<std::string, int32_t>>{{"D1", 255}}));
  ASSERT_EQ(inChild([&] { HubServer(hub_, fatal).runOnce(); }), 0);
  EXPECT_EQ(rowsOf(paths().activeDoc()), (std::vector<std::pair<std::string, int32_t>>{{"D1", 255}}));

  HubServer restarted(hub_);
  EXPECT_EQ(rowsOf(paths().activeDoc()), (std::vector<std::pair<std::string, int32_t>>{{"D1", 251}}));
  EXPECT_EQ(restarted.runOnce(), 0);
  EXPECT_TRUE(rowsOf(paths().finishedDoc()).empty());
}

// An output folder whose disk is full, then one that denies the write: every drop
// stays active with its files, the cause is said once, the folder is tried again
// after pauses that grow, and once the cause has gone every document converts.
TEST_F(HubServerRecoveryTest, AFullOrDeniedOutputFolderKeepsEveryDropUntilItTakesThePdf) {
  freshHub();
  int reads = 0;  // of the page of the round's first document: one a try
  std::string counted;
  ServerOptions counting;
  counting.onPage = [&](const std::string& page) { reads += sys::fileNameOf(page) == counted + "_00001.jpg"; };
  auto server = std::make_unique<HubServer>(hub_, counting);
  struct Case {
    sys::Fault fault;
    std::string cause;
  };
  for (const Case& round : {Case{sys::Fault::DiskFull, "Disk full"}, Case{sys::Fault::ReadOnlyFolder, "Permission denied"}}) {
    SCOPED_TRACE(round.cause);
    const std::string first = rowsOf(paths().finishedDoc()).empty() ? "D1" : "D4";
    if (first == "D4") drop("D4");
    drop(first == "D1" ? "D2" : "D5");
    reads = 0;
    counted = first;
    std::string said;
    {
      sys::ScopedFault fault(round.fault, wf_.outputFolder);
      said = outputOf([&] {
        for (int second = 0; second < 20; ++second) {
          EXPECT_EQ(server->runOnce(), 0);
          clock_->advance(1000);
        }
      });
      EXPECT_EQ(reads, 5);  // after 0, 1, 3, 7 and 15 seconds
      // Waiting is not stopping the server: started again twice meanwhile, it still
      // keeps the documents in progress, never hung.
      for (int start = 0; start < 2; ++start) {
        server.reset();
        server = std::make_unique<HubServer>(hub_, counting);
        EXPECT_EQ(server->runOnce(), 0);
      }
      EXPECT_EQ(rowsOf(paths().activeDoc()).size(), 2u);
      for (const auto& [doc, status] : rowsOf(paths().activeDoc())) EXPECT_EQ(status, 255) << doc;
    }
    EXPECT_EQ(occurrences(said, "cannot take a PDF now: " + round.cause), 1) << said;
    EXPECT_EQ(namesIn(wf_.outputFolder).size(), first == "D1" ? 0u : 2u);
    EXPECT_EQ(namesIn(docs()).size(), 2u);
    clock_->advance(60000);
    EXPECT_EQ(server->runOnce(), 2);
  }
  EXPECT_EQ(rowsOf(paths().finishedDoc()), (std::vector<std::pair<std::string, int32_t>>{
                                               {"D1", 252}, {"D2", 252}, {"D4", 252}, {"D5", 252}}));
  EXPECT_EQ(namesIn(wf_.outputFolder), (std::vector<std::string>{"D1.pdf", "D2.pdf", "D4.pdf", "D5.pdf"}));
  EXPECT_EQ(namesIn(docs()), std::vector<std::string>{});
}

// A table, a folder or a lock the server cannot use for a while: the drop is kept
// (never refused, never hung), the cause said once with what it names, and the
// document converted once the cause has gone.
TEST_F(HubServerRecoveryTest, WhatTheServerCannotUseForAWhileIsSaidOnceAndUsesUpNoDrop) {
  freshHub();
  sys::deleteFile(in("D1.jpg.end"));  // D1 is not one of the cases
  HubServer server(hub_);
  struct Case {
    std::string doc;
    std::function<std::shared_ptr<void>()> cause;  // held for the passes
    std::string said;
    std::vector<std::pair<std::string, int32_t>> active;  // the active rows meanwhile
  };
  auto fault = [](sys::Fault kind, std::string path) { return std::make_shared<sys::ScopedFault>(kind, path); };
  const std::vector<Case> cases = {
      {"D2", [&] { return fault(sys::Fault::ReadOnlyFolder, paths().activeDoc()); },
       "Document D2 of WF1 cannot be logged: ", {}},
      {"D3", [&] { return fault(sys::Fault::RefuseDelete, wf_.watchedFolder); },
       "Job D3 of WF1 is not taken: its end marker " + in("D3.jpg.end") + " cannot be moved into " +
           paths().docFolder("WF1", "D3") + ": ", {}},
      {"D4", [&] { return fault(sys::Fault::ReadOnlyFolder, paths().finishedDoc()); },
       "Document D4 of WF1 is not finished yet: ", {{"D4", 252}}},
      {"D5", [&] { return std::make_shared<HeldLockFile>(paths().submissionLock("WF1")); },
       "Information: job D5 of WF1 is not taken now (" + paths().submissionLock("WF1") +
           " is held by another server or client of the hub); it is tried again.", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    drop(c.doc);
    std::string said;
    {
      const std::shared_ptr<void> cause = c.cause();
      said = outputOf([&] {
        for (int second = 0; second < 8; ++second) {
          EXPECT_EQ(server.runOnce(), 0);
          clock_->advance(1000);
        }
      });
      EXPECT_EQ(rowsOf(paths().activeDoc()), c.active);
    }
    EXPECT_EQ(occurrences(said, c.said), 1) << said;
    EXPECT_EQ(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_TRUE(rowsOf(paths().finishedDoc()).empty() || rowsOf(paths().finishedDoc()).back().first != c.doc);
    clock_->advance(60000);
    EXPECT_EQ(server.runOnce(), 1);
    EXPECT_EQ(rowsOf(paths().finishedDoc()).back(), (std::pair<std::string, int32_t>{c.doc, 252}));
    EXPECT_EQ(namesIn(docs()), std::vector<std::string>{});
    EXPECT_EQ(namesIn(wf_.watchedFolder).size(), 2u);  // D1's ticket and page only
  }
}

}  // namespace
}  // namespace folvex::hub
