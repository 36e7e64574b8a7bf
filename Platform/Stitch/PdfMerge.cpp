#include "Platform/Stitch/PdfMerge.h"

#include <qpdf/Buffer.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "Platform/Runtime/Ascii.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// The keys a page inherits from the nodes of its page tree when it lacks them.
constexpr const char* kInheritedKeys[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

std::string objectText(QPDFObjectHandle& object) {
  return object.isStream() ? object.getDict().unparseResolved() : object.unparseResolved();
}

// A part as the library reads it: in pieces, where it asks, from the open file
// (of the first part its table and the blocks where its objects begin and end,
// not the image data between), followed by bytes held in memory (the update,
// when the merged document is read back before it is written). A merge then
// costs what it uses of the first part, not its size.
class PartSource : public InputSource {
 public:
  PartSource(std::string name, const sys::FileReader* file, std::string_view tail)
      : name_(std::move(name)), file_(file), fileSize_(file ? file->size() : 0), tail_(tail) {}

  int64_t size() const { return fileSize_ + static_cast<int64_t>(tail_.size()); }

  // Up to `length` bytes at `at` (fewer where the part ends, none outside it),
  // apart from the library's reading position.
  std::string bytes(int64_t at, size_t length) {
    if (at < 0) return {};
    std::string out(static_cast<size_t>(std::clamp<int64_t>(size() - at, 0, static_cast<int64_t>(length))), '\0');
    for (size_t done = 0; done < out.size();)
      done += copy(at + static_cast<int64_t>(done), out.data() + done, out.size() - done);
    return out;
  }

  // The byte at `at`; a zero byte outside the part.
  char byteAt(int64_t at) {
    char c = 0;
    if (at >= 0 && at < size()) copy(at, &c, 1);
    return c;
  }

  // The reading interface of the library, as its own in-memory source behaves.
  qpdf_offset_t findAndSkipNextEOL() override {
    const int64_t end = size();
    while (offset_ < end) {
      const char c = byteAt(offset_++);
      if (c != '\r' && c != '\n') continue;
      const int64_t eol = offset_ - 1;
      while (offset_ < end && (byteAt(offset_) == '\r' || byteAt(offset_) == '\n')) ++offset_;
      return eol;
    }
    return end;
  }
  const std::string& getName() const override { return name_; }
  qpdf_offset_t tell() override { return offset_; }
  void seek(qpdf_offset_t offset, int whence) override {
    const int64_t base = whence == SEEK_END ? size() : whence == SEEK_CUR ? offset_ : 0;
    if (offset < -base) throw std::runtime_error(name_ + ": seek before the beginning");
    offset_ = base + offset;
  }
  void rewind() override { offset_ = 0; }
  size_t read(char* buffer, size_t length) override {
    last_offset = std::min(offset_, size());
    size_t done = 0;
    while (done < length && offset_ < size()) {
      const size_t n = copy(offset_, buffer + done, length - done);
      done += n;
      offset_ += static_cast<int64_t>(n);
    }
    return done;
  }
  void unreadCh(char) override {
    if (offset_ > 0) --offset_;
  }

 private:
  static constexpr int64_t kBlock = 4096;

  // Copies what lies at `at` (0 <= at < size()) into `out`, up to `length` bytes
  // and at least one; small reads go through one cached block of the file.
  size_t copy(int64_t at, char* out, size_t length) {
    if (at >= fileSize_) {
      const size_t n = std::min(length, tail_.size() - static_cast<size_t>(at - fileSize_));
      std::memcpy(out, tail_.data() + (at - fileSize_), n);
      return n;
    }
    length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), fileSize_ - at));
    if (length >= static_cast<size_t>(kBlock)) return whole(file_->readAt(at, out, length), length);
    if (at < blockAt_ || at >= blockAt_ + static_cast<int64_t>(block_.size())) {
      blockAt_ = at - at % kBlock;
      block_.resize(static_cast<size_t>(std::min(kBlock, fileSize_ - blockAt_)));
      whole(file_->readAt(blockAt_, block_.data(), block_.size()), block_.size());
    }
    const size_t n = std::min(length, block_.size() - static_cast<size_t>(at - blockAt_));
    std::memcpy(out, block_.data() + (at - blockAt_), n);
    return n;
  }

  // A file that became shorter while it is read is no longer the part.
  size_t whole(size_t got, size_t wanted) const {
    if (got != wanted) throw std::runtime_error(name_ + ": the file became shorter while it was read");
    return got;
  }

  std::string name_;
  const sys::FileReader* file_;
  int64_t fileSize_;
  std::string_view tail_;
  int64_t offset_ = 0;
  int64_t blockAt_ = 0;
  std::string block_;
};

