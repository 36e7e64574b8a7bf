// The road a user of the pack travels, in one go: a fresh capture database whose
// batch class releases through the sample PDF release script; a sample batch made
// from the sample pages through the batch runner's wrapper, moved to release and
// released once with the local engine (version 2) and once through a workgroup hub
// (version 3) served by a qorhubserver process that the road starts and stops.
// `make demo` prints it; the road's test runs it on a small batch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace demo {

struct RoadOptions {
  std::string workFolder;     // private and fresh: the database, images, hub, PDFs
  std::string samplesFolder;  // the sample pages the batch is made of
  std::string hubServer;      // the qorhubserver program
  int16_t documents = 3;
  int16_t pagesPerDocument = 5;
  // One line per document released, and the road's steps.
  std::function<void(const std::string&)> progress = [](const std::string&) {};
  // Every line of the wrapper's log (the batch runner's log display).
  std::function<void(const std::string&)> runnerLog = [](const std::string&) {};
  // The hub server's ending for every document ("finished", "errors" ... as its
  // --outcome takes them) and error texts; empty: the server's own ending.
  std::vector<std::string> hubOutcome;
};

struct ReleasedPdf {
  int engine = 0;  // 2 or 3
  std::string path;
};

struct RoadResult {
  std::string batchName;
  std::string databasePath;
  std::string hubFolder;
  std::vector<ReleasedPdf> pdfs;  // engine 2's first, each engine's in document order
};

// Runs the road; a failure is raised (rt::Error) after the hub server is stopped.
RoadResult runDemoRoad(const RoadOptions& options);

// The names of the PDF info fields' sources in the road's release setup.
inline constexpr const char* kSampleAuthor = "Harbor Lane Office Supplies";
inline constexpr const char* kSampleSubject = "Sample release of the PDF pack";

}  // namespace demo
