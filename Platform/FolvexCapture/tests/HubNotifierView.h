// Reading a hub the server wrote as the release side reads it: through a Notifier
// created by program identifier and called late-bound (the platform does not
// link a component), so every check is a check of the format.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Dispatch.h"

namespace folvex::hub::view {

// The values the Notifier gives its clients (its status codes and document states).
constexpr int32_t kNeSuccess = 1;
constexpr int32_t kDsPending = 1;
constexpr int32_t kDsActive = 2;
constexpr int32_t kDsFinished = 3;
constexpr int32_t kDsFinishedHadErrors = 4;
constexpr int32_t kDsHung = 5;

class NotifierView {
 public:
  explicit NotifierView(const std::string& hub) : n_(rt::CreateObject("Notifier.CaptureNotifier")) {
    EXPECT_EQ(call("NotifierInitialize", {rt::Variant(hub)}).asLong(), kNeSuccess);
  }
  ~NotifierView() { call("NotifierUninitialize"); }

  int32_t count(const char* member) { return rt::getProperty(n_.get(), member).asLong(); }
  rt::Ref<rt::Object> entry(const char* member, int32_t n) {
    rt::Variant record;
    EXPECT_EQ(call(member, {rt::Variant(n), rt::Variant::byRef(record)}).asLong(), kNeSuccess) << member << " " << n;
    return record.asObject();
  }
  int32_t docExists(const std::string& wf, const std::string& doc) {
    return call("DoesDocExist", {rt::Variant(wf), rt::Variant(doc)}).asLong();
  }
  int32_t deleteDocument(const std::string& wf, const std::string& doc) {
    return call("DeleteDocument", {rt::Variant(wf), rt::Variant(doc)}).asLong();
  }
  std::string errors(const std::string& list) {
    const rt::Variant texts = call("GetErrorStrings", {rt::Variant(list)});
    return texts.isNull() || texts.isEmpty() ? std::string() : texts.asString();
  }

 private:
  rt::Variant call(const char* name, std::vector<rt::Variant> args = {}) { return rt::callMethod(n_.get(), name, args); }
  rt::Ref<rt::Object> n_;
};

inline std::string text(const rt::Ref<rt::Object>& record, const char* property) {
  return rt::getProperty(record.get(), property).asString();
}
inline int32_t number(const rt::Ref<rt::Object>& record, const char* property) {
  return rt::getProperty(record.get(), property).asLong();
}

}  // namespace folvex::hub::view
