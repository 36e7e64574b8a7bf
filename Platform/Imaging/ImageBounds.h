// Bounds on one document's page images, shared by everything that reads a person's or a
// client's pages (the hub server's drops, the runner's sample import): a file of a few
// kilobytes can describe thousands of huge pages, so the pages and pixels are counted
// from the files' headers before any page is decoded.
#pragma once

#include <cstdint>

namespace img {

// The most pages one document may hold.
inline constexpr int32_t kMaxDocumentPages = 2000;

// The most pixels all pages of one document may hold together: about 500 letter pages
// at 300 dpi, or 64 pages of the largest single image.
inline constexpr int64_t kMaxDocumentPixels = int64_t{1} << 32;

}  // namespace img
