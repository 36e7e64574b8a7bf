#include "Platform/Stitch/PdfMerge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cctype>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// Each indirect object of a document as text (a stream: its dictionary), by
// number; the state the merge's changes are told apart from.
using ObjectTexts = std::map<QPDFObjGen, std::string>;

std::string objectText(QPDFObjectHandle& object) {
  return object.isStream() ? object.getDict().unparseResolved() : object.unparseResolved();
}

// Opens a part from its bytes and reads every object it holds, so that a part
// that is not a PDF, or is damaged anywhere (cut short, a broken object, a
// cross-reference table that does not match), is told apart here and never
// merged: the library mends what it can of a damaged file, with a warning, and
// the mended document may lack pages. `bytes` must outlive `pdf`.
enum class Load { Whole, NotPdf, Damaged };

// Whether the bytes end with their last end-of-file marker (blanks and zero
// bytes after it aside). A document that took an update and lost part of it
// still holds the marker of the revision before, which the library reads
// without a word as if it were the whole document.
bool endsAtMarker(const std::string& bytes) {
  const size_t marker = bytes.rfind("%%EOF");
  if (marker == std::string::npos) return false;
  for (size_t i = marker + 5; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\0' && !std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

Load loadWhole(QPDF& pdf, const std::string& path, const std::string& bytes, std::vector<QPDFPageObjectHelper>& pages,
               ObjectTexts* texts) {
  try {
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
  } catch (const std::exception&) {
    return Load::NotPdf;
  }
  try {
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
      std::string text = objectText(object);
      if (texts) texts->emplace(object.getObjGen(), std::move(text));
    }
    pages = QPDFPageDocumentHelper(pdf).getAllPages();
  } catch (const std::exception&) {
    return Load::Damaged;
  }
  return pdf.anyWarnings() || !endsAtMarker(bytes) ? Load::Damaged : Load::Whole;
}

// Where the last cross-reference section of a PDF's bytes starts, when it is a
// table (not a stream) that nothing else extends: an update can then follow it
// as one more table.
std::optional<size_t> lastXrefTable(const std::string& bytes) {
  const size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
  const size_t at = bytes.rfind("startxref", std::string::npos);
  if (at == std::string::npos || at < tail) return std::nullopt;
  size_t pos = at + 9;
  while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
  size_t offset = 0;
  size_t digits = 0;
  for (; pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos])) && digits < 12; ++pos, ++digits)
    offset = offset * 10 + static_cast<size_t>(bytes[pos] - '0');
  if (digits == 0 || offset >= at) return std::nullopt;
  if (std::string_view(bytes).substr(offset, 4) != "xref") return std::nullopt;
  return offset;
}

// The bytes that follow `first` to make it the merged document: every object the
// merge added or changed in `target` (read from `first`, whose objects were
// `before`), a cross-reference table for them and a trailer pointing back to the
// previous table at `previousXref`. The first part's bytes stay as they are.
std::string incrementalUpdate(QPDF& target, const ObjectTexts& before, const std::string& first, size_t previousXref,
                              size_t secondSize, std::vector<QPDFObjGen>& written) {
  std::map<QPDFObjGen, QPDFObjectHandle> changed;  // in number order, as the table lists them
  for (QPDFObjectHandle& object : target.getAllObjects()) {
    const QPDFObjGen og = object.getObjGen();
    const auto old = before.find(og);
    if (old == before.end() || old->second != objectText(object)) changed.emplace(og, object);
  }

  std::string update;
  // The second part's objects make up most of it: one buffer of about that size.
  update.reserve(secondSize + 128 * changed.size() + 4096);
  if (!first.empty() && first.back() != '\n' && first.back() != '\r') update += '\n';
  std::map<int, std::pair<size_t, int>> entries;  // object number: offset, generation
  for (auto& [og, object] : changed) {
    written.push_back(og);
    entries[og.getObj()] = {first.size() + update.size(), og.getGen()};
    update += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
    if (object.isStream()) {
      // The stream's data as stored (still encoded), its length written out.
      const std::shared_ptr<Buffer> raw = object.getRawStreamData();
      QPDFObjectHandle dict = object.getDict().shallowCopy();
      dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(raw->getSize())));
      update += dict.unparseResolved() + "\nstream\n";
      update.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      update += "\nendstream";
    } else {
      update += object.unparseResolved();
    }
    update += "\nendobj\n";
  }

  QPDFObjectHandle oldTrailer = target.getTrailer();
  int size = oldTrailer.getKey("/Size").isInteger() ? oldTrailer.getKey("/Size").getIntValueAsInt() : 0;
  if (!entries.empty() && entries.rbegin()->first >= size) size = entries.rbegin()->first + 1;

  const size_t xref = first.size() + update.size();
  update += "xref\n";
  for (auto run = entries.begin(); run != entries.end();) {
    auto end = run;
    int next = run->first;
    while (end != entries.end() && end->first == next) ++end, ++next;
    update += std::to_string(run->first) + " " + std::to_string(next - run->first) + "\n";
    for (; run != end; ++run) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu %05d n \n", run->second.first, run->second.second);
      update += entry;
    }
  }
  update += "trailer\n<< /Size " + std::to_string(size) + " /Root " + oldTrailer.getKey("/Root").unparse();
  if (oldTrailer.hasKey("/Info")) update += " /Info " + oldTrailer.getKey("/Info").unparse();
  if (oldTrailer.hasKey("/ID")) update += " /ID " + oldTrailer.getKey("/ID").unparseResolved();
  update += " /Prev " + std::to_string(previousXref) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return update;
}

