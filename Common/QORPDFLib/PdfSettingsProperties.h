// The PDF settings the setup panels would save, as a release setup's custom
// properties (name, value): for programs that seed a capture database with a PDF
// release setup. `choose` picks the engine and settings; PDF release is switched on.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace pdfserv {

inline std::vector<std::pair<std::string, std::string>> pdfSettingsProperties(
    const std::function<void(_clsQORPdfFront&)>& choose) {
  rt::Ref<orvane::ReleaseSetupData> scratch = rt::CreateObjectAs<orvane::ReleaseSetupData>(orvane::kProgIdReleaseSetupData);
  auto settings = rt::CreateObjectAs<_clsQORPdfFront>(kProgIdQORPdfFront);
  choose(*settings);
  settings->put_Enabled(true);
  settings->SetupSave(scratch->CustomProperties().get(), nullptr);
  std::vector<std::pair<std::string, std::string>> out;
  for (const rt::Variant& v : scratch->CustomProperties()->enumerate()) {
    auto p = rt::queryInterface<orvane::ReleaseCustomProperty>(v.asObject());
    out.emplace_back(p->get_Name(), p->get_Value());
  }
  return out;
}

}  // namespace pdfserv
