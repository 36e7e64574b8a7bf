#include "Platform/Stitch/PdfMerge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <cctype>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Runtime/Error.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// The keys a page inherits from the nodes of its page tree when it lacks them.
constexpr const char* kInheritedKeys[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

std::string objectText(QPDFObjectHandle& object) {
  return object.isStream() ? object.getDict().unparseResolved() : object.unparseResolved();
}

// Whether the bytes end with their last end-of-file marker (blanks and zero
// bytes after it aside). A document that took an update and lost part of it
// still holds the marker of the revision before, which the library reads
// without a word as if it were the whole document.
bool endsAtMarker(std::string_view bytes) {
  const size_t marker = bytes.rfind("%%EOF");
  if (marker == std::string_view::npos) return false;
  for (size_t i = marker + 5; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\0' && !std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Opens a part from its bytes and reads its page tree, so that a file that is
// not a PDF, or whose pages cannot be found, is told apart here. The library
// mends what it can of a damaged file, with a warning, and the mended document
// may lack pages: any warning counts as damage. `bytes` must outlive `pdf`.
enum class Load { Whole, NotPdf, Damaged };
Load loadPages(QPDF& pdf, const std::string& path, const std::string& bytes, std::vector<QPDFPageObjectHelper>& pages) {
  try {
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
  } catch (const std::exception&) {
    return Load::NotPdf;
  }
  try {
    pages = QPDFPageDocumentHelper(pdf).getAllPages();
  } catch (const std::exception&) {
    return Load::Damaged;
  }
  return pdf.anyWarnings() || !endsAtMarker(bytes) ? Load::Damaged : Load::Whole;
}

// Reads every object of a loaded part; false when one cannot be read.
bool readsEveryObject(QPDF& pdf) {
  try {
    for (QPDFObjectHandle& object : pdf.getAllObjects()) objectText(object);
  } catch (const std::exception&) {
    return false;
  }
  return !pdf.anyWarnings();
}

// Whether every entry of the part's cross-reference tables points at the start
// of its object ("n g obj"), found without parsing the objects: a part cut or
// shifted anywhere fails this.
bool tableMatchesObjects(QPDF& pdf, std::string_view bytes) {
  for (const auto& [og, entry] : pdf.getXRefTable()) {
    if (entry.getType() != 1) continue;
    const auto offset = static_cast<size_t>(entry.getOffset());
    if (entry.getOffset() < 0 || offset >= bytes.size()) return false;
    const std::string header = std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj";
    size_t at = offset;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (bytes.substr(at, header.size()) != header) return false;
  }
  return true;
}

// Where the last cross-reference section of a PDF's bytes starts, when it is a
// table (not a stream): an update can then follow it as one more table.
std::optional<size_t> lastXrefTable(const std::string& bytes) {
  const size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
  const size_t at = bytes.rfind("startxref");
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

// The second part's objects that its pages use, numbered anew to follow the
// first part's objects, and written out as PDF objects with their references
// changed to the new numbers.
class Renumbered {
 public:
  // The pages to be moved, in their order, and the number of the page tree root
  // that receives them; new numbers start at `firstNumber`.
  Renumbered(std::vector<QPDFPageObjectHelper>& pages, int firstNumber, int rootPages)
      : next_(firstNumber), rootPages_(rootPages) {
    for (QPDFPageObjectHelper& page : pages) pageSet_.insert(page.getObjectHandle().getObjGen());
    for (QPDFPageObjectHelper& page : pages) addPage(page.getObjectHandle());
  }

  // The objects' text in the order of their new numbers, each with its number.
  template <typename Out>
  void write(std::string& out, const Out& startObject) {
    for (QPDFObjectHandle& object : order_) {
      startObject(ids_.at(object.getObjGen()), out.size());
      out += std::to_string(ids_.at(object.getObjGen())) + " 0 obj\n";
      if (object.isStream()) {
        // The stream's data as stored (still encoded), its length written out.
        const std::shared_ptr<Buffer> raw = object.getRawStreamData();
        QPDFObjectHandle dict = object.getDict();
        out += dictionary(dict, {{"/Length", std::to_string(raw->getSize())}}, false);
        out += "\nstream\n";
        out.append(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        out += "\nendstream";
      } else if (pageSet_.count(object.getObjGen())) {
        out += pageDictionary(object);
      } else {
        out += text(object, true);
      }
      out += "\nendobj\n";
    }
  }

  const std::vector<int>& pages() const { return pages_; }
  int next() const { return next_; }
  // Inheritable keys the first part's page tree root holds, which the moved
  // pages must then state themselves.
  void setRootKeys(std::set<std::string> keys) { rootKeys_ = std::move(keys); }

 private:
  // Gives the page and everything it refers to new numbers (a page's /Parent,
  // its old page tree, is left behind). Reads each object once.
  void addPage(QPDFObjectHandle page) {
    pages_.push_back(number(page));
    while (!pending_.empty()) {
      QPDFObjectHandle object = pending_.front();
      pending_.pop_front();
      visit(object.isStream() ? object.getDict() : object, pageSet_.count(object.getObjGen()) > 0);
    }
  }

  int number(QPDFObjectHandle object) {
    const auto [at, added] = ids_.emplace(object.getObjGen(), next_);
    if (added) {
      ++next_;
      order_.push_back(object);
      pending_.push_back(object);
    }
    return at->second;
  }

  // Numbers the indirect objects a direct value refers to.
  void visit(QPDFObjectHandle value, bool page) {
    if (value.isDictionary()) {
      for (auto& [key, item] : value.getDictAsMap()) {
        if (page && key == "/Parent") continue;
        item.isIndirect() ? static_cast<void>(number(item)) : visit(item, false);
      }
    } else if (value.isArray()) {
      for (QPDFObjectHandle& item : value.getArrayAsVector())
        item.isIndirect() ? static_cast<void>(number(item)) : visit(item, false);
    }
  }

  std::string reference(QPDFObjectHandle& object) const {
    const auto id = ids_.find(object.getObjGen());
    return id == ids_.end() ? "null" : std::to_string(id->second) + " 0 R";
  }

  // A value as PDF text; references to the part's objects carry their new numbers.
  std::string text(QPDFObjectHandle value, bool top) const {
    if (!top && value.isIndirect()) return reference(value);
    if (value.isDictionary()) return dictionary(value, {}, false);
    if (value.isArray()) {
      std::string s = "[";
      for (QPDFObjectHandle& item : value.getArrayAsVector()) s += " " + text(item, false);
      return s + " ]";
    }
    return value.unparse();
  }

  // A dictionary with some keys' values replaced (or added) as given.
  std::string dictionary(QPDFObjectHandle dict, const std::map<std::string, std::string>& replaced, bool page) const {
    std::string s = "<<";
    for (auto& [key, item] : dict.getDictAsMap()) {
      if (replaced.count(key) || (page && key == "/Parent")) continue;
      s += " " + QPDFObjectHandle::newName(key).unparse() + " " + text(item, false);
    }
    for (const auto& [key, value] : replaced) s += " " + key + " " + value;
    return s + " >>";
  }

  // A page of the second part as a child of the first part's page tree root:
  // it names its new parent, and states the inheritable values the root holds
  // that it would otherwise take from there (no rotation, no resources, its
  // media box as crop box).
  std::string pageDictionary(QPDFObjectHandle page) const {
    std::map<std::string, std::string> replaced{{"/Parent", std::to_string(rootPages_) + " 0 R"}};
    for (const std::string& key : rootKeys_) {
      if (page.hasKey(key)) continue;
      if (key == "/Rotate") replaced[key] = "0";
      if (key == "/Resources") replaced[key] = "<< >>";
      if (key == "/CropBox" && page.hasKey("/MediaBox")) replaced[key] = text(page.getKey("/MediaBox"), false);
    }
    return dictionary(page, replaced, true);
  }

  int next_;
  int rootPages_;
  std::map<QPDFObjGen, int> ids_;
  std::vector<QPDFObjectHandle> order_;
  std::deque<QPDFObjectHandle> pending_;
  std::set<QPDFObjGen> pageSet_;
  std::vector<int> pages_;
  std::set<std::string> rootKeys_;
};

// The bytes that follow the first part (`first`, loaded as `target`, its last
// table at `previousXref`) to make it the merged document: the second part's
// pages and what they use under new numbers, the first part's page tree root
// with those pages added, a table for them and a trailer pointing back to the
// previous table. The first part's bytes stay as they are; only its page tree
// root and cross-reference entries are read, not its other objects. `written`
// receives the numbers of the objects written.
std::string incrementalUpdate(QPDF& target, const std::string& first, size_t previousXref,
                              std::vector<QPDFPageObjectHelper>& sourcePages, size_t secondSize,
                              std::vector<QPDFObjGen>& written) {
  QPDFObjectHandle trailer = target.getTrailer();
  QPDFObjectHandle rootPages = target.getRoot().getKey("/Pages");
  if (!rootPages.isIndirect() || !rootPages.isDictionary()) throw std::runtime_error("no page tree root");
  int size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValueAsInt() : 0;
  for (const auto& [og, entry] : target.getXRefTable())
    if (og.getObj() >= size) size = og.getObj() + 1;

  Renumbered objects(sourcePages, size, rootPages.getObjectID());
  std::set<std::string> rootKeys;
  for (const char* key : kInheritedKeys)
    if (rootPages.hasKey(key)) rootKeys.insert(key);
  objects.setRootKeys(rootKeys);

  std::string update;
  // The second part's objects make up most of it: one buffer of about that size.
  update.reserve(secondSize + 4096);
  if (!first.empty() && first.back() != '\n' && first.back() != '\r') update += '\n';
  std::map<int, std::pair<size_t, int>> entries;  // object number: offset, generation
  objects.write(update, [&](int id, size_t at) {
    entries[id] = {first.size() + at, 0};
    written.emplace_back(id, 0);
  });

  // The first part's page tree root, its pages followed by the second part's.
  const QPDFObjGen root = rootPages.getObjGen();
  entries[root.getObj()] = {first.size() + update.size(), root.getGen()};
  written.push_back(root);
  const int count = static_cast<int>(QPDFPageDocumentHelper(target).getAllPages().size() + sourcePages.size());
  update += std::to_string(root.getObj()) + " " + std::to_string(root.getGen()) + " obj\n<<";
  for (auto& [key, item] : rootPages.getDictAsMap()) {
    if (key == "/Kids" || key == "/Count") continue;
    update += " " + QPDFObjectHandle::newName(key).unparse() + " " + item.unparse();
  }
  update += " /Kids [";
  QPDFObjectHandle kids = rootPages.getKey("/Kids");
  if (kids.isArray())
    for (QPDFObjectHandle& kid : kids.getArrayAsVector()) update += " " + kid.unparse();
  for (int page : objects.pages()) update += " " + std::to_string(page) + " 0 R";
  update += " ] /Count " + std::to_string(count) + " >>\nendobj\n";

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
  update += "trailer\n<< /Size " + std::to_string(objects.next()) + " /Root " + trailer.getKey("/Root").unparse();
  if (trailer.hasKey("/Info")) update += " /Info " + trailer.getKey("/Info").unparse();
  if (trailer.hasKey("/ID")) update += " /ID " + trailer.getKey("/ID").unparseResolved();
  update += " /Prev " + std::to_string(previousXref) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return update;
}

// The whole merged document written anew, for a first part an update cannot
// follow (encrypted, linearized, or ending in a cross-reference stream): the
// library copies the pages and writes every object.
std::string rewritten(QPDF& target, std::vector<QPDFPageObjectHelper>& sourcePages) {
  QPDFPageDocumentHelper pages(target);
  for (auto& page : sourcePages) pages.addPage(page, false);
  QPDFWriter writer(target);
  writer.setOutputMemory();
  writer.write();
  const std::shared_ptr<Buffer> merged = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(merged->getBuffer()), merged->getSize());
}

// Whether the merged bytes read back with exactly `pageCount` pages, every
// object the merge wrote (none: every object) readable where the table says,
// without a warning. The objects of both parts were read before.
bool readsBack(const std::string& path, const std::string& bytes, size_t pageCount,
               const std::optional<std::vector<QPDFObjGen>>& written) {
  try {
    QPDF check;
    std::vector<QPDFPageObjectHelper> pages;
    if (loadPages(check, path, bytes, pages) != Load::Whole || pages.size() != pageCount) return false;
    if (!written) return readsEveryObject(check);
    for (const QPDFObjGen& og : *written) {
      QPDFObjectHandle object = check.getObject(og);
      if (object.isNull()) return false;
      objectText(object);
    }
    return !check.anyWarnings();
  } catch (const std::exception&) {
    return false;
  }
}

// A part's bytes through the file layer: a regular file only, never through a
// link; none when it cannot be read. `spare`: room for what is appended.
std::optional<std::string> readPart(const std::string& path, size_t spare = 0) {
  try {
    return sys::readFile(path, sys::kNoReadLimit, spare);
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
  // The merged document is the first part with the update after it, which takes
  // about the second part's size: room for it is kept behind the first's bytes.
  const std::optional<std::string> secondBytes = readPart(second);
  const size_t spare = secondBytes ? secondBytes->size() + secondBytes->size() / 8 + 65536 : 0;
  std::optional<std::string> firstBytes = readPart(first, spare);
  if (!firstBytes) return {StitchResult::FirstUnreadable, "First file could not be read"};
  const size_t firstSize = firstBytes->size();
  if (!secondBytes) return {StitchResult::SecondUnreadable, "Second file could not be read"};

  QPDF target;
  QPDF source;
  std::vector<QPDFPageObjectHelper> targetPages;
  std::vector<QPDFPageObjectHelper> sourcePages;
  switch (loadPages(target, first, *firstBytes, targetPages)) {
    case Load::NotPdf:
      return {StitchResult::FirstUnreadable, "First file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::FirstUnreadable, "First file is damaged"};
    case Load::Whole:
      break;
  }
  switch (loadPages(source, second, *secondBytes, sourcePages)) {
    case Load::NotPdf:
      return {StitchResult::SecondUnreadable, "Second file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::SecondUnreadable, "Second file is damaged"};
    case Load::Whole:
      break;
  }
  const size_t pageCount = targetPages.size() + sourcePages.size();

  // The second part's pages follow the first part's bytes as an update, so a
  // merge costs what the second part holds, not the whole document again (the
  // rounds merge onto the first part seven times for 100 parts). The first part
  // is then checked through its table; written anew, it is read whole.
  std::string merged;  // when written anew
  std::optional<std::vector<QPDFObjGen>> written;  // the objects the update wrote; none: all are new
  const std::optional<size_t> xref = lastXrefTable(*firstBytes);
  const bool appendable = xref && !target.isEncrypted() && !source.isEncrypted() && !target.isLinearized() &&
                          !target.getTrailer().hasKey("/XRefStm");
  if (appendable ? !tableMatchesObjects(target, *firstBytes) : !readsEveryObject(target))
    return {StitchResult::FirstUnreadable, "First file is damaged"};
  try {
    // Pages take what their page tree gives them onto themselves before they move.
    source.pushInheritedAttributesToPage();
    if (appendable) {
      written.emplace();
      const std::string update =
          incrementalUpdate(target, *firstBytes, *xref, sourcePages, secondBytes->size(), *written);
      // A damaged object of the second part shows up while its pages are copied.
      if (source.anyWarnings()) return {StitchResult::SecondUnreadable, "Second file is damaged"};
      // The bytes the library read the first part from take the update behind them.
      merged = std::move(*firstBytes);
      merged.append(update);
    } else {
      merged = rewritten(target, sourcePages);
      if (source.anyWarnings()) return {StitchResult::SecondUnreadable, "Second file is damaged"};
    }
  } catch (const std::exception&) {
    return {StitchResult::SecondUnreadable, "Second file's pages could not be read"};
  }
  if (!readsBack(first, merged, pageCount, written)) {
    return {StitchResult::WriteFailed, "Merged file does not read back with " + std::to_string(pageCount) + " pages"};
  }
  // An update is appended to the first part (which must not have changed since
  // it was read; a failed write cuts it back). A document written anew goes
  // beside the first part under a new name created exclusively (a link there is
  // never followed) and is renamed over it keeping its mode.
  try {
    if (written) {
      sys::extendFile(first, static_cast<int64_t>(firstSize), std::string_view(merged).substr(firstSize));
    } else {
      sys::writeFile(first, merged);
    }
  } catch (const rt::Error&) {
    return {StitchResult::WriteFailed, "Merged file could not be written"};
  }
  return {StitchResult::Success, "Merged"};
}

}  // namespace stitch