// Whether the part ends with its last end-of-file marker (blanks and zero bytes
// after it aside). A document that took an update and lost part of it still
// holds the marker of the revision before, which the library reads without a
// word as if it were the whole document.
bool endsAtMarker(PartSource& part) {
  int64_t end = part.size();
  while (end > 0) {
    const char c = part.byteAt(end - 1);
    if (c != '\0' && !rt::isAsciiSpace(c)) break;
    --end;
  }
  return end >= 5 && part.bytes(end - 5, 5) == "%%EOF";
}

// Opens a part and reads its page tree, so that a file that is not a PDF, or
// whose pages cannot be found, is told apart here. The library mends what it
// can of a damaged file, with a warning, and the mended document may lack
// pages: any warning counts as damage.
enum class Load { Whole, NotPdf, Damaged };
Load loadPages(QPDF& pdf, const std::shared_ptr<PartSource>& part, std::vector<QPDFPageObjectHelper>& pages) {
  try {
    pdf.setSuppressWarnings(true);
    pdf.processInputSource(part);
  } catch (const std::exception&) {
    return Load::NotPdf;
  }
  try {
    pages = QPDFPageDocumentHelper(pdf).getAllPages();
  } catch (const std::exception&) {
    return Load::Damaged;
  }
  return pdf.anyWarnings() || !endsAtMarker(*part) ? Load::Damaged : Load::Whole;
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

// A part as the merge takes it, the first and the second alike: its page tree
// found, and every object read where its table says (a stream's dictionary and
// where its data ends, not the data). The library mends what it can with a
// warning: a table entry that misses its object, a stream whose /Length runs
// past the file's end or names the stream itself (its length then guessed from
// "endstream"). A first part kept with such damage would carry it behind the
// pages added to it, so either part is refused.
Load readPart(QPDF& pdf, const std::shared_ptr<PartSource>& part, std::vector<QPDFPageObjectHelper>& pages) {
  const Load load = loadPages(pdf, part, pages);
  return load == Load::Whole && !readsEveryObject(pdf) ? Load::Damaged : load;
}

// Where the last cross-reference section of a part starts, when it is a table
// (not a stream): an update can then follow it as one more table.
std::optional<size_t> lastXrefTable(PartSource& part) {
  const int64_t tailAt = std::max<int64_t>(part.size() - 1024, 0);
  const std::string tail = part.bytes(tailAt, static_cast<size_t>(part.size() - tailAt));
  const size_t at = tail.rfind("startxref");
  if (at == std::string::npos) return std::nullopt;
  size_t pos = at + 9;
  while (pos < tail.size() && rt::isAsciiSpace(tail[pos])) ++pos;
  size_t offset = 0;
  size_t digits = 0;
  for (; pos < tail.size() && rt::isAsciiDigit(tail[pos]) && digits < 12; ++pos, ++digits)
    offset = offset * 10 + static_cast<size_t>(tail[pos] - '0');
  if (digits == 0 || offset >= static_cast<size_t>(tailAt) + at) return std::nullopt;
  if (part.bytes(static_cast<int64_t>(offset), 4) != "xref") return std::nullopt;
  return offset;
}

// A pipeline that appends what it is given to a string.
class AppendTo : public Pipeline {
 public:
  explicit AppendTo(std::string& out) : Pipeline("append", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t length) override {
    out_.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}

 private:
  std::string& out_;
};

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
        // The stream's data as stored (still encoded), its length written out:
        // the dictionary's, which reading the part found right. The data goes
        // from the part straight onto the update, not through a buffer of its
        // own (a scanned page's image is most of what a merge moves).
        QPDFObjectHandle dict = object.getDict();
        QPDFObjectHandle length = dict.getKey("/Length");
        if (!length.isInteger() || length.getIntValue() < 0) throw std::runtime_error("a stream without its length");
        const auto size = static_cast<size_t>(length.getIntValue());
        out += dictionary(dict, {{"/Length", std::to_string(size)}}, false);
        out += "\nstream\n";
        const size_t at = out.size();
        AppendTo sink(out);
        if (!object.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none) || out.size() - at != size)
          throw std::runtime_error("a stream's data could not be read whole");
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
  // An object of its own that holds a plain value (a stream's length, as many
  // writers keep it) is written as that value, not as a reference to itself.
  std::string text(QPDFObjectHandle value, bool top) const {
    if (!top && value.isIndirect()) return reference(value);
    if (value.isDictionary()) return dictionary(value, {}, false);
    if (value.isArray()) {
      std::string s = "[";
      for (QPDFObjectHandle& item : value.getArrayAsVector()) s += " " + text(item, false);
      return s + " ]";
    }
    return top ? value.unparseResolved() : value.unparse();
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
std::string incrementalUpdate(QPDF& target, PartSource& first, size_t previousXref,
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
  const auto firstSize = static_cast<size_t>(first.size());
  if (firstSize > 0 && first.byteAt(first.size() - 1) != '\n' && first.byteAt(first.size() - 1) != '\r') update += '\n';
  std::map<int, std::pair<size_t, int>> entries;  // object number: offset, generation
  objects.write(update, [&](int id, size_t at) {
    entries[id] = {firstSize + at, 0};
    written.emplace_back(id, 0);
  });

  // The first part's page tree root, its pages followed by the second part's.
  const QPDFObjGen root = rootPages.getObjGen();
  entries[root.getObj()] = {firstSize + update.size(), root.getGen()};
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

  const size_t xref = firstSize + update.size();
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

// Whether the merged document (`merged`) reads back with exactly `pageCount`
// pages, every object the merge wrote (none: every object) readable where the
// table says, without a warning. The objects of both parts were read before.
bool readsBack(const std::shared_ptr<PartSource>& merged, size_t pageCount,
               const std::optional<std::vector<QPDFObjGen>>& written) {
  try {
    QPDF check;
    std::vector<QPDFPageObjectHelper> pages;
    if (loadPages(check, merged, pages) != Load::Whole || pages.size() != pageCount) return false;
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

// A part opened through the file layer: a regular file only, never through a
// link; none when it cannot be opened.
std::unique_ptr<sys::FileReader> openPart(const std::string& path) {
  try {
    return std::make_unique<sys::FileReader>(path);
  } catch (const rt::Error&) {
    return nullptr;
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
  // Both parts are read where the library asks, not whole: of the first part
  // only its tables and page tree when the merge is an update.
  const std::unique_ptr<sys::FileReader> secondFile = openPart(second);
  const std::unique_ptr<sys::FileReader> firstFile = openPart(first);
  if (!firstFile) return {StitchResult::FirstUnreadable, "First file could not be read"};
  if (!secondFile) return {StitchResult::SecondUnreadable, "Second file could not be read"};
  const auto firstPart = std::make_shared<PartSource>(first, firstFile.get(), std::string_view());
  const auto secondPart = std::make_shared<PartSource>(second, secondFile.get(), std::string_view());

  QPDF target;
  QPDF source;
  std::vector<QPDFPageObjectHelper> targetPages;
  std::vector<QPDFPageObjectHelper> sourcePages;
  switch (readPart(target, firstPart, targetPages)) {
    case Load::NotPdf:
      return {StitchResult::FirstUnreadable, "First file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::FirstUnreadable, "First file is damaged"};
    case Load::Whole:
      break;
  }
  switch (readPart(source, secondPart, sourcePages)) {
    case Load::NotPdf:
      return {StitchResult::SecondUnreadable, "Second file is not a PDF"};
    case Load::Damaged:
      return {StitchResult::SecondUnreadable, "Second file is damaged"};
    case Load::Whole:
      break;
  }
  const size_t pageCount = targetPages.size() + sourcePages.size();

  // The second part's pages follow the first part's bytes as an update, so a
  // merge writes what the second part holds, not the whole document again (the
  // rounds merge onto the first part seven times for 100 parts).
  std::string merged;  // the update, or the whole document when written anew
  std::optional<std::vector<QPDFObjGen>> written;  // the objects the update wrote; none: all are new
  const std::optional<size_t> xref = lastXrefTable(*firstPart);
  const bool appendable = xref && !target.isEncrypted() && !source.isEncrypted() && !target.isLinearized() &&
                          !target.getTrailer().hasKey("/XRefStm");
  try {
    // Pages take what their page tree gives them onto themselves before they move.
    source.pushInheritedAttributesToPage();
    if (appendable) {
      written.emplace();
      merged = incrementalUpdate(target, *firstPart, *xref, sourcePages, static_cast<size_t>(secondFile->size()),
                                 *written);
      // A damaged object of the second part shows up while its pages are copied.
      if (source.anyWarnings()) return {StitchResult::SecondUnreadable, "Second file is damaged"};
    } else {
      merged = rewritten(target, sourcePages);
      if (source.anyWarnings()) return {StitchResult::SecondUnreadable, "Second file is damaged"};
    }
  } catch (const std::exception&) {
    return {StitchResult::SecondUnreadable, "Second file's pages could not be read"};
  }
  // Read back as it will be: the first file followed by the update, or the new document.
  if (!readsBack(std::make_shared<PartSource>(first, written ? firstFile.get() : nullptr, merged), pageCount, written)) {
    return {StitchResult::WriteFailed, "Merged file does not read back with " + std::to_string(pageCount) + " pages"};
  }
  // An update is appended to the first part (which must not have changed since
  // it was read; a failed write cuts it back). A document written anew goes
  // beside the first part under a new name created exclusively (a link there is
  // never followed) and is renamed over it keeping its mode.
  try {
    if (written) {
      sys::extendFile(first, firstFile->size(), merged);
    } else {
      sys::writeFile(first, merged);
    }
  } catch (const rt::Error&) {
    return {StitchResult::WriteFailed, "Merged file could not be written"};
  }
  return {StitchResult::Success, "Merged"};
}

}  // namespace stitch
