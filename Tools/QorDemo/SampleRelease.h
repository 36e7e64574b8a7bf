// The demo's release part.
#pragma once

#include <filesystem>
#include <ostream>

namespace demo {

// Releases one sample document of built-in page images to a PDF through the
// release entry (local engine: the conversion server and the merge program), as
// a release script of the capture product does. The PDF is written to `pdfFile`;
// the document's images lie in `workFolder`.
void runSampleRelease(std::ostream& out, const std::filesystem::path& workFolder,
                      const std::filesystem::path& pdfFile);

}  // namespace demo
