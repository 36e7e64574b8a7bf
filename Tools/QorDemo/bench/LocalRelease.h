// A release of page images through the release entry with the local engine, as
// the release bench times it and as its release process (ReleaseRun.cpp) runs it
// for the peak memory.
#pragma once

#include <string>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Common/QORPDFLib/clsQORPdfRelease.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/Runtime/ClassRegistry.h"

namespace qorbench {

inline constexpr int32_t kReleaseDocumentId = 4243;

// A document of `pages`, ready for its release: the document class's PDF
// settings as the setup panel saves them (the local engine, version 2, with its
// defaults, switched on), and the release entry.
struct LocalRelease {
  rt::Ref<orvane::ReleaseData> data;
  rt::Ref<pdfserv::_clsQORPdfRelease> release;

  LocalRelease(const std::vector<std::string>& pages, const std::string& imageFolder) {
    data = rt::CreateObjectAs<orvane::ReleaseData>(orvane::kProgIdReleaseData);
    rt::Ref<orvane::MemoryReleaseData> facts = rt::queryInterface<orvane::MemoryReleaseData>(data);
    facts->put_UniqueDocumentId(kReleaseDocumentId);
    facts->put_ImageFilePath(imageFolder);
    for (const std::string& page : pages) facts->AddImageFile(page, true);
    auto settings = rt::CreateObjectAs<pdfserv::_clsQORPdfFront>(pdfserv::kProgIdQORPdfFront);
    settings->put_DrumethVersion("2");
    settings->RestoreDefaults();
    settings->put_Enabled(true);
    settings->SetupSave(data->CustomProperties().get(), nullptr);
    release = rt::CreateObjectAs<pdfserv::_clsQORPdfRelease>(pdfserv::kProgIdQORPdfRelease);
  }

  void run(const std::string& pdf) { release->ReleaseImages(data.get(), pdf); }
};

}  // namespace qorbench
