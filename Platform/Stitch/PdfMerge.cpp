#include "Platform/Stitch/PdfMerge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// Opens a part from its bytes and walks its page tree, so that a file that is
// no PDF (or whose pages cannot be found) is told apart here and not halfway
// through the writing. `bytes` must outlive `pdf`.
bool loadPdf(QPDF& pdf, const std::string& path, const std::string& bytes, std::vector<QPDFPageObjectHelper>& pages) {
  try {
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
    pages = QPDFPageDocumentHelper(pdf).getAllPages();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A part's bytes through the file layer: a regular file only, never through a
// link; none when it cannot be read.
std::optional<std::string> readPart(const std::string& path) {
  try {
    return sys::readFile(path);
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

}  // namespace

MergeOutcome appendPdf(const std::string& firstPath, const std::string& secondPath) {
  std::string first = sys::resolvePath(firstPath);
  std::string second = sys::resolvePath(secondPath);
  if (!sys::fileExists(first)) return {StitchResult::FirstUnreadable, "First file missing"};
  if (!sys::fileExists(second)) return {StitchResult::SecondUnreadable, "Second file missing"};

  // The merged document replaces the first part: a read-only one is refused
  // before any work, as the file layer would refuse the write.
  if (sys::attributes(first) & sys::attr::ReadOnly) return {StitchResult::WriteFailed, "First file is read-only"};
  const std::optional<std::string> firstBytes = readPart(first);
  if (!firstBytes) return {StitchResult::FirstUnreadable, "First file could not be read"};
  const std::optional<std::string> secondBytes = readPart(second);
  if (!secondBytes) return {StitchResult::SecondUnreadable, "Second file could not be read"};

  QPDF target;
  QPDF source;
  std::vector<QPDFPageObjectHelper> targetPages;
  std::vector<QPDFPageObjectHelper> sourcePages;
  if (!loadPdf(target, first, *firstBytes, targetPages)) return {StitchResult::FirstUnreadable, "First file is not a PDF"};
  if (!loadPdf(source, second, *secondBytes, sourcePages)) {
    return {StitchResult::SecondUnreadable, "Second file is not a PDF"};
  }

  // Copying a page copies the objects it refers to; a damaged object of the
  // second part shows up here.
  try {
    QPDFPageDocumentHelper pages(target);
    for (auto& page : sourcePages) pages.addPage(page, false);
  } catch (const std::exception&) {
    return {StitchResult::SecondUnreadable, "Second file's pages could not be read"};
  }

  std::shared_ptr<Buffer> merged;
  try {
    QPDFWriter writer(target);
    writer.setOutputMemory();
    writer.write();
    merged = writer.getBufferSharedPointer();
  } catch (const std::exception&) {
    return {StitchResult::WriteFailed, "Merged file could not be built"};
  }
  // Written beside the first part under a new name created exclusively (a link
  // there is never followed), then renamed over it keeping its mode.
  try {
    sys::writeFile(first, std::string(reinterpret_cast<const char*>(merged->getBuffer()), merged->getSize()));
  } catch (const rt::Error&) {
    return {StitchResult::WriteFailed, "Merged file could not be written"};
  }
  return {StitchResult::Success, "Merged"};
}

}  // namespace stitch
