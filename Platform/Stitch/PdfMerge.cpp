#include "Platform/Stitch/PdfMerge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// Opens a part and walks its page tree, so that a file that is no PDF (or whose
// pages cannot be found) is told apart here and not halfway through the writing.
bool loadPdf(QPDF& pdf, const std::string& path, std::vector<QPDFPageObjectHelper>& pages) {
  try {
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    pages = QPDFPageDocumentHelper(pdf).getAllPages();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The merged bytes written to a file of their own beside the first part, then
// renamed over it in one step.
bool replaceWith(const std::string& target, const Buffer& bytes) {
  std::string scratch = sys::joinPath(sys::parentFolder(target), "." + sys::fileNameOf(target) + ".stitching");
  try {
    sys::writeFile(scratch, std::string(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize()));
  } catch (const rt::Error&) {
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(scratch, target, ec);
  if (ec) std::filesystem::remove(scratch, ec);
  return !ec;
}

}  // namespace

MergeOutcome appendPdf(const std::string& firstPath, const std::string& secondPath) {
  std::string first = sys::resolvePath(firstPath);
  std::string second = sys::resolvePath(secondPath);
  if (!sys::fileExists(first)) return {StitchResult::FirstUnreadable, "First file missing"};
  if (!sys::fileExists(second)) return {StitchResult::SecondUnreadable, "Second file missing"};

  QPDF target;
  QPDF source;
  std::vector<QPDFPageObjectHelper> targetPages;
  std::vector<QPDFPageObjectHelper> sourcePages;
  if (!loadPdf(target, first, targetPages)) return {StitchResult::FirstUnreadable, "First file is not a PDF"};
  if (!loadPdf(source, second, sourcePages)) return {StitchResult::SecondUnreadable, "Second file is not a PDF"};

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
  if (!replaceWith(first, *merged)) return {StitchResult::WriteFailed, "Merged file could not be written"};
  return {StitchResult::Success, "Merged"};
}

}  // namespace stitch
