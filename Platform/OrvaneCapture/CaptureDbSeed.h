// Fills a capture database with definitions for tests and the demo: users,
// batch classes with their document classes, form types, index and batch
// fields and queues, release scripts, capture values and image types. The
// administration module's work, done directly on the database file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/OrvaneCapture/CaptureDb.h"

namespace orvane {

struct SeedDocClass {
  std::string name;
  std::vector<std::string> formTypes;
  std::vector<std::string> indexFields;
};

struct SeedBatchClass {
  std::string name;
  std::string description;
  std::vector<SeedDocClass> docClasses;
  std::vector<std::string> batchFields;
  // Process numbers of its queues, in order (scan first, release last).
  std::vector<int32_t> queues = {1, 7};
};

struct SeedReleaseScript {
  std::string name;
  int32_t modeFlag = 0;
  std::string releaseVersion = "1.0";
  std::string setupVersion = "1.0";
  bool supportsNonImage = false;
  bool remainLoaded = false;
  // The program identifier of the script's class, which the release controller and
  // the release-script runner create (empty: the script cannot be run).
  std::string progId = {};
};

struct SeedLink {
  std::string source;
  int32_t sourceType = 0;
  std::string destination;
};

// A saved release setup of a document class in a batch class, by their names.
struct SeedReleaseSetup {
  std::string batchClass;
  std::string docClass;
  std::string script;  // the release script's name; empty: none
  std::string name;
  std::string imageFilePath;
  std::vector<std::pair<std::string, std::string>> customProperties;
  std::vector<SeedLink> links;
};

class CaptureDbSeed {
 public:
  // Opens (or creates) the database at `path` for the seed's life.
  explicit CaptureDbSeed(const std::string& path) : owned_(std::make_unique<CaptureDb>(path)), db_(*owned_) {}
  // Seeds a database opened elsewhere (a new one that CaptureDb::createNew fills).
  explicit CaptureDbSeed(CaptureDb& db) : db_(db) {}

  // Stores a salted hash of the password, never the password.
  void addUser(const std::string& name, const std::string& password);
  // Returns the batch class's id. A document class already present (by name) is shared.
  int64_t addBatchClass(const SeedBatchClass& def);
  int64_t addReleaseScript(const SeedReleaseScript& def);
  // Returns the setup's id. A setup already there for the two classes is replaced.
  int64_t addReleaseSetup(const SeedReleaseSetup& def);
  void addCaptureValue(const std::string& name);
  void addImageType(const std::string& description, int32_t type);

  CaptureDb& database() { return db_; }

 private:
  std::unique_ptr<CaptureDb> owned_;
  CaptureDb& db_;
};

}  // namespace orvane
