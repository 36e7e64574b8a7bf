// The demo's release-setup part.
#pragma once

#include <filesystem>
#include <ostream>

namespace demo {

// Builds a sample release setup through the shared library's helpers and writes
// what they report to `out`; files go into `workFolder`.
void runSampleSetup(std::ostream& out, const std::filesystem::path& workFolder);

}  // namespace demo
