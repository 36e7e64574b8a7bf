// libFuzzer target for the imaging layer's readers: the bytes are read as a page
// image file (TIFF with any coding and strips, JPEG, PNG, PCX: told by its first
// bytes, as the capture export reads them), and every page read is written again
// as the export writes it (Group 4 TIFF, PCX, JPEG) and the TIFF read back. Every
// failure must be an rt::Error; a crash, a sanitizer report, a hang or a runaway
// allocation is a find. With QOR_FUZZ_SEED_DIR set, the target first writes small
// sample files of every kind into that folder. The page tally (headers only) runs
// on every input first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/FolvexCapture/fuzz/SampleSeeds.h"
#include "Platform/Imaging/ImageCodecs.h"
#include "Platform/Runtime/Error.h"

namespace {

// Pages above this are only read: writing them again finds nothing new and slows the run.
constexpr int64_t kMaxWrittenPixels = 1 << 18;

[[noreturn]] void broken(const char* what) {
  // A page whose pixels do not match its geometry: the readers' own fault.
  std::fprintf(stderr, "imaging_fuzz: %s\n", what);
  std::abort();
}

void checkPage(const img::Raster& page) {
  if (page.width <= 0 || page.height <= 0 || int64_t{page.width} * page.height > img::kMaxPixels) broken("page size");
  if (page.data.size() != page.rowBytes() * static_cast<size_t>(page.height)) broken("pixel data size");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seedDir = std::getenv("QOR_FUZZ_SEED_DIR")) folvex::samples::writeSampleSeeds(seedDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  try {
    img::tallyPages(in);
  } catch (const rt::Error&) {
  }
  try {
    img::isSinglePageTiffG4(in);
    for (const img::Raster& page : img::readImage(in)) {
      checkPage(page);
      if (int64_t{page.width} * page.height > kMaxWrittenPixels) continue;
      for (const img::Raster& again : img::readTiff(img::writeTiffG4({page}))) checkPage(again);
      checkPage(img::readPcx(img::writePcx(page)));
      img::writeJpeg(page);
    }
  } catch (const rt::Error&) {
    // Refusing damaged input is the expected outcome.
  }
  return 0;
}
