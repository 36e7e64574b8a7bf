// libFuzzer target for the conversion server's image readers and the PDF writer
// fed with what they read: the bytes are one page image file (JPEG, PNG, TIFF with
// fax data in one or many strips, BMP, PCX: told by its first bytes), its pages go
// into a PDF and the PDF is built. Every failure must be an rt::Error; a crash, a
// sanitizer report, a hang or a runaway allocation is a find. With
// QOR_FUZZ_SEED_DIR set, the target first writes small sample files of every kind
// into that folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/FolvexCapture/ImageReader.h"
#include "Platform/FolvexCapture/PdfWriter.h"
#include "Platform/FolvexCapture/fuzz/SampleSeeds.h"
#include "Platform/Runtime/Error.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seedDir = std::getenv("QOR_FUZZ_SEED_DIR")) folvex::samples::writeSampleSeeds(seedDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    folvex::PdfWriter pdf;
    pdf.setInfo({"Author", "Keywords", "Title", "Subject"});
    for (folvex::PageImage& page : folvex::readPageImages(std::string_view(reinterpret_cast<const char*>(data), size)))
      pdf.addPage(std::move(page));
    pdf.build();
  } catch (const rt::Error&) {
    // Refusing damaged input is the expected outcome.
  }
  return 0;
}
