// Test helper: release setup and release data objects of the capture product's
// release interface, created by program identifier as the library's clients get
// them, and filled in with the facts a test needs.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"

namespace qorlib::testing {

inline rt::Ref<orvane::ReleaseSetupData> newSetup(const std::vector<std::string>& indexFields = {},
                                                  const std::vector<std::string>& batchFields = {}) {
  auto setup = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto fill = rt::queryInterface<orvane::MemoryReleaseSetup>(setup);
  for (const auto& n : indexFields) fill->AddIndexField(n);
  for (const auto& n : batchFields) fill->AddBatchField(n);
  return setup;
}

inline rt::Ref<orvane::ReleaseData> newReleaseData(const std::vector<std::pair<std::string, std::string>>& values = {}) {
  auto data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
  auto fill = rt::queryInterface<orvane::MemoryReleaseData>(data);
  for (const auto& [name, value] : values) fill->AddValue(name, value);
  return data;
}

using LinkRow = std::tuple<std::string, int32_t, std::string>;  // source, source type, destination

inline void addLinks(orvane::ReleaseSetupData& setup, const std::vector<LinkRow>& rows) {
  for (const auto& [source, type, destination] : rows) setup.Links()->Add(source, type, destination);
}

inline std::vector<LinkRow> linkRows(orvane::ReleaseSetupData& setup) {
  std::vector<LinkRow> rows;
  for (const rt::Variant& v : setup.Links()->enumerate()) {
    auto l = rt::queryInterface<orvane::ReleaseLink>(v.asObject());
    rows.emplace_back(l->get_Source(), l->get_SourceType(), l->get_Destination());
  }
  return rows;
}

// The error a call raises (number 0 when none).
template <class F>
rt::Error raisedBy(F&& call) {
  try {
    call();
  } catch (const rt::Error& e) {
    return e;
  }
  return rt::Error(0, {}, {});
}

}  // namespace qorlib::testing
