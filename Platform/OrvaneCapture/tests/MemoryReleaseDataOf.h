// The in-memory release data of one document, created by program identifier:
// the release data every contract run uses.
#pragma once

#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/tests/ReleaseContract.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace orvane::contract {

inline rt::Ref<ReleaseData> memoryReleaseDataOf(const DocumentDefinition& def) {
  auto data = rt::CreateObjectAs<ReleaseData>(kProgIdReleaseData);
  auto fill = rt::queryInterface<MemoryReleaseData>(data);
  fill->put_UniqueDocumentId(def.uniqueDocumentId);
  fill->put_ImageFilePath(def.imageFilePath);
  for (const auto& [name, value] : def.customProperties) data->CustomProperties()->Add(name, value);
  for (const auto& [name, value] : def.values) fill->AddValue(name, value);
  return data;
}

}  // namespace orvane::contract
