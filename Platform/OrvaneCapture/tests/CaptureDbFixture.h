// A capture database of its own for each test: a new file in a private working
// folder, seeded with one batch class (two document classes, form types, index
// and batch fields, scan and release queues), a release script and a user.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/OrvaneCapture/BatchDatabase.h"
#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/System/Folders.h"

namespace orvane::testing {

inline constexpr const char* kUser = "admin";
inline constexpr const char* kPassword = "s3cret 'quoted'";

struct CaptureDbFiles {
  std::string folder = sys::createWorkingFolder("capturedb");
  std::string path = folder + "/capture.db";
  ~CaptureDbFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

inline SeedBatchClass accountsClass() {
  SeedBatchClass def;
  def.name = "Accounts";
  def.description = "Accounts payable";
  def.docClasses = {{"Invoices", {"Invoice Form", "Credit Note"}, {"Vendor", "Amount", "Date"}},
                    {"Letters", {"Letter"}, {"Sender"}}};
  def.batchFields = {"Region", "Clerk"};
  return def;
}

inline void seedDefault(const std::string& path) {
  CaptureDbSeed seed(path);
  seed.addUser(kUser, kPassword);
  seed.addBatchClass(accountsClass());
  seed.addReleaseScript({"Text Release"});
  seed.addReleaseScript({"PDF Release", 1, "4.0", "4.0", true, true});
  for (const char* v : {"Batch ID", "Batch Name", "Document Count"}) seed.addCaptureValue(v);
  seed.addImageType("TIFF Group 4", 6);
  seed.addImageType("JPEG", 14);
}

inline rt::Ref<DbLogin> loggedIn(const std::string& path) {
  auto login = newDbLogin(path);
  login->Login(kUser, kPassword);
  return login;
}

template <class T>
rt::Ref<T> itemAs(const rt::Ref<rt::Collection>& list, const rt::Variant& key) {
  return rt::Ref<T>(rt::objectAs<T>(list->Item(key)));
}

}  // namespace orvane::testing