// The whole merged document written anew, for a first part an update cannot
// follow (encrypted, linearized, or ending in a cross-reference stream).
std::string rewritten(QPDF& target) {
  QPDFWriter writer(target);
  writer.setOutputMemory();
  writer.write();
  const std::shared_ptr<Buffer> merged = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(merged->getBuffer()), merged->getSize());
}

// Whether the merged bytes read back with exactly `pageCount` pages, every
// object the merge wrote (none: every object) readable where the table says,
// without a warning. The objects of both parts were read whole before.
bool readsBack(const std::string& path, const std::string& bytes, size_t pageCount,
               const std::optional<std::vector<QPDFObjGen>>& written) {
  try {
    QPDF check;
    check.setSuppressWarnings(true);
    check.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
    if (written) {
      for (const QPDFObjGen& og : *written) {
        QPDFObjectHandle object = check.getObject(og);
        if (object.isNull()) return false;
        objectText(object);
      }
    } else {
      for (QPDFObjectHandle& object : check.getAllObjects()) objectText(object);
    }
    const size_t pages = QPDFPageDocumentHelper(check).getAllPages().size();
    return pages == pageCount && !check.anyWarnings() && endsAtMarker(bytes);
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
  ObjectTexts before;
  switch (loadWhole(target, first, *firstBytes, targetPages, &before)) {
    case Load::NotPdf:
      return {StitchResult::FirstUnreadable, "First file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::FirstUnreadable, "First file is damaged"};
    case Load::Whole:
      break;
  }
  switch (loadWhole(source, second, *secondBytes, sourcePages, nullptr)) {
    case Load::NotPdf:
      return {StitchResult::SecondUnreadable, "Second file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::SecondUnreadable, "Second file is damaged"};
    case Load::Whole:
      break;
  }
  const size_t pageCount = targetPages.size() + sourcePages.size();

  // Copying a page copies the objects it refers to; a damaged object of the
  // second part shows up here.
  try {
    QPDFPageDocumentHelper pages(target);
    for (auto& page : sourcePages) pages.addPage(page, false);
  } catch (const std::exception&) {
    return {StitchResult::SecondUnreadable, "Second file's pages could not be read"};
  }
  if (source.anyWarnings()) return {StitchResult::SecondUnreadable, "Second file is damaged"};

  // The second part's objects follow the first part's bytes as an update, so a
  // merge costs what the second part holds, not the whole document again (the
  // rounds merge the first part of a document seven times for 100 parts).
  std::string merged;
  std::optional<std::vector<QPDFObjGen>> written;  // the objects the update wrote; none: all are new
  try {
    const std::optional<size_t> xref = lastXrefTable(*firstBytes);
    const bool appendable = xref && !target.isEncrypted() && !source.isEncrypted() && !target.isLinearized() &&
                            !target.getTrailer().hasKey("/XRefStm");
    if (appendable) {
      written.emplace();
      const std::string update =
          incrementalUpdate(target, before, *firstBytes, *xref, secondBytes->size(), *written);
      merged.reserve(firstBytes->size() + update.size());
      merged.append(*firstBytes).append(update);
    } else {
      merged = rewritten(target);
    }
  } catch (const std::exception&) {
    return {StitchResult::WriteFailed, "Merged file could not be built"};
  }
  if (!readsBack(first, merged, pageCount, written)) {
    return {StitchResult::WriteFailed, "Merged file does not read back with " + std::to_string(pageCount) + " pages"};
  }
  // Written beside the first part under a new name created exclusively (a link
  // there is never followed), then renamed over it keeping its mode.
  try {
    sys::writeFile(first, merged);
  } catch (const rt::Error&) {
    return {StitchResult::WriteFailed, "Merged file could not be written"};
  }
  return {StitchResult::Success, "Merged"};
}

}  // namespace stitch
