// The demo's release part.
#pragma once

#include <filesystem>
#include <ostream>

namespace orvane {
class ReleaseData;
}

namespace demo {

// Saves PDF settings into the release data's custom properties as the setup panel
// does: the local engine (version 2) with its defaults, switched on.
void saveLocalEngineSettings(orvane::ReleaseData& data);

// Releases one sample document of built-in page images to a PDF through the
// release entry (local engine: the conversion server and the merge program), as
// a release script of the capture product does. The PDF is written to `pdfFile`;
// the document's images lie in `workFolder`.
void runSampleRelease(std::ostream& out, const std::filesystem::path& workFolder,
                      const std::filesystem::path& pdfFile);

}  // namespace demo
